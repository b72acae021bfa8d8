// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt half of SerialLine: opening and closing, the bytes in and out through
// QSerialPort against one deadline, and the hang-up states.
#include "platform/serial/SerialLine.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

namespace {

// Before any time-outs are set, a read must still end: one second, as the link sets.
constexpr CommTimeouts kDefaultTimeouts{0, 0, 1000, 0, 1000};

}  // namespace

SerialLine::SerialLine(QObject* parent) : QObject(parent), fTimeouts(kDefaultTimeouts)
{
    connect(&fPort, &QSerialPort::errorOccurred, this, &SerialLine::onError);
    connect(&fPort, &QSerialPort::readyRead, this, [this] {
        if (fArrivalNotice)
            fArrivalNotice();
    });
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

bool SerialLine::fail(const QString& text)
{
    fErrorText = text;
    checkHangUp();
    return false;
}

bool SerialLine::open(const QString& path)
{
    close();
    fOpenFailure = OpenFailure::None;
    fErrorText.clear();
    fHungUp = false;
    ++fOpening;
    if (!checkDevice(path))
        return false;
    fPort.setPortName(qtPortName(path));
    fPort.clearError();
    if (!fPort.open(QIODevice::ReadWrite)) {
        OpenFailure failure = OpenFailure::Other;
        switch (fPort.error()) {
        case QSerialPort::DeviceNotFoundError: failure = OpenFailure::NotFound; break;
        case QSerialPort::PermissionError: failure = refusal(path); break;
        case QSerialPort::UnsupportedOperationError: failure = OpenFailure::NotSerial; break;  // no terminal
        default: break;
        }
        const QString text = fPort.errorString();
        fPort.clearError();
        return failOpen(failure, text);
    }
    if (!lockDevice())
        return false;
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

// Called inside Qt's own calls: the device is closed as soon as Qt has returned, and
// until then every operation here treats it as gone.
void SerialLine::noteHangUp()
{
    if (fHungUp)
        return;
    fHungUp = true;
    if (fHangUpWatch)
        fHangUpWatch->setEnabled(false);
    // Its owner may be waiting for nothing in particular: a read now finds the line gone.
    if (fArrivalNotice)
        fArrivalNotice();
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
    bool lastLook = false;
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
        if (remaining <= 0) {
            // What the system has already received is taken, without waiting, before
            // the read gives up: a read with no time at all still finds it.
            if (!lastLook) {
                lastLook = true;
                fPort.waitForReadyRead(0);
                continue;
            }
            return ReadOutcome::TimedOut;
        }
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
