// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PtyPeer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace civtest {

namespace {

// Writes until every byte is out. On EAGAIN or EINTR it waits up to 100 ms for the descriptor to
// become writable and tries again. A zero return or any other error drops the rest without a
// report.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

}  // namespace

PtyPeer::PtyPeer(Responder responder) : fResponder(std::move(responder)) {}

PtyPeer::~PtyPeer()
{
    // Stops the reader thread and closes the port before the link is removed, so the thread never
    // works on a port that is already gone.
    closePty();
    fPort.remove();
}

bool PtyPeer::start(QString* error)
{
    QString why;
    if (!fPort.prepare(&why)) {
        if (error)
            *error = why;
        return false;
    }
    // The port has to be prepared before it is opened. A failure at either step hands its reason
    // to `error` when one is given.
    return openPty(error);
}

QString PtyPeer::slavePath() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fPort.slavePath();
}

bool PtyPeer::openPty(QString* error)
{
    QString why;
    // The lock is held while the port and the pipe are set up, so slavePath(), isUp() and send()
    // on other threads see either the old port or the new one, never a half-opened one.
    std::unique_lock<std::mutex> lock(fMutex);
    if (!fPort.open(&why)) {
        if (error)
            *error = why;
        return false;
    }
    // The wake pipe is how closePty() stops the reader: one byte written to fWake[1] ends the
    // thread's poll. If the pipe cannot be made, the port that was just opened is closed again.
    if (::pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        fPort.close();
        return false;
    }
    // A hang-up asked for on an earlier pseudo-terminal does not carry over to this one.
    fHangUpOnNextFrame = false;
    // The lock is released before the thread starts, because run() takes the same mutex for each
    // frame it logs.
    lock.unlock();
    // The thread gets copies of the master and wake descriptors, so its poll and read never touch
    // fPort without the lock.
    fThread = std::thread([this, m = fPort.masterFd(), w = fWake[0]] { run(m, w); });
    return true;
}

void PtyPeer::closePty()
{
    if (fThread.joinable()) {
        // Any event on the wake pipe makes run() return, even when data is still waiting on the
        // master.
        const char c = 'x';
        [[maybe_unused]] const ssize_t n = ::write(fWake[1], &c, 1);
        fThread.join();
    }
    // Both pipe ends are reset to -1, so a second call, such as hangUp() followed by the
    // destructor, closes nothing twice and finds no joinable thread.
    for (int& fd : fWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::lock_guard<std::mutex> lock(fMutex);
    fPort.close();
}

void PtyPeer::hangUp()
{
    closePty();
}

void PtyPeer::hangUpOnNextFrame()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fHangUpOnNextFrame = true;
}

bool PtyPeer::isUp() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fPort.isOpen();
}

bool PtyPeer::comeBack(QString* error)
{
    // Works whether or not the peer is up, since closePty() skips a thread that has already ended
    // and descriptors that are already closed.
    closePty();
    return openPty(error);
}

void PtyPeer::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fResponder = std::move(responder);
}

void PtyPeer::send(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // Writes under the lock, so no frame is logged or hang-up acted on in the middle of an unasked
    // send. Nothing is written once the master is closed.
    if (fPort.isOpen())
        writeAll(fPort.masterFd(), bytes);
}

QList<QByteArray> PtyPeer::frames() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fFrames;
}

void PtyPeer::clearFrames()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fFrames.clear();
}

bool PtyPeer::waitForFrames(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(fMutex);
    // The predicate covers spurious wake-ups. Returns true as soon as `count` frames are logged,
    // and false when the wait times out first.
    return fFramesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return fFrames.size() >= count; });
}

void PtyPeer::run(int master, int wake)
{
    QByteArray pending;
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {wake, POLLIN, 0}};
        // Waits with no time limit: only data on the master, a wake byte or an error ends the
        // wait.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        // EAGAIN and EINTR go back to the poll. End of file or any other read error ends the
        // thread.
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            return;
        }
        pending.append(buf, n);
        qsizetype end;
        // Frames are cut at each FD byte, and what follows the last FD waits in `pending` for the
        // next read. Example: reading FE FE 94 E0 03 FD FE FE logs the six bytes up to and
        // including FD and keeps FE FE.
        while ((end = pending.indexOf(char(0xFD))) >= 0) {
            const QByteArray frame = pending.left(end + 1);
            pending.remove(0, end + 1);
            std::unique_lock<std::mutex> lock(fMutex);
            fFrames.append(frame);
            fFramesChanged.notify_all();
            // The frame is still logged and waiters are woken before the master closes. It gets no
            // answer, and the thread ends with the port closed under the lock.
            if (fHangUpOnNextFrame) {
                fHangUpOnNextFrame = false;
                fPort.close();
                return;
            }
            // The responder is copied under the lock and called without it, so a responder may
            // call send() or setResponder() without deadlocking.
            const Responder responder = fResponder;
            lock.unlock();
            if (responder) {
                const QByteArray answer = responder(frame);
                if (!answer.isEmpty())
                    writeAll(master, answer);
            }
        }
    }
}

}  // namespace civtest
