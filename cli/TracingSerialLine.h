#pragma once
// Passes every call to a real line and writes each frame sent and each reply read,
// as hex with a time stamp, to a text stream.
#include "platform/serial/ISerialLine.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <memory>

class TracingSerialLine : public ISerialLine {
public:
    TracingSerialLine(std::unique_ptr<ISerialLine> inner, QTextStream& trace);

    bool open(const QString& path) override;
    bool isOpen() const override { return fInner->isOpen(); }
    THandle handle() const override { return fInner->handle(); }
    void close() override { fInner->close(); }
    bool setQueueSizes(int inBytes, int outBytes) override { return fInner->setQueueSizes(inBytes, outBytes); }
    bool getState(DeviceControlBlock& dcb) override { return fInner->getState(dcb); }
    bool setState(const DeviceControlBlock& dcb) override { return fInner->setState(dcb); }
    bool setTimeouts(const CommTimeouts& t) override { return fInner->setTimeouts(t); }
    bool purge(unsigned purgeFlags) override { return fInner->purge(purgeFlags); }
    bool write(const quint8* data, int count, int* written) override;
    bool flush() override { return fInner->flush(); }
    ReadOutcome read(quint8* buffer, int count, int* got) override;
    void sleep(int milliseconds) override { fInner->sleep(milliseconds); }
    OpenFailure lastOpenFailure() const override { return fInner->lastOpenFailure(); }
    QString lastErrorText() const override { return fInner->lastErrorText(); }

private:
    void line(const QString& what);

    std::unique_ptr<ISerialLine> fInner;
    QTextStream& fTrace;
    QElapsedTimer fClock;
};
