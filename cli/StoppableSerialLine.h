#pragma once
// Passes every call to a real line until a stop is asked for; from then on writes and
// reads fail at once, so a command ends within one read and the port is given back.
#include "platform/serial/ISerialLine.h"

#include <functional>
#include <memory>

class StoppableSerialLine : public ISerialLine {
public:
    StoppableSerialLine(std::unique_ptr<ISerialLine> inner, std::function<bool()> stopRequested)
        : fInner(std::move(inner)), fStop(std::move(stopRequested))
    {
    }

    bool open(const QString& path) override { return !fStop() && fInner->open(path); }
    bool isOpen() const override { return fInner->isOpen(); }
    THandle handle() const override { return fInner->handle(); }
    void close() override { fInner->close(); }
    bool setQueueSizes(int inBytes, int outBytes) override { return fInner->setQueueSizes(inBytes, outBytes); }
    bool getState(DeviceControlBlock& dcb) override { return fInner->getState(dcb); }
    bool setState(const DeviceControlBlock& dcb) override { return fInner->setState(dcb); }
    bool setTimeouts(const CommTimeouts& t) override { return fInner->setTimeouts(t); }
    bool purge(unsigned purgeFlags) override { return fInner->purge(purgeFlags); }
    bool write(const quint8* data, int count, int* written) override
    {
        *written = 0;
        return !fStop() && fInner->write(data, count, written);
    }
    bool flush() override { return fInner->flush(); }
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        *got = 0;
        return fStop() ? ReadOutcome::TimedOut : fInner->read(buffer, count, got);
    }
    void sleep(int milliseconds) override
    {
        if (!fStop())
            fInner->sleep(milliseconds);
    }
    OpenFailure lastOpenFailure() const override { return fInner->lastOpenFailure(); }
    QString lastErrorText() const override { return fInner->lastErrorText(); }

private:
    std::unique_ptr<ISerialLine> fInner;
    std::function<bool()> fStop;
};
