// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial side of the simulator's pseudo-terminal as a plain descriptor in raw mode,
// so the simulator is tested without any of the program's own serial code.
#include "tests/support/TestHelpers.h"

#include <QByteArray>
#include <QString>

#include <chrono>

class RawSlave {
public:
    explicit RawSlave(const QString& path, bool raw = true);
    ~RawSlave();
    RawSlave(const RawSlave&) = delete;
    RawSlave& operator=(const RawSlave&) = delete;

    bool isOpen() const { return fFd >= 0; }
    int fd() const { return fFd; }
    int openErrno() const { return fOpenErrno; }

    bool write(const QByteArray& bytes);
    bool writeHex(const char* hex) { return write(QByteArray::fromHex(hex)); }
    // Reads until `count` bytes came or `timeoutMs` passed.
    QByteArray read(int count, int timeoutMs = 2000);
    // Everything that arrives within `windowMs`.
    QByteArray readFor(int windowMs);
    // Sends a frame and reads a reply of known length.
    QByteArray exchange(const char* hex, int replyLength, int timeoutMs = 2000);

    // What the line reported when the other side went away.
    struct HangUp {
        bool pollHup = false;
        ssize_t readResult = 1;
        int readErrno = 0;
    };
    HangUp waitForHangUp(int timeoutMs);

private:
    int fFd = -1;
    int fOpenErrno = 0;
};

using civtest::fromHex;
using civtest::msSince;
using civtest::SteadyClock;
