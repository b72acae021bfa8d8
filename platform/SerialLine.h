/*
 * Declares SerialLine, the ISerialLine implementation for real devices on a QSerialPort. Failures
 * from open() are kept for lastOpenFailure() and lastErrorText(), and a hang-up leaves the object
 * closed until the next open().
 */
#pragma once
// ISerialLine on a real device (a USB adapter, a built-in UART or a pseudo-terminal).
#include "ISerialLine.h"

#include <QObject>
#include <QSerialPort>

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
    // Connected to QSerialPort::errorOccurred; on a hang-up it queues a close rather than closing
    // inside Qt's call.
    void onError(QSerialPort::SerialPortError error);
    // Marks the line hung up and closes the port, so later calls fail fast.
    void hangUp();

    QSerialPort fPort;
    // Read and write turn these into total deadlines; open() resets them to one second.
    CommTimeouts fTimeouts;
    bool fHungUp = false;
    OpenFailure fOpenFailure = OpenFailure::None;
    // Set by a failed open() and by every error Qt reports.
    QString fErrorText;
};
