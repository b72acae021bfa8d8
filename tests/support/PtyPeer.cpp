#include "tests/support/PtyPeer.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace civtest {

namespace {

std::atomic<int> gPeers{0};

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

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
    closePty();
    if (!fDirectory.isEmpty())
        QDir(fDirectory).removeRecursively();
}

bool PtyPeer::start(QString* error)
{
    const int n = ++gPeers;
    fDirectory = QDir::tempPath() + QStringLiteral("/civlink-%1-%2").arg(::getpid()).arg(n);
    QDir(fDirectory).removeRecursively();  // left by an earlier process with this pid
    if (!QDir().mkpath(fDirectory)) {
        if (error)
            *error = QStringLiteral("Cannot create %1").arg(fDirectory);
        return false;
    }
    fLinkPath = fDirectory + QStringLiteral("/ttyPEER");
    return openPty(error);
}

QString PtyPeer::slavePath() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fSlavePath;
}

bool PtyPeer::openPty(QString* error)
{
    auto fail = [error](const char* what) {
        if (error)
            *error = systemError(what);
        return false;
    };
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0)
        return fail("posix_openpt");
    char name[128] = {};
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return fail("pseudo-terminal set-up");
    }
    // A slave held open here keeps the master readable while the serial side is closed
    // (the master would otherwise report EIO).
    const int held = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) {
        ::close(m);
        return fail("open slave");
    }
    const QByteArray link = QFile::encodeName(fLinkPath);
    const QByteArray tmp = link + ".new";
    ::unlink(tmp.constData());
    if (::symlink(name, tmp.constData()) != 0 || ::rename(tmp.constData(), link.constData()) != 0) {
        ::unlink(tmp.constData());
        ::close(held);
        ::close(m);
        return fail("symlink");
    }
    if (::pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(held);
        ::close(m);
        return fail("pipe");
    }
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fMaster = m;
        fHeldSlave = held;
        fSlavePath = QString::fromLocal8Bit(name);
        fHangUpOnNextFrame = false;
        fUp = true;
    }
    fThread = std::thread([this, m, w = fWake[0]] { run(m, w); });
    return true;
}

void PtyPeer::closePty()
{
    if (fThread.joinable()) {
        const char c = 'x';
        [[maybe_unused]] const ssize_t n = ::write(fWake[1], &c, 1);
        fThread.join();
    }
    for (int& fd : fWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::lock_guard<std::mutex> lock(fMutex);
    // The link goes first: while down it must not lead to someone else's terminal.
    if (!fLinkPath.isEmpty())
        ::unlink(QFile::encodeName(fLinkPath).constData());
    if (fHeldSlave >= 0)
        ::close(fHeldSlave);
    if (fMaster >= 0)
        ::close(fMaster);
    fHeldSlave = -1;
    fMaster = -1;
    fUp = false;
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
    return fUp;
}

bool PtyPeer::comeBack(QString* error)
{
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
    if (fMaster >= 0)
        writeAll(fMaster, bytes);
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
    return fFramesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return fFrames.size() >= count; });
}

void PtyPeer::run(int master, int wake)
{
    QByteArray pending;
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            return;
        }
        pending.append(buf, n);
        qsizetype end;
        while ((end = pending.indexOf(char(0xFD))) >= 0) {
            const QByteArray frame = pending.left(end + 1);
            pending.remove(0, end + 1);
            std::unique_lock<std::mutex> lock(fMutex);
            fFrames.append(frame);
            fFramesChanged.notify_all();
            if (fHangUpOnNextFrame) {
                fHangUpOnNextFrame = false;
                ::unlink(QFile::encodeName(fLinkPath).constData());
                ::close(fHeldSlave);
                ::close(fMaster);
                fHeldSlave = -1;
                fMaster = -1;
                fUp = false;
                return;
            }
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
