// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers the tests share: hex text of bytes and back, the message of a raised
// Exception, a real event loop for a while, and milliseconds on the steady clock.
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace civtest {

// Upper-case hex text of bytes, as the link writes it.
inline QString toHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Bytes of hex text; blanks are skipped, so "FE FE E0 94 FB FD" is fine.
inline QByteArray fromHex(const QString& hex)
{
    QString compact = hex;
    compact.remove(u' ');
    return QByteArray::fromHex(compact.toLatin1());
}

// The message of the Exception `action` raises, or "" when it raises none.
inline QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message;
    }
    return QString();
}

// Lets Qt deliver what is queued and what arrives for `ms` milliseconds.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

using SteadyClock = std::chrono::steady_clock;
inline qint64 msSince(SteadyClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

}  // namespace civtest
