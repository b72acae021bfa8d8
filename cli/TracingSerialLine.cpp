// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TracingSerialLine.h"

#include <QByteArray>
#include <QDateTime>

namespace {
// Writes the bytes as upper-case hex pairs split by spaces, so the bytes 0x0A and 0xFD read "0A
// FD".
QString hex(const quint8* data, int count)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), count).toHex(' ').toUpper());
}
}  // namespace

TracingSerialLine::TracingSerialLine(std::unique_ptr<ISerialLine> inner, QTextStream& trace, QMutex* lock)
    : ForwardingSerialLine(std::move(inner)), fTrace(trace), fLock(lock)
{
    fClock.start();
}

void TracingSerialLine::line(const QString& what)
{
    // With no lock given, the locker holds nothing and the line goes to the stream unguarded.
    const QMutexLocker hold(fLock);
    fTrace << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' ' << what << Qt::endl;
}

bool TracingSerialLine::open(const QString& path)
{
    const bool ok = ForwardingSerialLine::open(path);
    // The error text is taken right after the failed open, while the inner line still holds it.
    line(ok ? QStringLiteral("open %1").arg(path) : QStringLiteral("open %1 failed: %2").arg(path, lastErrorText()));
    return ok;
}

bool TracingSerialLine::write(const quint8* data, int count, int* written)
{
    const bool ok = ForwardingSerialLine::write(data, count, written);
    // Only the `*written` bytes are shown, so a short write logs just what went out before "(write
    // failed)".
    line(QStringLiteral("sent %1%2").arg(hex(data, *written), ok ? QString() : QStringLiteral(" (write failed)")));
    return ok;
}

ReadOutcome TracingSerialLine::read(quint8* buffer, int count, int* got)
{
    const ReadOutcome outcome = ForwardingSerialLine::read(buffer, count, got);
    QString note;
    // Whatever bytes arrived are logged even on a time-out; a complete read gets no note, so 3 of
    // 6 bytes read "(time-out after 3 of 6 bytes)".
    if (outcome == ReadOutcome::TimedOut)
        note = QStringLiteral(" (time-out after %1 of %2 bytes)").arg(*got).arg(count);
    else if (outcome == ReadOutcome::HungUp)
        note = QStringLiteral(" (the port hung up)");
    else if (outcome == ReadOutcome::NotOpen)
        note = QStringLiteral(" (port not open)");
    line(QStringLiteral("read %1%2").arg(hex(buffer, *got), note));
    return outcome;
}
