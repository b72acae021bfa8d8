// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TQVCIVPort on a scripted line, and helpers to spell out what the line should see.
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"
#include "tests/support/FakeSerialLine.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

namespace civtest {

// An attempt's read time-out at 9600 bit/s 8N1 (ten bits a byte): one second, and the
// wire time of the frame's echo and of the reply, rounded up to whole milliseconds.
inline int readTimeoutMs(int sentBytes, int replyBytes)
{
    return 1000 + ((sentBytes + replyBytes) * 10 * 1000 + 9599) / 9600;
}

// The calls of one attempt of SendReceive, in order, when the reply comes whole: the
// first read asks for the shortest frame, the second for the rest of the reply. A
// `silent` attempt ends with its first read.
inline QStringList attemptCalls(const QString& frameHex, int rBytes, int waitMs = 25, bool silent = false)
{
    QStringList calls{QStringLiteral("purge tx"), QStringLiteral("purge rx"), QStringLiteral("write ") + frameHex,
                      QStringLiteral("flush")};
    if (rBytes == 0)
        return calls;
    calls << QStringLiteral("sleep %1").arg(waitMs)
          << QStringLiteral("timeouts 0 0 %1 0 1000").arg(readTimeoutMs(int(frameHex.size() / 2), rBytes))
          << QStringLiteral("read 6");
    if (!silent && rBytes > 6)
        calls << QStringLiteral("read %1").arg(rBytes - 6);
    return calls;
}

inline QStringList repeated(const QStringList& calls, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << calls;
    return out;
}

class LinkTest : public ::testing::Test {
protected:
    LinkTest()
    {
        auto line = std::make_unique<FakeSerialLine>();
        fake = line.get();
        port = std::make_unique<TQVCIVPort>(nullptr, std::move(line), std::make_shared<ListPortRegistry>(kPorts));
    }

    // An open port with no calls recorded yet.
    void openPort()
    {
        ASSERT_TRUE(port->OpenComFile(kPorts.first()));
        fake->clearCalls();
    }

    QString rx() const { return port->RxBufferToString(); }
    // Positions from..to of fRxBuffer as hex, whatever the count says.
    QString rxBytes(int from, int to) const
    {
        QString s;
        for (int p = from; p <= to; ++p)
            s += QStringLiteral("%1").arg(port->RxByte(p), 2, 16, QLatin1Char('0')).toUpper();
        return s;
    }

    inline static const QStringList kPorts{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")};
    FakeSerialLine* fake = nullptr;
    std::unique_ptr<TQVCIVPort> port;
};

}  // namespace civtest
