#include "platform/serial/SerialLine.h"

#include "platform/serial/LineSettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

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

// Before any time-outs are set, a read must still end: one second, as the link sets.
constexpr CommTimeouts kDefaultTimeouts{0, 0, 1000, 0, 1000};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct SpeedEntry {
    speed_t code;
    quint32 bitsPerSecond;
};

constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},       {B300, 300},       {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},     {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},   {B115200, 115200}, {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000},
};

}  // namespace

SerialLine::SerialLine(QObject* parent) : QObject(parent), fTimeouts(kDefaultTimeouts)
{
    connect(&fPort, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::failOpen(OpenFailure failure, const QString& text)
{
    fOpenFailure = failure;
    fErrorText = text;
    return false;
}

bool SerialLine::open(const QString& path)
{
    close();
    fOpenFailure = OpenFailure::None;
    fErrorText.clear();
    fHungUp = false;
    ++fOpening;
    if (path.size() >= PATH_MAX || QFile::encodeName(path).size() >= PATH_MAX)
        return failOpen(OpenFailure::NameTooLong, systemText(ENAMETOOLONG));
    // The name is used as given: only a path names a device (QSerialPort would look a
    // bare name up under /dev), and a NUL would cut it short on its way to the system.
    if (path.isEmpty() || !path.startsWith(u'/') || path.contains(QChar(u'\0')))
        return failOpen(OpenFailure::NotFound, systemText(ENOENT));
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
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

    // Qt names its lock file after the path ("LCK.." and the path with '/' as '_', less
    // a leading "/dev/"), and a file name holds at most NAME_MAX bytes, less what QLockFile
    // adds for its own files. A longer path is handed to Qt as the name the system
    // resolves it to, which reaches the same device.
    QString qtName = path;
    const qsizetype lockNameBytes = 5 + native.size() - (path.startsWith(QLatin1String("/dev/")) ? 5 : 0);
    if (lockNameBytes > NAME_MAX - 16) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty())
            qtName = canonical;
    }
    fPort.setPortName(qtName);
    fPort.clearError();
    if (!fPort.open(QIODevice::ReadWrite)) {
        OpenFailure failure = OpenFailure::Other;
        switch (fPort.error()) {
        case QSerialPort::DeviceNotFoundError: failure = OpenFailure::NotFound; break;
        case QSerialPort::PermissionError:
            // Qt reports a held lock and a refused access alike; access() tells them apart.
            failure = (::access(native.constData(), R_OK | W_OK) == 0) ? OpenFailure::Busy
                                                                       : OpenFailure::PermissionDenied;
            break;
        case QSerialPort::UnsupportedOperationError: failure = OpenFailure::NotSerial; break;  // no terminal
        default: break;
        }
        const QString text = fPort.errorString();
        fPort.clearError();
        return failOpen(failure, text);
    }
    // TIOCEXCL, which Qt sets, does not bind a privileged process; a lock on the open
    // device does, and holds whatever name the device was reached by.
    if (::flock(fPort.handle(), LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        fPort.close();
        fPort.clearError();
        return failOpen(e == EWOULDBLOCK ? OpenFailure::Busy : OpenFailure::Other, systemText(e == EWOULDBLOCK ? EBUSY : e));
    }
    fTimeouts = kDefaultTimeouts;
    fHangUpWatch = std::make_unique<QSocketNotifier>(fPort.handle(), QSocketNotifier::Exception);
    connect(fHangUpWatch.get(), &QSocketNotifier::activated, this, &SerialLine::onHangUpWatch);
    return true;
}

bool SerialLine::isOpen() const
{
    return fPort.isOpen() && !fHungUp;
}

THandle SerialLine::handle() const
{
    return isOpen() ? static_cast<THandle>(fPort.handle()) : INVALID_HANDLE_VALUE;
}

void SerialLine::close()
{
    // The watch goes first: it must never poll a descriptor that is closed.
    fHangUpWatch.reset();
    if (fPort.isOpen())
        fPort.close();
    fPort.clearError();
}

// A hung-up terminal (adapter pulled, pty master closed) polls as POLLHUP/POLLERR and
// fails every ioctl with EIO; a healthy one does neither, even when a read found nothing.
bool SerialLine::deviceGone() const
{
    if (!fPort.isOpen())
        return false;
    const int fd = fPort.handle();
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF;
    return false;
}

// Called inside Qt's own calls: the device is closed as soon as Qt has returned, and
// until then every operation here treats it as gone.
void SerialLine::noteHangUp()
{
    if (fHungUp)
        return;
    fHungUp = true;
    if (fHangUpWatch)
        fHangUpWatch->setEnabled(false);
    const quint64 opening = fOpening;
    QMetaObject::invokeMethod(
        this,
        [this, opening] {
            if (fHungUp && opening == fOpening)
                close();
        },
        Qt::QueuedConnection);
}

void SerialLine::hangUp()
{
    fHungUp = true;
    close();
}

void SerialLine::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || error == QSerialPort::NotOpenError)
        return;
    fErrorText = fPort.errorString();
    // Under a running event loop a hung-up device reports an error on every pass, and a
    // healthy one reports ReadError or ResourceError too when a wake-up found the input
    // already taken. Only the device itself tells the two apart.
    if (fPort.isOpen() && !fHungUp && deviceGone())
        noteHangUp();
}

void SerialLine::onHangUpWatch()
{
    if (deviceGone()) {
        noteHangUp();
        return;
    }
    // Urgent data only (never sent on a serial line): stop watching rather than wake up
    // on every pass.
    if (fHangUpWatch)
        fHangUpWatch->setEnabled(false);
}

// Open and not hung up; a hang-up noted inside Qt's calls closes the device here.
bool SerialLine::usable()
{
    if (fHungUp) {
        if (fPort.isOpen())
            hangUp();
        return false;
    }
    return fPort.isOpen();
}

// After a failed call: was it the device going away?
bool SerialLine::checkHangUp()
{
    if (fHungUp || deviceGone()) {
        hangUp();
        return true;
    }
    return false;
}

bool SerialLine::setQueueSizes(int inBytes, int outBytes)
{
    if (!usable() || inBytes <= 0 || outBytes <= 0)
        return false;
    // Bytes that arrive while nobody reads (a dial being turned) stay bounded; the
    // output queue is the driver's own.
    fPort.setReadBufferSize(inBytes);
    return true;
}

bool SerialLine::getState(DeviceControlBlock& dcb)
{
    if (!usable())
        return false;
    const int fd = fPort.handle();
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        fErrorText = systemText(errno);
        checkHangUp();
        return false;
    }
    dcb = DeviceControlBlock{};
    dcb.length = sizeof(DeviceControlBlock);
    line::ReadBlock(tio, dcb);
    const speed_t speed = ::cfgetospeed(&tio);
    dcb.BaudRate = static_cast<quint32>(fPort.baudRate(QSerialPort::Output));  // rates without a code
    for (const SpeedEntry& e : kSpeeds)
        if (e.code == speed)
            dcb.BaudRate = e.bitsPerSecond;
    // Modem lines as they stand; a pseudo-terminal has none and reports them off.
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0) {
        if (lines & TIOCM_DTR)
            dcb.Flags |= 1u << DeviceControlBlock::DtrControlShift;
        if ((lines & TIOCM_RTS) && dcb.rtsControl() == 0)
            dcb.Flags |= 1u << DeviceControlBlock::RtsControlShift;
    }
    return true;
}

bool SerialLine::setState(const DeviceControlBlock& dcb)
{
    if (!usable())
        return false;
    if (dcb.BaudRate == 0 || dcb.BaudRate > static_cast<quint32>(INT_MAX))
        return false;
    const int fd = fPort.handle();
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        fErrorText = systemText(errno);
        checkHangUp();
        return false;
    }
    // Word format, flow control and the raw line, all in one set; the terminal settings
    // are written directly rather than through Qt's setters, which Qt 6.4 refuses on
    // a pseudo-terminal for anything but eight bits without parity.
    if (!line::ApplyBlock(dcb, tio)) {
        fErrorText = QStringLiteral("Line settings not supported");
        return false;
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        fErrorText = systemText(errno);
        checkHangUp();
        return false;
    }
    // Qt sets the speed last: it knows the calls for rates without a code.
    if (!fPort.setBaudRate(static_cast<qint32>(dcb.BaudRate))) {
        fErrorText = fPort.errorString();
        fPort.clearError();
        checkHangUp();
        return false;
    }

    // Modem lines as the block asks (off unless "on"). A pseudo-terminal has none to
    // switch: ENOTTY or EINVAL there is no failure.
    auto setLine = [this, fd](int bit, bool on) {
        int b = bit;
        if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &b) == 0)
            return true;
        if (errno == ENOTTY || errno == EINVAL)
            return true;
        fErrorText = systemText(errno);
        return false;
    };
    const bool rtsByDriver = (tio.c_cflag & CRTSCTS) != 0;
    if ((!rtsByDriver && !setLine(TIOCM_RTS, dcb.rtsControl() == 1)) || !setLine(TIOCM_DTR, dcb.dtrControl() == 1)) {
        checkHangUp();
        return false;
    }
    fPort.clearError();
    return true;
}

bool SerialLine::setTimeouts(const CommTimeouts& timeouts)
{
    if (!usable())
        return false;
    fTimeouts = timeouts;
    return true;
}

bool SerialLine::purge(unsigned purgeFlags)
{
    if (!usable())
        return false;
    QSerialPort::Directions dirs;
    if (purgeFlags & (unsigned(PurgeFlag::TxAbort) | unsigned(PurgeFlag::TxClear)))
        dirs |= QSerialPort::Output;
    if (purgeFlags & (unsigned(PurgeFlag::RxAbort) | unsigned(PurgeFlag::RxClear)))
        dirs |= QSerialPort::Input;
    if (!dirs)
        return true;
    if (fPort.clear(dirs))
        return true;
    fPort.clearError();
    checkHangUp();
    return false;
}

bool SerialLine::write(const quint8* data, int count, int* written)
{
    *written = 0;
    if (!usable() || count < 0)
        return false;
    if (count == 0)
        return true;
    const qint64 total = qint64(fTimeouts.WriteTotalTimeoutMultiplier) * count + fTimeouts.WriteTotalTimeoutConstant;
    const QDeadlineTimer deadline(total > 0 ? total : 1000);
    fPort.clearError();
    if (fPort.write(reinterpret_cast<const char*>(data), count) != count) {
        fPort.clear(QSerialPort::Output);
        fPort.clearError();
        checkHangUp();
        return false;
    }
    while (fPort.bytesToWrite() > 0) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0 || !fPort.waitForBytesWritten(static_cast<int>(remaining))) {
            // Timed out, the device went away, or Qt gave up on a wake-up: in every case
            // the frame did not go out whole within the time-out.
            if (checkHangUp())
                return false;
            break;
        }
    }
    const qint64 left = fPort.bytesToWrite();
    *written = static_cast<int>(count - left);
    if (left > 0)
        fPort.clear(QSerialPort::Output);  // a timed-out frame must not go out later
    fPort.clearError();
    return left == 0;
}

bool SerialLine::flush()
{
    if (!usable())
        return false;
    int rc;
    do {
        rc = ::tcdrain(fPort.handle());
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    fErrorText = systemText(errno);
    checkHangUp();
    return false;
}

// Fewer bytes than asked means the deadline passed (TimedOut) or the device went away
// (HungUp, and it is closed now).
ReadOutcome SerialLine::read(quint8* buffer, int count, int* got)
{
    *got = 0;
    if (!usable())
        return fHungUp ? ReadOutcome::HungUp : ReadOutcome::NotOpen;
    if (count <= 0)
        return ReadOutcome::Complete;
    const qint64 total = qint64(fTimeouts.ReadTotalTimeoutMultiplier) * count + fTimeouts.ReadTotalTimeoutConstant;
    const QDeadlineTimer deadline(total);
    fPort.clearError();
    while (*got < count) {
        if (fPort.bytesAvailable() > 0) {
            const qint64 n = fPort.read(reinterpret_cast<char*>(buffer) + *got, count - *got);
            if (n > 0) {
                *got += static_cast<int>(n);
                continue;
            }
        }
        if (fHungUp) {
            hangUp();
            return ReadOutcome::HungUp;
        }
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return ReadOutcome::TimedOut;
        if (!fPort.waitForReadyRead(static_cast<int>(remaining))) {
            // Nothing came: the time-out, a hang-up, or a wake-up that found nothing.
            if (checkHangUp())
                return ReadOutcome::HungUp;
            fPort.clearError();
        }
    }
    return ReadOutcome::Complete;
}

void SerialLine::sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
