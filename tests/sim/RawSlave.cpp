// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/sim/RawSlave.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// Opens the line without making it the controlling terminal and without blocking. On failure the
// errno is kept and fFd stays -1, so isOpen reports false and the destructor closes nothing.
RawSlave::RawSlave(const QString& path, bool raw)
{
    fFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fFd < 0) {
        fOpenErrno = errno;
        return;
    }
    // Raw mode turns off echo, line editing and byte translation so every byte passes as sent; the
    // flush drops anything already queued before the test starts.
    if (raw) {
        termios tio{};
        ::tcgetattr(fFd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fFd, TCSANOW, &tio);
        ::tcflush(fFd, TCIOFLUSH);
    }
}

RawSlave::~RawSlave()
{
    if (fFd >= 0)
        ::close(fFd);
}

bool RawSlave::write(const QByteArray& bytes)
{
    return ::write(fFd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray RawSlave::read(int count, int timeoutMs)
{
    QByteArray out;
    const auto start = SteadyClock::now();
    // The time left is worked out again on each pass, so a poll that times out or is interrupted
    // just loops back to the deadline check. Each read asks for no more than the bytes still
    // wanted, and a read of zero or an error ends early with what came so far.
    while (out.size() < count) {
        const qint64 left = timeoutMs - msSince(start);
        if (left <= 0)
            break;
        pollfd p{fFd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fFd, buf, std::min<size_t>(sizeof buf, size_t(count - out.size())));
        if (n <= 0)
            break;
        out.append(buf, int(n));
    }
    return out;
}

QByteArray RawSlave::readFor(int windowMs)
{
    // 1 << 20 bytes is far more than a window brings, so the read runs until the window ends.
    return read(1 << 20, windowMs);
}

QByteArray RawSlave::exchange(const char* hexText, int replyLength, int timeoutMs)
{
    if (!writeHex(hexText))
        return {};
    return read(replyLength, timeoutMs);
}

// Polls once, then reads one byte whether or not poll reported anything, and records POLLHUP, the
// read result and its errno for the caller to judge.
RawSlave::HangUp RawSlave::waitForHangUp(int timeoutMs)
{
    HangUp h;
    pollfd p{fFd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) > 0)
        h.pollHup = (p.revents & POLLHUP) != 0;
    char c;
    h.readResult = ::read(fFd, &c, 1);
    h.readErrno = h.readResult < 0 ? errno : 0;
    return h;
}
