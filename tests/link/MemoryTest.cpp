// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels over the scripted line: the exact frames, the blank channel's short
// reply read to its FD, and no record taken that is not the whole of the channel asked.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using rig::ChannelSide;
using rig::TMemoryChannel;
using rig::ToneType;

// The two short replies a set can get, laid out as replyOf lays out frames, to E0 from 94. The
// section header below gives their meaning: FB is taken as done and FA as refused.
const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");

// A split channel with both sides, the select mark and the name all set. A write or read that
// drops or swaps a field changes the frame or the channel compared.
TMemoryChannel repeater(int number = 12)
{
    TMemoryChannel c;
    c.number = number;
    c.blank = false;
    c.split = true;
    c.selectMark = 2;
    // The rx frequency 29,620,000 is written as the ten digits 0029620000. kRecord carries it as
    // the bytes 00 00 62 29 00, with the lowest pair of digits first.
    c.rx = ChannelSide{29'620'000, 0x05, 2, false, ToneType::Tsql, 885, 1230};
    c.tx = ChannelSide{29'520'000, 0x05, 1, true, ToneType::Tone, 670, 2541};
    c.name = QStringLiteral("10M RPT");
    return c;
}

// Its record, spelled out by hand.
const QString kRecord = QStringLiteral("12"
                                       "0000622900"
                                       "050202"
                                       "000885"
                                       "001230"
                                       "0000522900"
                                       "050111"
                                       "000670"
                                       "002541"
                                       "31304D20525054202020");

// The read of channel 12. The channel number goes as the two packed decimal bytes 00 12, with no
// data after it.
const QString kRead12 = QStringLiteral("FEFE94E01A000012FD");

// Builds a 1A 00 reply to E0 from sender. A filled reply for one channel is 6 + 2 + 39 + 1 = 48
// bytes. A blank one, with FF alone as its data, is 10.
QString replyOf(const QString& channel, const QString& data, const QString& sender = QStringLiteral("94"))
{
    return QStringLiteral("FEFEE0") + sender + QStringLiteral("1A00") + channel + data + QStringLiteral("FD");
}

// The calls of one read that gets its answer: no wait ahead, the shortest frame, then up
// to the blank reply's FD, then the rest of a record.
QStringList readCalls(const QString& frame, bool filled)
{
    // The line is purged before each write, and the reads follow the reply lengths. 6 bytes cover
    // FB or FA, 6 + 4 = 10 end a blank reply at its FD, and 10 + 38 = 48 end a filled one.
    QStringList calls{QStringLiteral("purge tx"),
                      QStringLiteral("purge rx"),
                      QStringLiteral("write ") + frame,
                      QStringLiteral("flush"),
                      QStringLiteral("timeouts 0 0 %1 0 1000").arg(readTimeoutMs(9, 48)),
                      QStringLiteral("read 6"),
                      QStringLiteral("read 4")};
    // Only a filled record needs the third read, since a blank reply has already ended at byte 10.
    if (filled)
        calls << QStringLiteral("read 38");
    return calls;
}

// --- Sets: the exact frame, true on FB, false and refused on FA ---

struct SetCase {
    std::string name;
    // The call under test, run on the opened port. Its bool result is what the row checks.
    std::function<bool(TQVCIVPort&)> action;
    QString frame;
};

class MemorySetTest : public LinkTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(MemorySetTest, SendsTheFrameAndTakesFB)
{
    openPort();
    fake->queueReply(FB);
    EXPECT_TRUE(GetParam().action(*port));
    // Exactly one write: the frame is sent once, and FB is taken without a second try.
    EXPECT_EQ(fake->writes(), QStringList{GetParam().frame});
    EXPECT_FALSE(port->LastReplyRefused());
    EXPECT_EQ(port->LastChannelError(), QString());
}

TEST_P(MemorySetTest, RefusedIsFalseAndNotTriedAgain)
{
    openPort();
    fake->queueReply(FA);
    // FB waits behind FA, so a second send would be answered with FB. A single write in the list
    // shows that a refusal is not tried again.
    fake->queueReply(FB);
    EXPECT_FALSE(GetParam().action(*port));
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_EQ(fake->writes(), QStringList{GetParam().frame});
}

// A channel left at its defaults apart from its number. The last set row shows that writing one
// sends FF in place of a record, the same frame as a clear.
TMemoryChannel blank(int number)
{
    TMemoryChannel c;
    c.number = number;
    return c;
}

// Channel numbers go as two packed decimal bytes: 1 is 00 01 and 99 is 00 99. P1 and P2 are passed
// as 100 and 101, so they go as 01 00 and 01 01.
INSTANTIATE_TEST_SUITE_P(
    Frames, MemorySetTest,
    ::testing::Values(
        SetCase{"select channel 1", [](TQVCIVPort& p) { return p.SelectMemoryChannel(1); }, "FEFE94E0080001FD"},
        SetCase{"select channel 99", [](TQVCIVPort& p) { return p.SelectMemoryChannel(99); }, "FEFE94E0080099FD"},
        SetCase{"select P1", [](TQVCIVPort& p) { return p.SelectMemoryChannel(100); }, "FEFE94E0080100FD"},
        SetCase{"select P2", [](TQVCIVPort& p) { return p.SelectMemoryChannel(101); }, "FEFE94E0080101FD"},
        SetCase{"memory mode", [](TQVCIVPort& p) { return p.SelectMemoryMode(); }, "FEFE94E008FD"},
        SetCase{"memory to VFO", [](TQVCIVPort& p) { return p.MemoryToVFO(); }, "FEFE94E00AFD"},
        SetCase{"VFO to memory", [](TQVCIVPort& p) { return p.VFOToMemory(); }, "FEFE94E009FD"},
        SetCase{"clear the selected channel", [](TQVCIVPort& p) { return p.ClearSelectedChannel(); }, "FEFE94E00BFD"},
        SetCase{"clear channel 12", [](TQVCIVPort& p) { return p.ClearMemoryChannel(12); }, "FEFE94E01A000012FFFD"},
        SetCase{"clear P2", [](TQVCIVPort& p) { return p.ClearMemoryChannel(101); }, "FEFE94E01A000101FFFD"},
        SetCase{"write channel 12", [](TQVCIVPort& p) { return p.WriteMemoryChannel(repeater()); },
                "FEFE94E01A000012" + kRecord + "FD"},
        SetCase{"write P1", [](TQVCIVPort& p) { return p.WriteMemoryChannel(repeater(100)); },
                "FEFE94E01A000100" + kRecord + "FD"},
        SetCase{"write a blank channel clears it", [](TQVCIVPort& p) { return p.WriteMemoryChannel(blank(7)); },
                "FEFE94E01A000007FFFD"}),
    RowName{});

// --- Refused before anything is sent ---

struct NotSent {
    std::string name;
    std::function<bool(TQVCIVPort&)> action;
    // The exact LastChannelError text the refused call must leave.
    QString error;
};

class MemoryNotSentTest : public LinkTest, public ::testing::WithParamInterface<NotSent> {};

TEST_P(MemoryNotSentTest, SendsNothing)
{
    openPort();
    // An FB is queued to answer any send, so the empty write list shows the call stopped before
    // sending anything.
    fake->queueReply(FB);
    EXPECT_FALSE(GetParam().action(*port));
    EXPECT_EQ(fake->writes(), QStringList());
    EXPECT_EQ(port->LastChannelError(), GetParam().error);
}

// The repeater with only its rx mode changed, so that a write reaches the mode check with every
// other field valid.
TMemoryChannel withRxMode(quint8 mode)
{
    TMemoryChannel c = repeater();
    c.rx.mode = mode;
    return c;
}

// Each row holds a number or field the frames cannot carry: channels 0 and 102, an rx mode of 06,
// or a name of 11 characters. Writes word the channel range differently from selects, reads and
// clears, so each row pins the text of its own call.
INSTANTIATE_TEST_SUITE_P(
    Refused, MemoryNotSentTest,
    ::testing::Values(NotSent{"select channel 0", [](TQVCIVPort& p) { return p.SelectMemoryChannel(0); },
                              "channel 0: not a channel (1 to 99, P1, P2)"},
                      NotSent{"select channel 102", [](TQVCIVPort& p) { return p.SelectMemoryChannel(102); },
                              "channel 102: not a channel (1 to 99, P1, P2)"},
                      NotSent{"read channel 0", [](TQVCIVPort& p) { return p.ReadMemoryChannel(0).has_value(); },
                              "channel 0: not a channel (1 to 99, P1, P2)"},
                      NotSent{"clear channel 102", [](TQVCIVPort& p) { return p.ClearMemoryChannel(102); },
                              "channel 102: not a channel (1 to 99, P1, P2)"},
                      NotSent{"write mode 06", [](TQVCIVPort& p) { return p.WriteMemoryChannel(withRxMode(0x06)); },
                              "channel 12: rx_mode 06 is not a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R)"},
                      NotSent{"write a name of 11",
                              [](TQVCIVPort& p) {
                                  TMemoryChannel c = repeater();
                                  c.name = QStringLiteral("ABCDEFGHIJK");
                                  return p.WriteMemoryChannel(c);
                              },
                              "channel 12: name 'ABCDEFGHIJK' is longer than 10 characters"},
                      NotSent{"write channel 102", [](TQVCIVPort& p) { return p.WriteMemoryChannel(repeater(102)); },
                              "channel 102: channel 102 is outside 1..101"}),
    RowName{});

// --- Reads ---

TEST_F(LinkTest, ReadMemoryChannelTakesTheWholeRecord)
{
    openPort();
    fake->queueReply(replyOf("0012", kRecord));
    // The 39-byte record is parsed back into a channel that must equal the repeater that kRecord
    // spells out, field by field.
    const auto c = port->ReadMemoryChannel(12);
    ASSERT_TRUE(c) << port->LastChannelError().toStdString();
    EXPECT_EQ(*c, repeater());
    // The calls show the reads stopping at the 48 bytes of the reply.
    EXPECT_EQ(fake->calls(), readCalls(kRead12, true));
    EXPECT_EQ(port->LastChannelError(), QString());
}

TEST_F(LinkTest, ReadMemoryChannelEndsABlankReplyAtItsFD)
{
    openPort();
    // A blank reply is FF alone after the channel bytes. The channel comes back marked blank and
    // still carries its number, 101 here.
    fake->queueReply(replyOf("0101", "FF"));
    const auto c = port->ReadMemoryChannel(101);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->blank);
    EXPECT_EQ(c->number, 101);
    // The call list ends at read 4, the blank reply's FD, with no read for the rest of a record.
    EXPECT_EQ(fake->calls(), readCalls(QStringLiteral("FEFE94E01A000101FD"), false));
}

struct BadRead {
    std::string name;
    QString reply;  // "silent": none
    // How many times the read frame is written: 1 when the reply is taken as the answer, 3 when no
    // answer comes.
    int framesSent;
    bool refused;
    QString error;  // LastChannelError
};

class MemoryBadReadTest : public LinkTest, public ::testing::WithParamInterface<BadRead> {};

TEST_P(MemoryBadReadTest, GivesNoChannel)
{
    const BadRead& c = GetParam();
    openPort();
    // The silent row queues three silences, one for each of the three sends it expects.
    if (c.reply == u"silent")
        fake->queueSilence(3);
    else
        fake->queueReply(c.reply);
    EXPECT_FALSE(port->ReadMemoryChannel(12));
    // QStringList(n, s) is n copies of s, so this checks both the number of tries and each frame
    // sent.
    EXPECT_EQ(fake->writes(), QStringList(c.framesSent, kRead12));
    EXPECT_EQ(port->LastReplyRefused(), c.refused);
    EXPECT_EQ(port->LastChannelError(), c.error);
}

QString recordWith(int offset, const QString& hex)
{
    // Overwrites record bytes starting at offset. Each byte is two hex digits, so byte 6 starts at
    // character 12. In kRecord, byte 6 is the rx mode (05), byte 16 lies in the tx frequency, byte
    // 21 is the tx filter and byte 38 is the last name byte.
    return QString(kRecord).replace(2 * offset, hex.size(), hex);
}

// kRecord.left(76) is 76 hex digits, so 38 bytes, one short of 39. Replacing byte 16 with A0 gives
// the tx frequency 00 A0 52 29 00 that the message quotes. The name byte at offset 38 is its tenth
// character, hence "at 10". A refusal ends the read after one send and sets LastReplyRefused, but
// leaves no message.
INSTANTIATE_TEST_SUITE_P(
    Replies, MemoryBadReadTest,
    ::testing::Values(
        BadRead{"refused", FA, 1, true, ""}, BadRead{"silent", "silent", 3, false, ""},
        // Not an answer to the read: skipped, and the read tried again.
        BadRead{"another channel's record", replyOf("0013", kRecord), 3, false, ""},
        BadRead{"another channel blank", replyOf("0013", "FF"), 3, false, ""},
        BadRead{"from another device", replyOf("0012", kRecord, "88"), 3, false, ""},
        BadRead{"record one byte short", replyOf("0012", kRecord.left(76)), 3, false, ""},
        BadRead{"record one byte long", replyOf("0012", kRecord + "20"), 3, false, ""},
        // An answer, but no record the table allows: taken as an answer, and refused.
        BadRead{"blank byte not FF", replyOf("0012", "00"), 1, false,
                "channel 12: reply refused: record has 1 bytes, not 39 (or FF alone for a blank channel)"},
        BadRead{"mode 06", replyOf("0012", recordWith(6, "06")), 1, false,
                "channel 12: reply refused: rx_mode 06 is not a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R)"},
        BadRead{"hex letter in the frequency", replyOf("0012", recordWith(16, "A0")), 1, false,
                "channel 12: reply refused: tx_hz is not packed decimal (00 A0 52 29 00)"},
        BadRead{"filter 04", replyOf("0012", recordWith(21, "04")), 1, false,
                "channel 12: reply refused: tx_filter 4 is outside 1..3"},
        BadRead{"name with a control byte", replyOf("0012", recordWith(38, "09")), 1, false,
                "channel 12: reply refused: name has a character that is not printable ASCII at 10"}),
    RowName{});

// The message from a refused record lasts only until the next read. A good record leaves
// LastChannelError empty again.
TEST_F(LinkTest, ReadMemoryChannelAfterABadRecordForgetsItsError)
{
    openPort();
    fake->queueReply(replyOf("0012", recordWith(6, "06")));
    fake->queueReply(replyOf("0012", kRecord));
    EXPECT_FALSE(port->ReadMemoryChannel(12));
    EXPECT_FALSE(port->LastChannelError().isEmpty());
    EXPECT_TRUE(port->ReadMemoryChannel(12));
    EXPECT_EQ(port->LastChannelError(), QString());
}

}  // namespace
}  // namespace civtest
