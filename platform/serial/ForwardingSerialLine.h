#pragma once
// An ISerialLine that passes every call to the line it wraps, and owns that line. A
// wrapper that records, traces or breaks a few calls derives from it and overrides only
// those; every other call reaches the wrapped line unchanged.
#include "platform/serial/ISerialLine.h"

#include <memory>

class ForwardingSerialLine : public ISerialLine {
public:
    explicit ForwardingSerialLine(std::unique_ptr<ISerialLine> target) : fTarget(std::move(target)) {}

    bool open(const QString& path) override { return fTarget->open(path); }
    bool isOpen() const override { return fTarget->isOpen(); }
    THandle handle() const override { return fTarget->handle(); }
    void close() override { fTarget->close(); }

    bool setQueueSizes(int inBytes, int outBytes) override { return fTarget->setQueueSizes(inBytes, outBytes); }
    bool getState(DeviceControlBlock& dcb) override { return fTarget->getState(dcb); }
    bool setState(const DeviceControlBlock& dcb) override { return fTarget->setState(dcb); }
    bool setTimeouts(const CommTimeouts& timeouts) override { return fTarget->setTimeouts(timeouts); }
    bool purge(unsigned purgeFlags) override { return fTarget->purge(purgeFlags); }

    bool write(const quint8* data, int count, int* written) override { return fTarget->write(data, count, written); }
    bool flush() override { return fTarget->flush(); }
    ReadOutcome read(quint8* buffer, int count, int* got) override { return fTarget->read(buffer, count, got); }
    void sleep(int milliseconds) override { fTarget->sleep(milliseconds); }

    OpenFailure lastOpenFailure() const override { return fTarget->lastOpenFailure(); }
    QString lastErrorText() const override { return fTarget->lastErrorText(); }

protected:
    ISerialLine& target() const { return *fTarget; }

private:
    std::unique_ptr<ISerialLine> fTarget;
};
