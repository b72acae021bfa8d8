#pragma once
// Passes every call to a real SerialLine and notes what each returned, so a test can see
// how an exchange went (which read hung up, which writes failed) without timing it.
#include "platform/serial/SerialLine.h"

#include <QStringList>

#include <memory>

namespace civtest {

class RecordingLine : public ISerialLine {
public:
    RecordingLine() : fInner(std::make_unique<SerialLine>()) {}

    SerialLine& inner() { return *fInner; }
    QStringList calls;

    bool open(const QString& path) override { return note(QStringLiteral("open"), fInner->open(path)); }
    bool isOpen() const override { return fInner->isOpen(); }
    THandle handle() const override { return fInner->handle(); }
    void close() override
    {
        calls << QStringLiteral("close");
        fInner->close();
    }
    bool setQueueSizes(int i, int o) override { return note(QStringLiteral("queues"), fInner->setQueueSizes(i, o)); }
    bool getState(DeviceControlBlock& d) override { return note(QStringLiteral("get state"), fInner->getState(d)); }
    bool setState(const DeviceControlBlock& d) override { return note(QStringLiteral("set state"), fInner->setState(d)); }
    bool setTimeouts(const CommTimeouts& t) override { return note(QStringLiteral("timeouts"), fInner->setTimeouts(t)); }
    bool purge(unsigned f) override { return note(QStringLiteral("purge"), fInner->purge(f)); }
    bool write(const quint8* data, int count, int* written) override
    {
        return note(QStringLiteral("write"), fInner->write(data, count, written));
    }
    bool flush() override { return note(QStringLiteral("flush"), fInner->flush()); }
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        const ReadOutcome o = fInner->read(buffer, count, got);
        static const char* const names[] = {"complete", "timed out", "hung up", "not open"};
        calls << QStringLiteral("read %1: %2, %3 bytes").arg(count).arg(QLatin1String(names[int(o)])).arg(*got);
        return o;
    }
    void sleep(int ms) override
    {
        calls << QStringLiteral("sleep");
        fInner->sleep(ms);
    }
    OpenFailure lastOpenFailure() const override { return fInner->lastOpenFailure(); }
    QString lastErrorText() const override { return fInner->lastErrorText(); }

private:
    bool note(const QString& what, bool ok)
    {
        calls << what + (ok ? QStringLiteral(": ok") : QStringLiteral(": failed"));
        return ok;
    }
    std::unique_ptr<SerialLine> fInner;
};

}  // namespace civtest
