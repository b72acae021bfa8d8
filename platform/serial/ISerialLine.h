// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial channel as the link sees it: a device opened by path, set up, and used
// blocking. SerialLine puts it on a real port; tests put a scripted fake in its place.
#include "platform/serial/DeviceControlBlock.h"

#include <QString>
#include <functional>
#include <QtGlobal>

using THandle = qintptr;
inline constexpr THandle INVALID_HANDLE_VALUE = -1;

enum class PurgeFlag : unsigned {
    TxAbort = 1u << 0,
    RxAbort = 1u << 1,
    TxClear = 1u << 2,
    RxClear = 1u << 3,
};
inline unsigned operator|(PurgeFlag a, PurgeFlag b)
{
    return unsigned(a) | unsigned(b);
}
inline unsigned operator|(unsigned a, PurgeFlag b)
{
    return a | unsigned(b);
}

// Why fewer bytes than asked came back from read().
enum class ReadOutcome {
    Complete,  // all bytes asked for arrived
    TimedOut,  // the total read time-out passed first
    HungUp,    // the device went away (adapter pulled, peer closed); it is closed now
    NotOpen,   // nothing to read from
};

// Why open() failed, in terms an operator can act on.
enum class OpenFailure { None, NotFound, PermissionDenied, Busy, NotSerial, NameTooLong, Other };

class ISerialLine {
public:
    virtual ~ISerialLine() = default;

    // Opens an existing device exclusively; the path is used as given.
    virtual bool open(const QString& path) = 0;
    virtual bool isOpen() const = 0;
    // The open device's handle, INVALID_HANDLE_VALUE when none is open.
    virtual THandle handle() const = 0;
    virtual void close() = 0;

    virtual bool setQueueSizes(int inBytes, int outBytes) = 0;
    virtual bool getState(DeviceControlBlock& dcb) = 0;
    virtual bool setState(const DeviceControlBlock& dcb) = 0;
    virtual bool setTimeouts(const CommTimeouts& timeouts) = 0;
    virtual bool purge(unsigned purgeFlags) = 0;

    // True only when all `count` bytes were handed to the device within the write time-out.
    virtual bool write(const quint8* data, int count, int* written) = 0;
    // Waits until the written bytes have left.
    virtual bool flush() = 0;
    // Reads up to `count` bytes; returns when all are there or the total time-out passed.
    virtual ReadOutcome read(quint8* buffer, int count, int* got) = 0;
    virtual void sleep(int milliseconds) = 0;
    // Called on the line's thread when bytes have arrived, so that its owner can read
    // what comes unasked between its own exchanges. It may be called during a read too.
    // A line that cannot tell never calls it.
    virtual void setArrivalNotice(std::function<void()> notice) { (void)notice; }
    // Bytes that have arrived and no read has taken yet; 0 when the line cannot tell.
    virtual int bytesWaiting() const { return 0; }

    virtual OpenFailure lastOpenFailure() const = 0;
    // The system's words for the last failure, for diagnostics.
    virtual QString lastErrorText() const = 0;
};
