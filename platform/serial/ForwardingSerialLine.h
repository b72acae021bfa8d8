// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ISerialLine that passes every call to the line it wraps. A wrapper that records,
// traces or breaks a few calls derives from it and overrides only those; every other
// call reaches the wrapped line unchanged. It owns the line it wraps, or borrows one
// that its owner keeps alive for longer (a test that scripts the line it hands over).
#include "platform/serial/ISerialLine.h"

#include <memory>
#include <utility>

class ForwardingSerialLine : public ISerialLine {
public:
    explicit ForwardingSerialLine(std::unique_ptr<ISerialLine> target)
        : fOwned(std::move(target)), fTarget(fOwned.get())
    {
    }
    // Borrowed: `target` must outlive this line.
    explicit ForwardingSerialLine(ISerialLine& target) : fTarget(&target) {}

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
    void setArrivalNotice(std::function<void()> notice) override { fTarget->setArrivalNotice(std::move(notice)); }
    int bytesWaiting() const override { return fTarget->bytesWaiting(); }

    OpenFailure lastOpenFailure() const override { return fTarget->lastOpenFailure(); }
    QString lastErrorText() const override { return fTarget->lastErrorText(); }

protected:
    ISerialLine& target() const { return *fTarget; }

private:
    std::unique_ptr<ISerialLine> fOwned;  // null when borrowed
    ISerialLine* fTarget;
};
