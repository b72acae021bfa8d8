// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ISerialLine on a real device (a USB adapter, a built-in UART or a pseudo-terminal).
// Bytes go through QSerialPort: write() hands a frame to Qt and waits until it has left
// Qt's buffer, read() takes what Qt has buffered and waits for more until the deadline.
// The device's settings, modem lines and drain go to the terminal directly through its
// descriptor. The Qt half lives in SerialLine.cpp, the POSIX half in SerialLine_unix.cpp.
#include "platform/serial/ISerialLine.h"

#include <QObject>
#include <QSerialPort>

#include <memory>

class QSocketNotifier;
struct termios;

class SerialLine : public QObject, public ISerialLine {
    Q_OBJECT
public:
    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    bool open(const QString& path) override;
    bool isOpen() const override;
    THandle handle() const override;
    void close() override;

    bool setQueueSizes(int inBytes, int outBytes) override;
    bool getState(DeviceControlBlock& dcb) override;
    bool setState(const DeviceControlBlock& dcb) override;
    bool setTimeouts(const CommTimeouts& timeouts) override;
    bool purge(unsigned purgeFlags) override;

    bool write(const quint8* data, int count, int* written) override;
    bool flush() override;
    ReadOutcome read(quint8* buffer, int count, int* got) override;
    void sleep(int milliseconds) override;
    void setArrivalNotice(std::function<void()> notice) override { fArrivalNotice = std::move(notice); }
    int bytesWaiting() const override;

    OpenFailure lastOpenFailure() const override { return fOpenFailure; }
    QString lastErrorText() const override { return fErrorText; }

    // True once the device went away; cleared by the next open().
    bool hungUp() const { return fHungUp; }

private:
    // Hang-up states. A device that goes away (adapter pulled, pty master closed) is
    // reported once and closed, and no error repeats in a loop:
    // - deviceGone() asks the device itself: poll reports POLLHUP, POLLERR or POLLNVAL,
    //   or tcgetattr fails with EIO, ENXIO, ENODEV or EBADF. A read that found nothing
    //   does neither.
    // - fHungUp is set the moment a hang-up is seen; isOpen() is false from then on and
    //   read() says HungUp. Only the next open() clears it.
    // - noteHangUp() is for inside Qt's own calls (onError, the exception watch), where
    //   the device cannot be closed yet: it sets fHungUp, stops the watch and queues a
    //   close carrying fOpening, the count of openings, so that a close queued for one
    //   opening never closes a later one.
    // - hangUp() is for our own calls: it sets fHungUp and closes at once.
    // - usable() opens every operation: true when open and not hung up; a hang-up noted
    //   but not yet closed is closed there.
    // - checkHangUp() follows a failed call: was it the device going away? If so it
    //   hangs up and says true.
    bool usable();
    bool deviceGone() const;
    bool checkHangUp();
    void onError(QSerialPort::SerialPortError error);
    void onHangUpWatch();
    void noteHangUp();
    void hangUp();

    bool failOpen(OpenFailure failure, const QString& text);
    // The ending of a failed call: keeps the system's words and looks for a hang-up.
    bool fail(const QString& text);

    // The POSIX half (SerialLine_unix.cpp).
    bool checkDevice(const QString& path);
    QString qtPortName(const QString& path) const;
    OpenFailure refusal(const QString& path) const;
    bool lockDevice();
    bool terminalSettings(termios& tio);
    std::function<void()> fArrivalNotice;

    QSerialPort fPort;
    // Fires on POLLERR/POLLHUP only, so a hang-up is seen even when Qt reports none.
    std::unique_ptr<QSocketNotifier> fHangUpWatch;
    CommTimeouts fTimeouts;
    bool fHungUp = false;
    // Tells a close queued for one opening from a later opening of the device.
    quint64 fOpening = 0;
    OpenFailure fOpenFailure = OpenFailure::None;
    QString fErrorText;
};
