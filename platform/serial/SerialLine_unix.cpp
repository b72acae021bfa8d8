// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX half of SerialLine: what the line asks of the terminal itself, through its
// descriptor. The checks on a device before Qt opens it, the lock, the terminal settings
// and the speed table, the modem lines, the drain and the hang-up test.
#include "platform/serial/SerialLine.h"

#include "platform/serial/LineSettings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Repeats a system call that a signal interrupted.
template <class Call>
int retryInterrupted(Call call)
{
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

struct SpeedEntry {
    speed_t code;
    quint32 bitsPerSecond;
};

constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},           {B75, 75},         {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},         {B300, 300},       {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},       {B4800, 4800},     {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},     {B115200, 115200}, {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600}, {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000},
};

// The bits per second a speed code stands for; `other` for a rate without a code.
quint32 bitsPerSecond(speed_t code, quint32 other)
{
    for (const SpeedEntry& e : kSpeeds)
        if (e.code == code)
            return e.bitsPerSecond;
    return other;
}

// The modem lines as they stand, into the block; a pseudo-terminal has none and
// reports them off.
void readModemLines(int fd, DeviceControlBlock& dcb)
{
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0)
        return;
    if (lines & TIOCM_DTR)
        dcb.Flags |= 1u << DeviceControlBlock::DtrControlShift;
    if ((lines & TIOCM_RTS) && dcb.rtsControl() == 0)
        dcb.Flags |= 1u << DeviceControlBlock::RtsControlShift;
}

// Switches one modem line; 0 or the system's error. A pseudo-terminal has no lines to
// switch: ENOTTY or EINVAL there is no failure.
int switchModemLine(int fd, int bit, bool on)
{
    int b = bit;
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &b) == 0)
        return 0;
    if (errno == ENOTTY || errno == EINVAL)
        return 0;
    return errno;
}

}  // namespace

bool SerialLine::checkDevice(const QString& path)
{
    if (path.size() >= PATH_MAX || QFile::encodeName(path).size() >= PATH_MAX)
        return failOpen(OpenFailure::NameTooLong, systemText(ENAMETOOLONG));
    // The name is used as given: only a path names a device (QSerialPort would look a
    // bare name up under /dev), and a NUL would cut it short on its way to the system.
    if (path.isEmpty() || !path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return failOpen(OpenFailure::NotFound, systemText(ENOENT));
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const int e = errno;
        switch (e) {
        case ENOENT:
        case ENOTDIR: return failOpen(OpenFailure::NotFound, systemText(e));
        case EACCES: return failOpen(OpenFailure::PermissionDenied, systemText(e));
        case ENAMETOOLONG: return failOpen(OpenFailure::NameTooLong, systemText(e));
        default: return failOpen(OpenFailure::Other, systemText(e));
        }
    }
    // A file, a directory or a pipe is no serial port, whatever its name says.
    if (!S_ISCHR(st.st_mode))
        return failOpen(OpenFailure::NotSerial, QStringLiteral("Not a serial device"));
    return true;
}

// Qt names its lock file after the path ("LCK.." and the path with '/' as '_', less
// a leading "/dev/"), and a file name holds at most NAME_MAX bytes, less what QLockFile
// adds for its own files. A longer path is handed to Qt as the name the system
// resolves it to, which reaches the same device.
QString SerialLine::qtPortName(const QString& path) const
{
    const qsizetype lockNameBytes =
        5 + QFile::encodeName(path).size() - (path.startsWith(QLatin1String("/dev/")) ? 5 : 0);
    if (lockNameBytes > NAME_MAX - 16) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return path;
}

// Qt reports a held lock and a refused access alike; access() tells them apart.
OpenFailure SerialLine::refusal(const QString& path) const
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0 ? OpenFailure::Busy
                                                                           : OpenFailure::PermissionDenied;
}

// TIOCEXCL, which Qt sets, does not bind a privileged process; a lock on the open
// device does, and holds whatever name the device was reached by.
bool SerialLine::lockDevice()
{
    if (::flock(fPort.handle(), LOCK_EX | LOCK_NB) == 0)
        return true;
    const int e = errno;
    fPort.close();
    fPort.clearError();
    return failOpen(e == EWOULDBLOCK ? OpenFailure::Busy : OpenFailure::Other,
                    systemText(e == EWOULDBLOCK ? EBUSY : e));
}

int SerialLine::bytesWaiting() const
{
    if (!fPort.isOpen() || fHungUp)
        return 0;
    int queued = 0;
    if (::ioctl(fPort.handle(), FIONREAD, &queued) != 0)
        queued = 0;
    return static_cast<int>(fPort.bytesAvailable()) + queued;
}

// A hung-up terminal (adapter pulled, pty master closed) polls as POLLHUP/POLLERR and
// fails every ioctl with EIO; a healthy one does neither, even when a read found nothing.
bool SerialLine::deviceGone() const
{
    if (!fPort.isOpen())
        return false;
    const int fd = fPort.handle();
    pollfd p{fd, POLLIN, 0};
    const int rc = retryInterrupted([&p] { return ::poll(&p, 1, 0); });
    if (rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF;
    return false;
}

// The device's terminal settings as they stand, when it can be used.
bool SerialLine::terminalSettings(termios& tio)
{
    if (!usable())
        return false;
    if (::tcgetattr(fPort.handle(), &tio) != 0)
        return fail(systemText(errno));
    return true;
}

bool SerialLine::getState(DeviceControlBlock& dcb)
{
    termios tio{};
    if (!terminalSettings(tio))
        return false;
    dcb = DeviceControlBlock{};
    dcb.length = sizeof(DeviceControlBlock);
    line::ReadBlock(tio, dcb);
    // Qt knows the rates without a code.
    dcb.BaudRate = bitsPerSecond(::cfgetospeed(&tio), static_cast<quint32>(fPort.baudRate(QSerialPort::Output)));
    readModemLines(fPort.handle(), dcb);
    return true;
}

bool SerialLine::setState(const DeviceControlBlock& dcb)
{
    if (!usable())
        return false;
    if (dcb.BaudRate == 0 || dcb.BaudRate > static_cast<quint32>(INT_MAX))
        return false;
    termios tio{};
    if (!terminalSettings(tio))
        return false;
    const int fd = fPort.handle();
    // Word format, flow control and the raw line, all in one set; the terminal settings
    // are written directly rather than through Qt's setters, which Qt 6.4 refuses on
    // a pseudo-terminal for anything but eight bits without parity.
    if (!line::ApplyBlock(dcb, tio)) {
        fErrorText = QStringLiteral("Line settings not supported");
        return false;
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(systemText(errno));
    // Qt sets the speed last: it knows the calls for rates without a code.
    if (!fPort.setBaudRate(static_cast<qint32>(dcb.BaudRate))) {
        const QString text = fPort.errorString();
        fPort.clearError();
        return fail(text);
    }
    // Modem lines as the block asks (off unless "on"); RTS stays the driver's when it
    // handshakes with it.
    const bool rtsByDriver = (tio.c_cflag & CRTSCTS) != 0;
    int e = rtsByDriver ? 0 : switchModemLine(fd, TIOCM_RTS, dcb.rtsControl() == 1);
    if (e == 0)
        e = switchModemLine(fd, TIOCM_DTR, dcb.dtrControl() == 1);
    if (e != 0)
        return fail(systemText(e));
    fPort.clearError();
    return true;
}

bool SerialLine::flush()
{
    if (!usable())
        return false;
    if (retryInterrupted([this] { return ::tcdrain(fPort.handle()); }) == 0)
        return true;
    return fail(systemText(errno));
}
