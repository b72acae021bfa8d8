#pragma once
// RadioLine: the serial line as the radio hands it to the link. It passes every call on
// to the line underneath and adds the two things the radio needs to know or decide on
// its own thread: that a read met a hang-up, and that no further frame may go out
// because the radio is closing.
#include "platform/serial/ISerialLine.h"

#include <atomic>
#include <memory>
#include <utility>

class RadioLine : public ISerialLine {
public:
    // Once `refuseWrites` is set (from any thread), every write fails at once, so a
    // running command gives up after its current exchange instead of trying again.
    RadioLine(std::unique_ptr<ISerialLine> line, const std::atomic<bool>& refuseWrites);
    // True once after a read found the device gone.
    bool TakeHangUp() { return std::exchange(fHungUp, false); }

    bool open(const QString& path) override;
    bool isOpen() const override { return fLine->isOpen(); }
    THandle handle() const override { return fLine->handle(); }
    void close() override;
    bool setQueueSizes(int inBytes, int outBytes) override { return fLine->setQueueSizes(inBytes, outBytes); }
    bool getState(DeviceControlBlock& dcb) override { return fLine->getState(dcb); }
    bool setState(const DeviceControlBlock& dcb) override { return fLine->setState(dcb); }
    bool setTimeouts(const CommTimeouts& timeouts) override { return fLine->setTimeouts(timeouts); }
    bool purge(unsigned purgeFlags) override { return fLine->purge(purgeFlags); }
    bool write(const quint8* data, int count, int* written) override;
    bool flush() override { return fLine->flush(); }
    ReadOutcome read(quint8* buffer, int count, int* got) override;
    void sleep(int milliseconds) override { fLine->sleep(milliseconds); }
    OpenFailure lastOpenFailure() const override { return fLine->lastOpenFailure(); }
    QString lastErrorText() const override { return fLine->lastErrorText(); }

private:
    std::unique_ptr<ISerialLine> fLine;
    const std::atomic<bool>& fRefuseWrites;
    bool fHungUp = false;  // the radio's thread only
};
