// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial line that answers every read from a byte stream the fuzzer chose, and
// keeps every frame written, so a target can check what would have reached the radio.
#include "platform/serial/ISerialLine.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class FuzzLine : public ISerialLine {
public:
    FuzzLine(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

    bool open(const QString&) override { return fOpen = true; }
    bool isOpen() const override { return fOpen; }
    THandle handle() const override { return fOpen ? 7 : INVALID_HANDLE_VALUE; }
    void close() override { fOpen = false; }
    bool setQueueSizes(int, int) override { return fOpen; }
    bool getState(DeviceControlBlock& dcb) override
    {
        dcb = {};
        return fOpen;
    }
    bool setState(const DeviceControlBlock&) override { return fOpen; }
    bool setTimeouts(const CommTimeouts&) override { return fOpen; }
    bool purge(unsigned) override { return fOpen; }
    bool write(const quint8* data, int count, int* written) override
    {
        fWrites.append(QByteArray(reinterpret_cast<const char*>(data), count));
        fReadBeforeWrite.append(fReadSinceWrite);
        fReadSinceWrite.clear();
        *written = count;
        return fOpen;
    }
    bool flush() override { return fOpen; }
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        // Each read takes a length byte from the stream, then up to that many bytes.
        *got = 0;
        if (fPos >= fSize)
            return ReadOutcome::TimedOut;
        const int want = std::min<int>(count, fData[fPos++]);
        const int n = static_cast<int>(std::min<size_t>(want, fSize - fPos));
        std::memcpy(buffer, fData + fPos, n);
        fPos += n;
        *got = n;
        fReadSinceWrite.append(reinterpret_cast<const char*>(buffer), n);
        return n == count ? ReadOutcome::Complete : ReadOutcome::TimedOut;
    }
    void sleep(int) override {}
    OpenFailure lastOpenFailure() const override { return OpenFailure::None; }
    QString lastErrorText() const override { return {}; }

    const QList<QByteArray>& writes() const { return fWrites; }
    // For each write, every byte read since the write before it: a reply may take several reads.
    const QList<QByteArray>& readBeforeWrite() const { return fReadBeforeWrite; }
    // Every byte read since the last write: the last exchange's reply.
    const QByteArray& readSinceLastWrite() const { return fReadSinceWrite; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
    bool fOpen = false;
    QList<QByteArray> fWrites;
    QList<QByteArray> fReadBeforeWrite;
    QByteArray fReadSinceWrite;
};

// Keeps every byte the link read, in order.
class RecordingFuzzLine : public FuzzLine {
public:
    using FuzzLine::FuzzLine;
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        const ReadOutcome o = FuzzLine::read(buffer, count, got);
        delivered.append(reinterpret_cast<const char*>(buffer), *got);
        return o;
    }
    QByteArray delivered;
};

// A broken rule ends the run, so the fuzzer keeps the input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}
