/*
 * Adapts a QSerialPort to the ISerialLine calls for a device named by an absolute path. open()
 * checks the path and sorts any failure into an OpenFailure. setState() applies a
 * DeviceControlBlock through Qt's setters, then puts termios into raw mode and sets the modem
 * lines; getState() maps the settings back. read() and write() block in loops bounded by deadlines
 * computed from the stored CommTimeouts. A hang-up, seen through errorOccurred or a failed wait,
 * sets fHungUp and closes the port, so every later call except open() fails until the next open()
 * clears the flag.
 */
#include "SerialLine.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Before any time-outs are set, a read must still end: one second, as the link sets.
constexpr CommTimeouts kDefaultTimeouts{0, 0, 1000, 0, 1000};

bool isHangUpError(QSerialPort::SerialPortError e)
{
    // A vanished device shows as a resource error, or as a read that returns nothing
    // although the descriptor said it was readable.
    return e == QSerialPort::ResourceError || e == QSerialPort::ReadError;
}

}  // namespace

// Qt reports hang-ups through this signal even from inside read and write calls.
SerialLine::SerialLine(QObject* parent) : QObject(parent), fTimeouts(kDefaultTimeouts)
{
    connect(&fPort, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

SerialLine::~SerialLine()
{
    close();
}

// Earlier failure details are cleared first, and any open port is closed before the path is
// checked.
bool SerialLine::open(const QString& path)
{
    fOpenFailure = OpenFailure::None;
    fErrorText.clear();
    if (fPort.isOpen())
        fPort.close();
    // A new open() makes the line usable again after a hang-up.
    fHungUp = false;
    if (path.size() >= PATH_MAX) {
        fOpenFailure = OpenFailure::NameTooLong;
        fErrorText = QStringLiteral("File name too long");
        return false;
    }
    // The name is used as given: only a path names a device; QSerialPort would
    // otherwise look a bare name up under /dev.
    QFileInfo info(path);
    // Relative or bare names are reported as not found rather than handed to Qt.
    if (path.isEmpty() || !path.startsWith(u'/') || !info.exists()) {
        fOpenFailure = OpenFailure::NotFound;
        fErrorText = QStringLiteral("No such file or directory");
        return false;
    }
    fPort.setPortName(path);
    fPort.clearError();
    if (!fPort.open(QIODevice::ReadWrite)) {
        switch (fPort.error()) {
        case QSerialPort::DeviceNotFoundError: fOpenFailure = OpenFailure::NotFound; break;
        case QSerialPort::PermissionError:
            // Qt reports a held lock and a refused access alike; errno tells them apart.
            fOpenFailure = (::access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0) ? OpenFailure::Busy
                                                                                        : OpenFailure::PermissionDenied;
            break;
        // A regular file that cannot be opened as a port is reported as not serial.
        default: fOpenFailure = info.isFile() ? OpenFailure::NotSerial : OpenFailure::Other; break;
        }
        fErrorText = fPort.errorString();
        // The text is captured first, then the error is cleared so it does not show up in a later
        // call.
        fPort.clearError();
        return false;
    }
    // Timeouts never carry over from the device opened before.
    fTimeouts = kDefaultTimeouts;
    return true;
}

bool SerialLine::isOpen() const
{
    return fPort.isOpen();
}

THandle SerialLine::handle() const
{
    return fPort.isOpen() ? static_cast<THandle>(fPort.handle()) : INVALID_HANDLE_VALUE;
}

void SerialLine::close()
{
    if (fPort.isOpen())
        fPort.close();
    fPort.clearError();
}

void SerialLine::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    fErrorText = fPort.errorString();
    // The queued call checks fHungUp again, because an open() run in between resets it and the
    // newly opened port must stay open.
    if (isHangUpError(error) && fPort.isOpen()) {
        // Under a running event loop the port would report this again on every pass:
        // note it now and close the device as soon as Qt has left its own call.
        fHungUp = true;
        QMetaObject::invokeMethod(this, [this] {
            if (fHungUp)
                close();
        }, Qt::QueuedConnection);
    }
}

void SerialLine::hangUp()
{
    fHungUp = true;
    close();
}

bool SerialLine::setQueueSizes(int inBytes, int outBytes)
{
    if (!fPort.isOpen() || fHungUp || inBytes <= 0 || outBytes <= 0)
        return false;
    // Bytes that arrive while nobody reads (a dial being turned) stay bounded.
    fPort.setReadBufferSize(inBytes);
    return true;
}

// Baud rate and parity come from Qt; byte size, stop bits and flags come from termios.
// One-and-a-half stop bits cannot be told from one here, so both give 0.
bool SerialLine::getState(DeviceControlBlock& dcb)
{
    if (!fPort.isOpen() || fHungUp)
        return false;
    termios tio{};
    if (::tcgetattr(fPort.handle(), &tio) != 0)
        return false;
    dcb = DeviceControlBlock{};
    dcb.length = sizeof(DeviceControlBlock);
    dcb.BaudRate = static_cast<quint32>(fPort.baudRate());
    switch (tio.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    switch (fPort.parity()) {
    case QSerialPort::OddParity: dcb.Parity = 1; break;
    case QSerialPort::EvenParity: dcb.Parity = 2; break;
    case QSerialPort::MarkParity: dcb.Parity = 3; break;
    case QSerialPort::SpaceParity: dcb.Parity = 4; break;
    default: dcb.Parity = 0; break;
    }
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
    // Binary only when no CR/LF translation is active and input is not canonical.
    if (!(tio.c_iflag & (ICRNL | INLCR | IGNCR)) && !(tio.c_lflag & ICANON))
        dcb.Flags |= DeviceControlBlock::BinaryMode;
    if (tio.c_iflag & INPCK)
        dcb.Flags |= DeviceControlBlock::ParityCheck;
    // Hardware flow is reported as CTS output flow plus RTS handshake (2 in the RTS field).
    if (tio.c_cflag & CRTSCTS)
        dcb.Flags |= DeviceControlBlock::OutxCtsFlow | (2u << DeviceControlBlock::RtsControlShift);
    if (tio.c_iflag & IXON)
        dcb.Flags |= DeviceControlBlock::OutX;
    if (tio.c_iflag & IXOFF)
        dcb.Flags |= DeviceControlBlock::InX;
    dcb.XonChar = static_cast<qint8>(tio.c_cc[VSTART]);
    dcb.XoffChar = static_cast<qint8>(tio.c_cc[VSTOP]);
    dcb.EofChar = static_cast<qint8>(tio.c_cc[VEOF]);
    return true;
}

bool SerialLine::setState(const DeviceControlBlock& dcb)
{
    if (!fPort.isOpen() || fHungUp)
        return false;
    // The rate must fit the qint32 that setBaudRate() takes.
    if (dcb.BaudRate == 0 || dcb.BaudRate > static_cast<quint32>(INT_MAX))
        return false;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return false;
    QSerialPort::Parity parity;
    switch (dcb.Parity) {
    case 0: parity = QSerialPort::NoParity; break;
    case 1: parity = QSerialPort::OddParity; break;
    case 2: parity = QSerialPort::EvenParity; break;
    case 3: parity = QSerialPort::MarkParity; break;
    case 4: parity = QSerialPort::SpaceParity; break;
    default: return false;
    }
    QSerialPort::StopBits stop;
    switch (dcb.StopBits) {
    case 0: stop = QSerialPort::OneStop; break;
    case 1: stop = QSerialPort::OneAndHalfStop; break;
    case 2: stop = QSerialPort::TwoStop; break;
    default: return false;
    }
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    // When hardware and software flags are both set, hardware flow wins.
    if (dcb.Flags & DeviceControlBlock::OutxCtsFlow)
        flow = QSerialPort::HardwareControl;
    else if (dcb.Flags & (DeviceControlBlock::OutX | DeviceControlBlock::InX))
        flow = QSerialPort::SoftwareControl;

    // The setters apply in order, so the ones before a failing setter stay in effect.
    if (!fPort.setBaudRate(static_cast<qint32>(dcb.BaudRate))
        || !fPort.setDataBits(static_cast<QSerialPort::DataBits>(dcb.ByteSize)) || !fPort.setParity(parity)
        || !fPort.setStopBits(stop) || !fPort.setFlowControl(flow)) {
        fPort.clearError();
        return false;
    }
    // The raw line: no echo, no line editing, no translation of CR and LF, no signals.
    const int fd = fPort.handle();
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines, and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // Without software flow, XON and XOFF bytes pass through as data.
    if (flow != QSerialPort::SoftwareControl)
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads return at once with whatever is buffered; read() does the waiting against its own
    // deadline.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;

    // Modem lines as the block asks (off unless "on"). A pseudo-terminal has none to
    // switch: ENOTTY or EINVAL there is no failure.
    auto setLine = [fd](int bit, bool on) {
        int b = bit;
        // TIOCMBIS raises the line and TIOCMBIC lowers it.
        if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &b) == 0)
            return true;
        return errno == ENOTTY || errno == EINVAL;
    };
    // Under hardware flow the driver drives RTS, so it is left alone.
    if (flow != QSerialPort::HardwareControl && !setLine(TIOCM_RTS, dcb.rtsControl() == 1))
        return false;
    if (!setLine(TIOCM_DTR, dcb.dtrControl() == 1))
        return false;
    fPort.clearError();
    return true;
}

bool SerialLine::setTimeouts(const CommTimeouts& timeouts)
{
    if (!fPort.isOpen() || fHungUp)
        return false;
    // Only stored; read() and write() turn these values into deadlines.
    fTimeouts = timeouts;
    return true;
}

bool SerialLine::purge(unsigned purgeFlags)
{
    if (!fPort.isOpen() || fHungUp)
        return false;
    QSerialPort::Directions dirs;
    // Abort and clear mean the same direction here.
    if (purgeFlags & (unsigned(PurgeFlag::TxAbort) | unsigned(PurgeFlag::TxClear)))
        dirs |= QSerialPort::Output;
    if (purgeFlags & (unsigned(PurgeFlag::RxAbort) | unsigned(PurgeFlag::RxClear)))
        dirs |= QSerialPort::Input;
    // No direction asked for is a success with nothing done.
    if (!dirs)
        return true;
    return fPort.clear(dirs);
}

bool SerialLine::write(const quint8* data, int count, int* written)
{
    *written = 0;
    if (!fPort.isOpen() || fHungUp || count < 0)
        return false;
    if (count == 0)
        return true;
    // The deadline in milliseconds is multiplier × count + constant: 50 bytes at 2 ms each plus
    // 100 gives 200. A total of 0 or less falls back to one second.
    const qint64 total = qint64(fTimeouts.WriteTotalTimeoutMultiplier) * count + fTimeouts.WriteTotalTimeoutConstant;
    QDeadlineTimer deadline(total > 0 ? total : 1000);
    const qint64 queued = fPort.write(reinterpret_cast<const char*>(data), count);
    // Output queued only in part counts as failure, and written stays 0.
    if (queued != count) {
        if (fHungUp)
            hangUp();
        return false;
    }
    while (fPort.bytesToWrite() > 0) {
        if (!fPort.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            if (fHungUp || isHangUpError(fPort.error()) || fPort.error() == QSerialPort::WriteError)
                hangUp();
            break;
        }
        if (deadline.hasExpired())
            break;
    }
    // Once a hang-up has closed the port, all bytes count as unsent.
    const qint64 left = fPort.isOpen() ? fPort.bytesToWrite() : count;
    *written = static_cast<int>(count - left);
    if (left > 0 && fPort.isOpen())
        fPort.clear(QSerialPort::Output);  // a timed-out frame must not go out later
    fPort.clearError();
    return left == 0;
}

bool SerialLine::flush()
{
    if (!fPort.isOpen() || fHungUp)
        return false;
    int rc;
    do {
        // A signal can interrupt the drain, so it is retried.
        rc = ::tcdrain(fPort.handle());
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Fewer bytes than asked means the deadline passed (TimedOut) or the device went away (HungUp).
ReadOutcome SerialLine::read(quint8* buffer, int count, int* got)
{
    *got = 0;
    if (!fPort.isOpen() || fHungUp)
        return fHungUp ? ReadOutcome::HungUp : ReadOutcome::NotOpen;
    if (count <= 0)
        return ReadOutcome::Complete;
    // With a total of 0 the deadline has already passed: only bytes already buffered are returned,
    // then TimedOut.
    const qint64 total = qint64(fTimeouts.ReadTotalTimeoutMultiplier) * count + fTimeouts.ReadTotalTimeoutConstant;
    QDeadlineTimer deadline(total);
    // An old error must not read as a hang-up after the wait below.
    fPort.clearError();
    while (*got < count) {
        if (fPort.bytesAvailable() > 0) {
            const qint64 n = fPort.read(reinterpret_cast<char*>(buffer) + *got, count - *got);
            if (n > 0) {
                *got += static_cast<int>(n);
                continue;
            }
        }
        // onError may have set this during fPort.read().
        if (fHungUp) {
            hangUp();
            return ReadOutcome::HungUp;
        }
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return ReadOutcome::TimedOut;
        if (!fPort.waitForReadyRead(static_cast<int>(remaining))) {
            const QSerialPort::SerialPortError e = fPort.error();
            if (fHungUp || isHangUpError(e)) {
                hangUp();
                return ReadOutcome::HungUp;
            }
            fPort.clearError();
            // A wait that fails without a hang-up only ends the read when nothing is buffered and
            // time is up; otherwise the loop tries again.
            if (fPort.bytesAvailable() == 0 && deadline.hasExpired())
                return ReadOutcome::TimedOut;
        }
    }
    return ReadOutcome::Complete;
}

void SerialLine::sleep(int milliseconds)
{
    // Zero or negative values do not sleep.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
