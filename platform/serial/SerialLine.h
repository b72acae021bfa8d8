#pragma once
// ISerialLine on a real device (a USB adapter, a built-in UART or a pseudo-terminal).
#include "platform/serial/ISerialLine.h"

#include <QObject>
#include <QSerialPort>

#include <memory>

class QSocketNotifier;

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

    OpenFailure lastOpenFailure() const override { return fOpenFailure; }
    QString lastErrorText() const override { return fErrorText; }

    // True once the device went away; cleared by the next open().
    bool hungUp() const { return fHungUp; }

private:
    bool usable();
    bool deviceGone() const;
    bool checkHangUp();
    void onError(QSerialPort::SerialPortError error);
    void onHangUpWatch();
    void noteHangUp();
    void hangUp();
    bool failOpen(OpenFailure failure, const QString& text);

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
