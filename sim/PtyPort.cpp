// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PtyPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace civsim {

namespace {

std::atomic<int> gInstanceCounter{0};

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool makeRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

PtyPort::~PtyPort()
{
    remove();
}

bool PtyPort::prepare(QString* error)
{
    if (!fDirectory.isEmpty())
        return true;
    const int n = ++gInstanceCounter;
    const qint64 pid = ::getpid();
    // The serial side locks by the link's base name, so it must differ between instances
    // and between processes running side by side.
    const QString dir = QDir::tempPath() + QStringLiteral("/civsim-%1-%2").arg(pid).arg(n);
    QDir(dir).removeRecursively();  // left behind by a process that had this pid before
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("Cannot create the directory %1").arg(dir);
        return false;
    }
    fDirectory = dir;
    fLinkPath = dir + QStringLiteral("/ttyCIV%1x%2").arg(pid).arg(n);
    return true;
}

bool PtyPort::open(QString* error)
{
    if (fMaster >= 0)
        return true;
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        *error = systemError("pseudo-terminal setup");
        ::close(m);
        return false;
    }
    // A slave held open here keeps the master from reporting a hang-up of its own each
    // time the serial side closes, which poll() would report without end.
    const int held = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) {
        *error = systemError("open slave");
        ::close(m);
        return false;
    }
    // Raw from the start: a line left as the kernel gives it echoes what the simulator
    // sends while no controller has set it up, and the simulator would read its own
    // frames back as received.
    if (!makeRaw(held)) {
        *error = systemError("raw mode");
        ::close(held);
        ::close(m);
        return false;
    }
    const QByteArray link = QFile::encodeName(fLinkPath);
    const QByteArray tmp = link + ".new";
    ::unlink(tmp.constData());
    if (::symlink(name, tmp.constData()) != 0 || ::rename(tmp.constData(), link.constData()) != 0) {
        *error = systemError("symlink");
        ::unlink(tmp.constData());
        ::close(held);
        ::close(m);
        return false;
    }
    fMaster = m;
    fHeldSlave = held;
    fSlavePath = QString::fromLocal8Bit(name);
    return true;
}

void PtyPort::releaseExclusive()
{
    if (fHeldSlave >= 0)
        ::ioctl(fHeldSlave, TIOCNXCL);
}

void PtyPort::close()
{
    // The link goes first: while down it must not lead to another process's terminal
    // that happens to get the same number.
    if (!fLinkPath.isEmpty())
        ::unlink(QFile::encodeName(fLinkPath).constData());
    if (fHeldSlave >= 0)
        ::close(fHeldSlave);
    if (fMaster >= 0)
        ::close(fMaster);
    fHeldSlave = -1;
    fMaster = -1;
    fSlavePath.clear();
}

void PtyPort::remove()
{
    close();
    if (!fDirectory.isEmpty())
        QDir(fDirectory).removeRecursively();
    fDirectory.clear();
}

}  // namespace civsim
