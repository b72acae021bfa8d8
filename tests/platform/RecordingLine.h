// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passes every call to a real SerialLine and notes what each returned, so a test can see
// how an exchange went (which read hung up, which writes failed) without timing it.
#include "platform/serial/ForwardingSerialLine.h"
#include "platform/serial/SerialLine.h"

#include <QStringList>

#include <memory>

namespace civtest {

// Each override calls the forwarding base first, then appends one line to calls and returns the
// base's result unchanged. A success is noted as "open: ok" and a failure as "open: failed".
class RecordingLine : public ForwardingSerialLine {
public:
    // Builds its own real line and hands it to the private constructor.
    RecordingLine() : RecordingLine(std::make_unique<SerialLine>()) {}

    SerialLine& inner() { return *fInner; }
    QStringList calls;

    bool open(const QString& path) override { return note(QStringLiteral("open"), ForwardingSerialLine::open(path)); }
    void close() override
    {
        calls << QStringLiteral("close");
        ForwardingSerialLine::close();
    }
    bool setQueueSizes(int i, int o) override
    {
        return note(QStringLiteral("queues"), ForwardingSerialLine::setQueueSizes(i, o));
    }
    bool getState(DeviceControlBlock& d) override
    {
        return note(QStringLiteral("get state"), ForwardingSerialLine::getState(d));
    }
    bool setState(const DeviceControlBlock& d) override
    {
        return note(QStringLiteral("set state"), ForwardingSerialLine::setState(d));
    }
    bool setTimeouts(const CommTimeouts& t) override
    {
        return note(QStringLiteral("timeouts"), ForwardingSerialLine::setTimeouts(t));
    }
    // Only the outcome is noted, not the purge flags or the bytes written.
    bool purge(unsigned f) override { return note(QStringLiteral("purge"), ForwardingSerialLine::purge(f)); }
    bool write(const quint8* data, int count, int* written) override
    {
        return note(QStringLiteral("write"), ForwardingSerialLine::write(data, count, written));
    }
    bool flush() override { return note(QStringLiteral("flush"), ForwardingSerialLine::flush()); }
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        const ReadOutcome o = ForwardingSerialLine::read(buffer, count, got);
        // The array is indexed by the outcome's value, so its order must follow ReadOutcome's. A
        // timed-out read of six is noted as "read 6: timed out, N bytes". *got is read here, so
        // got must not be null.
        static const char* const names[] = {"complete", "timed out", "hung up", "not open"};
        calls << QStringLiteral("read %1: %2, %3 bytes").arg(count).arg(QLatin1String(names[int(o)])).arg(*got);
        return o;
    }
    void sleep(int ms) override
    {
        // Notes the call without its length.
        calls << QStringLiteral("sleep");
        ForwardingSerialLine::sleep(ms);
    }

private:
    // The line is moved into the base first, so the pointer is taken back through target(). The
    // cast holds because that target is the SerialLine made by the public constructor.
    explicit RecordingLine(std::unique_ptr<SerialLine> line)
        : ForwardingSerialLine(std::move(line)), fInner(static_cast<SerialLine*>(&target()))
    {
    }
    bool note(const QString& what, bool ok)
    {
        calls << what + (ok ? QStringLiteral(": ok") : QStringLiteral(": failed"));
        return ok;
    }
    SerialLine* fInner;
};

}  // namespace civtest
