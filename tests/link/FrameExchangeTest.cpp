// SPDX-License-Identifier: GPL-3.0-or-later
// SendReceive and the hex text rules: the order of each attempt, the number of attempts,
// what every outcome leaves in the buffers, and the inputs that are refused.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

// A six-byte read and its eleven-byte answer, which GetFrequency shows as "1407400".
const QString kFreqRead = QStringLiteral("FEFE94E003FD");
const QString kFreqReply = QStringLiteral("FEFEE094030040071400FD");
// A failed attempt of the frequency read: the wait and the whole read time-out.
const qint64 kFreqAttemptMs = 25 + readTimeoutMs(6, 11);
// The same for a six-byte frame awaiting a six-byte FB or FA.
const qint64 kSetAttemptMs = 25 + readTimeoutMs(6, 6);

TEST_F(LinkTest, AnAttemptPurgesWritesFlushesWaitsAndReadsInThatOrder)
{
    // The default wait is 25 ms, and one successful attempt advances the fake clock by only that
    // wait.
    openPort();
    fake->queueReply(QStringLiteral("FEFEE094FBFD"));
    EXPECT_TRUE(port->SendReceive(QStringLiteral("FEFE94E01800FD"), 6));
    EXPECT_EQ(fake->calls(), attemptCalls(QStringLiteral("FEFE94E01800FD"), 6));
    EXPECT_EQ(port->GetRxBufferCount(), 6);
    // RxByte counts from 1, so position 5 of FEFEE094FBFD is the FB.
    EXPECT_EQ(port->RxByte(5), 0xFB);
    EXPECT_EQ(fake->nowMs(), 25);
}

TEST_F(LinkTest, NoReplyAwaitedWritesSevenBytesAndReadsNothing)
{
    openPort();
    fake->queueReply(QStringLiteral("FEFEE094FBFD"));
    ASSERT_TRUE(port->SendReceive(QStringLiteral("FEFE94E01800FD"), 6));
    fake->clearCalls();
    fake->queueReply(QStringLiteral("FEFEE094FAFD"));

    // With a reply length of 0, the seven-byte frame is written and no read follows. The queued FA
    // stays pending, and the receive count keeps the 6 from the exchange before.
    EXPECT_TRUE(port->SendReceive(QStringLiteral("FEFE94E01800FD"), 0));
    EXPECT_EQ(fake->calls(), attemptCalls(QStringLiteral("FEFE94E01800FD"), 0));
    EXPECT_EQ(fake->writesThatSucceeded().last().size(), 2 * 7);
    EXPECT_EQ(fake->pendingReplies(), 1);
    EXPECT_EQ(port->GetRxBufferCount(), 6);  // left as it was
}

TEST_F(LinkTest, ASilentLineGetsThreeAttemptsAndNoMore)
{
    openPort();
    // Four silences are queued but only three attempts use them, which the remaining pending reply
    // confirms.
    fake->queueSilence(4);
    EXPECT_FALSE(port->SendReceive(kFreqRead, 11));
    EXPECT_EQ(fake->calls(), repeated(attemptCalls(kFreqRead, 11, 25, true), 3));
    EXPECT_EQ(fake->pendingReplies(), 1);
    EXPECT_EQ(port->GetRxBufferCount(), 0);
    // Three waits and three full read time-outs, on the line's own clock.
    EXPECT_EQ(fake->nowMs(), 3 * kFreqAttemptMs);
}

TEST_F(LinkTest, TheWaitIsReadWaitTime)
{
    openPort();
    // The new wait appears inside each attempt, as attemptCalls' fourth argument.
    port->setReadWaitTime(40);
    fake->queueReply(kFreqReply);
    EXPECT_TRUE(port->SendReceive(kFreqRead, 11));
    EXPECT_EQ(fake->calls(), attemptCalls(kFreqRead, 11, 40));
}

struct Outcome {
    std::string name;
    std::vector<QString> replies;  // hex, "silent" or "hang-up", one per read
    // The reply length handed to SendReceive: 11 for the frequency read, or 6 to await a set-sized
    // FB or FA.
    int rBytes;
    bool result;
    int count;         // fRxBufferCount afterwards
    int reads;         // attempts that got as far as the read
    QString rxPrefix;  // fRxBuffer from position 1, whatever the count
    qint64 elapsedMs;  // on the line's clock
};

class OutcomeTest : public LinkTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(OutcomeTest, LeavesTheBuffersAsDescribed)
{
    const Outcome& c = GetParam();
    openPort();
    // The markers "silent" and "hang-up" queue line events; any other text is a hex reply.
    for (const QString& r : c.replies) {
        if (r == u"silent")
            fake->queueSilence();
        else if (r == u"hang-up")
            fake->queueHangUp();
        else
            fake->queueReply(r);
    }
    EXPECT_EQ(port->SendReceive(kFreqRead, c.rBytes), c.result);
    EXPECT_EQ(port->GetRxBufferCount(), c.count);
    EXPECT_EQ(fake->calls().filter(QStringLiteral("read ")).size(), c.reads);
    // rxBytes reads as many bytes as rxPrefix has pairs, so after a failure it still checks that
    // the positions were zeroed even when the count is 0.
    EXPECT_EQ(rxBytes(1, static_cast<int>(c.rxPrefix.size() / 2)), c.rxPrefix);
    EXPECT_EQ(fake->nowMs(), c.elapsedMs);
    // Every attempt starts with a purge of both directions.
    const QStringList calls = fake->calls();
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].startsWith(u"write ")) {
            // The look-back needs two earlier calls, so a write among the first two calls fails
            // the test at once.
            ASSERT_GE(i, 2);
            EXPECT_EQ(calls[i - 2], QStringLiteral("purge tx"));
            EXPECT_EQ(calls[i - 1], QStringLiteral("purge rx"));
        }
    }
    if (c.result) {
        // On success, the whole receive text equals the reply cut to the count's bytes.
        EXPECT_EQ(rx(), c.rxPrefix.left(2 * c.count));
    }
}

// The line hands back the frame that was written. Its destination is the transceiver, so
// SendReceive must skip it.
const QString kEcho = kFreqRead;

// Elapsed times follow the attempts. "second attempt" is one failed attempt (25 ms plus the whole
// read time-out) plus the 25 ms wait of the successful one. A refusal ends after one read at 25
// ms. An FB to a read, wrong lead bytes, a wrong address, a missing FD or a data reply to a set
// all use three full attempts. A hang-up stops the clock at the first wait.
INSTANTIATE_TEST_SUITE_P(
    Replies, OutcomeTest,
    ::testing::Values(
        Outcome{"whole reply", {kFreqReply}, 11, true, 11, 2, kFreqReply, 25},
        // An FB answers a set, never a read: the read goes on and times out.
        Outcome{"FB to a read is no answer",
                {QStringLiteral("FEFEE094FBFD")},
                11,
                false,
                0,
                4,
                QStringLiteral("000000000000"),
                3 * kFreqAttemptMs},
        // A refusal is an answer, taken at its FD: no second attempt.
        Outcome{"FA to a read is a refusal",
                {QStringLiteral("FEFEE094FAFD")},
                11,
                false,
                0,
                1,
                QStringLiteral("FEFEE094FAFD"),
                25},
        Outcome{
            "second attempt", {QStringLiteral("silent"), kFreqReply}, 11, true, 11, 3, kFreqReply, kFreqAttemptMs + 25},
        Outcome{"third attempt",
                {QStringLiteral("silent"), QStringLiteral("silent"), kFreqReply},
                11,
                true,
                11,
                4,
                kFreqReply,
                2 * kFreqAttemptMs + 25},
        // Position 4 is the sender: an FB from another device is not the transceiver's.
        Outcome{"another sender's FB",
                {QStringLiteral("FEFEE000FBFD")},
                6,
                false,
                0,
                4,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        // The command's own echo is addressed to the transceiver, not to us.
        Outcome{"echo alone is no answer",
                {kEcho, kEcho, kEcho},
                11,
                false,
                0,
                6,
                QStringLiteral("0000000000"),
                3 * kFreqAttemptMs},
        Outcome{"echo before the reply skipped", {kEcho + kFreqReply}, 11, true, 11, 3, kFreqReply, 25},
        Outcome{"first byte wrong",
                {QStringLiteral("00FEE094FBFD")},
                6,
                false,
                0,
                4,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        Outcome{"second byte wrong",
                {QStringLiteral("FE00E094FBFD"), QStringLiteral("FE00E094FBFD"), QStringLiteral("FE00E094FBFD")},
                6,
                false,
                0,
                6,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        Outcome{"addressed elsewhere",
                {QStringLiteral("FEFE0094FBFD"), QStringLiteral("FEFE0094FBFD"), QStringLiteral("FEFE0094FBFD")},
                6,
                false,
                0,
                6,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        // The FE that should have been FD breaks the frame and starts another.
        Outcome{"no FD at the end",
                {QStringLiteral("FEFEE094FBFE"), QStringLiteral("FEFEE094FBFE"), QStringLiteral("FEFEE094FBFE")},
                6,
                false,
                0,
                6,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        // A set is answered by FB or FA only; a data reply is read to its FD and skipped.
        Outcome{"data reply to a set is no answer",
                {kFreqReply},
                6,
                false,
                0,
                9,
                QStringLiteral("000000000000"),
                3 * kSetAttemptMs},
        Outcome{"three silent", {}, 11, false, 0, 3, QStringLiteral("0000000000000000000000"), 3 * kFreqAttemptMs},
        // The line hangs up while waiting: the later attempts fail at the write.
        Outcome{"hang-up", {QStringLiteral("hang-up")}, 11, false, 0, 1, QStringLiteral("0000"), 25}),
    RowName{});

TEST_F(LinkTest, AHangUpFailsTheRemainingAttemptsAtTheWrite)
{
    openPort();
    // After the hang-up, only the first attempt reaches its read; the other two stop at the write.
    // Later calls fail quietly: "Error" for the frequency and an empty mode, with no read at all.
    fake->queueHangUp();
    EXPECT_FALSE(port->SendReceive(kFreqRead, 11));
    const QStringList failedAttempt{QStringLiteral("purge tx"), QStringLiteral("purge rx"),
                                    QStringLiteral("write ") + kFreqRead};
    EXPECT_EQ(fake->calls(), attemptCalls(kFreqRead, 11, 25, true) + failedAttempt + failedAttempt);
    // Later exchanges fail the same way, as failed exchanges do, without an exception.
    fake->clearCalls();
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("Error"));
    EXPECT_EQ(port->GetCurrentMode(), QString());
    EXPECT_EQ(fake->calls().filter(QStringLiteral("read")).size(), 0);
}

TEST_F(LinkTest, FailedWritesAreFailedAttemptsAndKeepTheCount)
{
    openPort();
    fake->queueReply(QStringLiteral("FEFEE094FBFD"));
    ASSERT_TRUE(port->SendReceive(QStringLiteral("FEFE94E01800FD"), 6));
    fake->clearCalls();
    // failWrites(-1) makes every write here fail: all three attempts stop right after the write.
    fake->failWrites(-1);
    fake->queueReply(kFreqReply);

    EXPECT_FALSE(port->SendReceive(kFreqRead, 11));
    const QStringList failedAttempt{QStringLiteral("purge tx"), QStringLiteral("purge rx"),
                                    QStringLiteral("write ") + kFreqRead};
    EXPECT_EQ(fake->calls(), repeated(failedAttempt, 3));
    EXPECT_EQ(port->GetRxBufferCount(), 6);                    // whatever it was before
    EXPECT_EQ(rxBytes(1, 6), QStringLiteral("000000000000"));  // cleared by the purge
    EXPECT_EQ(fake->pendingReplies(), 1);
}

TEST_F(LinkTest, AFailedWriteIsRetried)
{
    openPort();
    // One failing write costs one attempt, and the second attempt gets the reply.
    fake->failWrites(1);
    fake->queueReply(kFreqReply);
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    const QStringList failedAttempt{QStringLiteral("purge tx"), QStringLiteral("purge rx"),
                                    QStringLiteral("write ") + kFreqRead};
    EXPECT_EQ(fake->calls(), failedAttempt + attemptCalls(kFreqRead, 11));
}

TEST_F(LinkTest, BytesReceivedBeforeTheAttemptAreDiscarded)
{
    openPort();
    // Bytes already on the line are dropped by the rx purge, so the stale FB is not taken as the
    // answer.
    fake->injectInput(QStringLiteral("FEFEE094FBFD"));
    fake->queueReply(kFreqReply);
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
}

TEST_F(LinkTest, NoPortOpenRaisesAndSendsNothing)
{
    EXPECT_EQ(messageOf([&] { port->SendReceive(kFreqRead, 11); }), QStringLiteral("Communication is not open"));
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(LinkTest, NoPortOpenLeavesTheBuffersUntouched)
{
    openPort();
    fake->queueReply(kFreqReply);
    ASSERT_TRUE(port->SendReceive(kFreqRead, 11));
    // A failed open leaves no port open. The open-port check comes before the purge, so the
    // buffers keep the earlier exchange.
    fake->failStep(FakeSerialLine::Step::Open);
    ASSERT_FALSE(port->OpenComFile(QStringLiteral("/dev/gone")));
    fake->clearCalls();

    EXPECT_EQ(messageOf([&] { port->SendReceive(QStringLiteral("FEFE94E004FD"), 8); }),
              QStringLiteral("Communication is not open"));
    EXPECT_EQ(rx(), kFreqReply);
    EXPECT_EQ(port->TxBufferToString(), kFreqRead);
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(LinkTest, BadHexEndsTheExchangeAtOnceWithoutWriting)
{
    openPort();
    // The purge runs first. Then "FEFE9" fails at its third pair, leaving two bytes in the buffer,
    // and nothing is written.
    EXPECT_EQ(messageOf([&] { port->SendReceive(QStringLiteral("FEFE9"), 6); }), QStringLiteral("Number out of range"));
    EXPECT_EQ(port->TxBufferCount(), 2);
    EXPECT_EQ(fake->calls(), (QStringList{QStringLiteral("purge tx"), QStringLiteral("purge rx")}));
}

TEST_F(LinkTest, ClearTxRxBuffersZeroesBothAndKeepsTheCounts)
{
    openPort();
    fake->queueReply(kFreqReply);
    ASSERT_TRUE(port->SendReceive(kFreqRead, 11));
    fake->clearCalls();
    // Clearing purges the line and zeroes both buffers' contents, but the counts stay at 11 and 6.
    port->ClearTxRxBuffers();
    EXPECT_EQ(fake->calls(), (QStringList{QStringLiteral("purge tx"), QStringLiteral("purge rx")}));
    EXPECT_EQ(port->GetRxBufferCount(), 11);
    EXPECT_EQ(port->TxBufferCount(), 6);
    EXPECT_EQ(rx(), QStringLiteral("0000000000000000000000"));
    EXPECT_EQ(port->TxBufferToString(), QStringLiteral("000000000000"));
}

TEST_F(LinkTest, ClearTxRxBuffersIsHarmlessWithNoPortOpen)
{
    // With no port open, clearing raises nothing.
    EXPECT_EQ(messageOf([&] { port->ClearTxRxBuffers(); }), QString());
}

// --- Hex text ---

struct HexCase {
    std::string name;
    QString text;
    int value;  // -1: "Number out of range"
};

class MyHexStrToIntTest : public ::testing::TestWithParam<HexCase> {};

// Only the first two characters are read, high digit first: "aB" is 10 × 16 + 11 = 171.
TEST_P(MyHexStrToIntTest, ReadsTheFirstTwoCharacters)
{
    const HexCase& c = GetParam();
    if (c.value < 0) {
        EXPECT_EQ(messageOf([&] { TQVCIVPort::MyHexStrToInt(c.text); }), QStringLiteral("Number out of range"));
    } else {
        EXPECT_EQ(TQVCIVPort::MyHexStrToInt(c.text), c.value);
    }
}

// "7F9G" gives 127 because the characters after the first two are never checked. A blank, a sign
// or an x is not a digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, MyHexStrToIntTest,
    ::testing::Values(HexCase{"zero", QStringLiteral("00"), 0}, HexCase{"FF", QStringLiteral("FF"), 255},
                      HexCase{"lower case", QStringLiteral("fe"), 254},
                      HexCase{"mixed case", QStringLiteral("aB"), 171},
                      HexCase{"only two characters count", QStringLiteral("7F9G"), 127},
                      HexCase{"one character", QStringLiteral("F"), -1}, HexCase{"empty", QString(), -1},
                      HexCase{"first not hex", QStringLiteral("G0"), -1},
                      HexCase{"second not hex", QStringLiteral("0g"), -1}, HexCase{"blank", QStringLiteral(" 1"), -1},
                      HexCase{"sign", QStringLiteral("-1"), -1}, HexCase{"x", QStringLiteral("0x"), -1},
                      // Letters of other scripts do not become hex digits by case mapping.
                      HexCase{"fullwidth letter", QString::fromUtf16(u"\uFF21\uFF21"), -1}),
    RowName{});

struct TxCase {
    std::string name;
    QString text;
    QString bytes;  // TxBufferToString afterwards
    int count;
    bool raises;  // "Number out of range"
};

class StringToTxBufferTest : public LinkTest, public ::testing::WithParamInterface<TxCase> {};

// Pairs are converted in order until one fails. The bytes before it stay and the count stops
// there, so "FEFEZZFD" leaves FE FE and a count of 2.
TEST_P(StringToTxBufferTest, FillsTheBufferPairByPair)
{
    const TxCase& c = GetParam();
    // messageOf returns an empty string when nothing is raised.
    const QString message = messageOf([&] { port->StringToTxBuffer(c.text); });
    EXPECT_EQ(message, c.raises ? QStringLiteral("Number out of range") : QString());
    EXPECT_EQ(port->TxBufferCount(), c.count);
    EXPECT_EQ(port->TxBufferToString(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StringToTxBufferTest,
    ::testing::Values(
        TxCase{"upper case", QStringLiteral("FEFE94E003FD"), QStringLiteral("FEFE94E003FD"), 6, false},
        TxCase{"lower case gives the same bytes", QStringLiteral("fefe94e003fd"), QStringLiteral("FEFE94E003FD"), 6,
               false},
        TxCase{"empty", QString(), QString(), 0, false},
        TxCase{"odd length keeps the pairs before", QStringLiteral("FEFE9"), QStringLiteral("FEFE"), 2, true},
        TxCase{"bad pair keeps the pairs before", QStringLiteral("FEFEZZFD"), QStringLiteral("FEFE"), 2, true},
        TxCase{"one character", QStringLiteral("F"), QString(), 0, true},
        TxCase{"120 bytes fit", QStringLiteral("FE").repeated(120), QStringLiteral("FE").repeated(120), 120, false}),
    RowName{});

TEST_F(LinkTest, BufferTextOfAnEmptyBufferIsEmpty)
{
    EXPECT_EQ(port->TxBufferToString(), QString());
    EXPECT_EQ(port->RxBufferToString(), QString());
}

// --- Inputs that cannot fit are refused before anything is sent ---

struct Refusal {
    std::string name;
    int frameHexDigits;
    int rBytes;
    QString messageStart;  // "" when accepted
};

class RefusalTest : public LinkTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, RefusesWhatTheBuffersCannotHold)
{
    const Refusal& c = GetParam();
    openPort();
    // FA answers a set and a read alike, so one attempt is all an accepted input costs.
    fake->queueReply(QStringLiteral("FEFEE094FAFD"));
    // An odd digit count adds a lone F, so 241 digits are 120 FE pairs and an F.
    const QString frame =
        QStringLiteral("FE").repeated(c.frameHexDigits / 2) + QStringLiteral("F").repeated(c.frameHexDigits % 2);
    const QString message = messageOf([&] { port->SendReceive(frame, c.rBytes); });
    if (c.messageStart.isEmpty()) {
        EXPECT_EQ(message, QString());
        EXPECT_EQ(fake->writesThatSucceeded().size(), 1);
    } else {
        EXPECT_TRUE(message.startsWith(c.messageStart)) << message.toStdString();
        EXPECT_TRUE(fake->calls().isEmpty());
    }
}

// 240 digits are 120 bytes, the most a frame may hold. 241 digits are refused for length before
// the odd digit is reached. Reply lengths 0 to 120 are accepted, and neither refusal touches the
// line.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusalTest,
    ::testing::Values(Refusal{"frame of 240 digits", 240, 6, QString()},
                      Refusal{"frame of 241 digits", 241, 6, QStringLiteral("Command frame too long")},
                      Refusal{"frame of 242 digits", 242, 6, QStringLiteral("Command frame too long")},
                      Refusal{"reply of 120 bytes", 12, 120, QString()}, Refusal{"no reply", 12, 0, QString()},
                      Refusal{"reply of 121 bytes", 12, 121, QStringLiteral("Reply length out of range")},
                      Refusal{"negative reply length", 12, -1, QStringLiteral("Reply length out of range")}),
    RowName{});

TEST_F(LinkTest, StringToTxBufferRefusesMoreThanTheBufferHolds)
{
    const QString message = messageOf([&] { port->StringToTxBuffer(QStringLiteral("FE").repeated(121)); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Command frame too long"))) << message.toStdString();
    // The length is refused before any pair is stored, so the count stays 0.
    EXPECT_EQ(port->TxBufferCount(), 0);
}

TEST_F(LinkTest, NegativeReadWaitTimeIsRefusedAndKeepsTheOldValue)
{
    port->setReadWaitTime(40);
    const QString message = messageOf([&] { port->setReadWaitTime(-1); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Read wait time out of range"))) << message.toStdString();
    // The refused negative value leaves 40 in place, while 0 is accepted as a wait.
    EXPECT_EQ(port->ReadWaitTime(), 40);
    port->setReadWaitTime(0);
    EXPECT_EQ(port->ReadWaitTime(), 0);
}

}  // namespace
}  // namespace civtest
