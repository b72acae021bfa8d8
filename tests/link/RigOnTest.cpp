// SPDX-License-Identifier: GPL-3.0-or-later
// Rig ON at every bit rate: the FE run the transceiver needs to wake up at that rate, in
// one frame while it fits the buffers and ahead of the frame when it does not.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

namespace civtest {
namespace {
using civtest::PrintTo;

const QString FB = QStringLiteral("FEFEE094FBFD");
const QString kAfterTheRun = QStringLiteral("94E01801FD");

struct Rate {
    std::string name;
    int bitsPerSecond;
    int run;  // FE bytes in all
};

const Rate kRates[] = {
    {"300 takes the run of 4800", 300, 7},
    {"4800", 4800, 7},
    // 13 would do; 16 keeps the frame as it always was.
    {"9600", 9600, 16},
    {"14400 takes the run of 19200", 14400, 25},
    {"19200", 19200, 25},
    {"38400", 38400, 50},
    {"57600", 57600, 75},
    {"115200", 115200, 150},
    {"230400 takes the longest run", 230400, 150},
};

class RigOnRateTest : public LinkTest, public ::testing::WithParamInterface<Rate> {};

TEST_P(RigOnRateTest, SendsTheDocumentedRun)
{
    const Rate& c = GetParam();
    EXPECT_EQ(TQVCIVPort::WakeUpPreambleLength(c.bitsPerSecond), c.run);
    port->setBaudRate(c.bitsPerSecond);
    openPort();
    fake->queueReply(FB);
    EXPECT_TRUE(port->RigON());
    const QStringList writes = fake->writes();
    EXPECT_EQ(writes.join(QString()), QStringLiteral("FE").repeated(c.run) + kAfterTheRun);
    // The frame itself always fits the buffers.
    EXPECT_LE(writes.last().size(), 2 * TQVCIVPort::kBufferSize);
    // One frame while it fits; else the run, then the frame with its own two FE.
    const bool fits = c.run + 5 <= TQVCIVPort::kBufferSize;
    EXPECT_EQ(writes.size(), fits ? 1 : 2);
    // Both parts written before the flush, and the read waits as every set does.
    QStringList expected{QStringLiteral("purge tx"), QStringLiteral("purge rx")};
    for (const QString& w : writes)
        expected << QStringLiteral("write ") + w;
    expected << QStringLiteral("flush");
    EXPECT_EQ(fake->calls().mid(0, expected.size()), expected);
    EXPECT_EQ(fake->calls().at(expected.size()), QStringLiteral("sleep 25"));
    // The read allows for the wire time of the whole run's echo.
    EXPECT_EQ(fake->calls().at(expected.size() + 1),
              QStringLiteral("timeouts 0 0 %1 0 1000").arg(port->ReadTimeoutMs(c.run + 5, 6)));
}

INSTANTIATE_TEST_SUITE_P(Rates, RigOnRateTest, ::testing::ValuesIn(kRates), RowName{});

TEST_F(LinkTest, RigOnAt9600IsTheFrameItAlwaysWas)
{
    openPort();
    fake->queueReply(FB);
    EXPECT_TRUE(port->RigON());
    EXPECT_EQ(fake->calls(), attemptCalls(QStringLiteral("FE").repeated(16) + kAfterTheRun, 6));
}

TEST_F(LinkTest, ALongRunGoesOutAgainWithEveryAttempt)
{
    port->setBaudRate(115200);
    openPort();
    fake->queueSilence(3);
    EXPECT_FALSE(port->RigON());
    const QStringList attempt{QStringLiteral("FE").repeated(148), QStringLiteral("FEFE94E01801FD")};
    EXPECT_EQ(fake->writes(), repeated(attempt, 3));
}

TEST_F(LinkTest, ALongRunsEchoIsReadThrough)
{
    port->setBaudRate(115200);
    openPort();
    // A one-wire line gives the whole run back before the reply.
    fake->queueReply(QStringLiteral("FE").repeated(150) + kAfterTheRun + FB);
    EXPECT_TRUE(port->RigON());
    EXPECT_EQ(fake->writes().size(), 2);
}

TEST_F(LinkTest, ALongRunThatDoesNotGoOutWholeIsTriedAgain)
{
    port->setBaudRate(115200);
    openPort();
    fake->failWrites(1);
    fake->queueReply(FB);
    EXPECT_TRUE(port->RigON());
    // The first attempt stopped at its run; the second sent run and frame.
    EXPECT_EQ(fake->writes(), (QStringList{QStringLiteral("FE").repeated(148), QStringLiteral("FE").repeated(148),
                                           QStringLiteral("FEFE94E01801FD")}));
}

}  // namespace
}  // namespace civtest
