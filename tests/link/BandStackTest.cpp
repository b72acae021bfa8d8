// SPDX-License-Identifier: GPL-3.0-or-later
// Band stacking registers: read-modify-write keeps what the transceiver stored, and
// nothing is written or set on the strength of a reply that is not the register asked for.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

namespace civtest {
namespace {
using civtest::PrintTo;

// The short answers: FB accepts a command and FA refuses it.
const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");

// Register reply: FE FE E0 94 1A 01, band, register, five frequency bytes, mode, filter,
// seven further bytes, FD.
QString registerReply(const QString& band, const QString& reg, const QString& field, const QString& modeFilter,
                      const QString& further = QStringLiteral("A1B2C3D4E5F607"),
                      const QString& sender = QStringLiteral("94"))
{
    // With the defaults the frame is 23 bytes long; sender lets a row pose as another device on
    // the bus.
    return QStringLiteral("FEFEE0") + sender + QStringLiteral("1A01") + band + reg + field + modeFilter + further +
           QStringLiteral("FD");
}

// Asks for band 05, register 01, sent from E0 to 94, the reverse of the replies' addresses.
const QString kRead0501 = QStringLiteral("FEFE94E01A010501FD");
// The data mode read that comes before every register update, and its answers.
const QString kReadData = QStringLiteral("FEFE94E01A06FD");
// After 1A06, the first byte is the data mode and the second is the filter.
const QString kDataOff = QStringLiteral("FEFEE0941A060000FD");
const QString kDataOn = QStringLiteral("FEFEE0941A060101FD");

// The further bytes but for the data mode, which goes into the high half of the first.
TEST_F(LinkTest, UpdateBandStackKeepsTheSevenFurtherBytes)
{
    openPort();
    // Replies are queued in call order: data mode off, then the register, then FB for the write.
    fake->queueReply(kDataOff);
    fake->queueReply(registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                                   QStringLiteral("0302")));
    fake->queueReply(FB);
    EXPECT_TRUE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("14.074.00"),
                                      QStringLiteral("0101")));
    // 14.074.00 becomes 0040071400, the BCD digits of 14'074'000 Hz with the least significant
    // byte first. Because data is off, A1 loses its high half and becomes 01.
    EXPECT_EQ(fake->writes(),
              (QStringList{kReadData, kRead0501,
                           QStringLiteral("FEFE94E01A010501") + QStringLiteral("0040071400") + QStringLiteral("0101") +
                               QStringLiteral("01B2C3D4E5F607") + QStringLiteral("FD")}));
    // The write is as long as the register reply: 23 bytes, or 46 hex characters.
    EXPECT_EQ(fake->writes().last().size(), 2 * 23);
}

TEST_F(LinkTest, UpdateBandStackRefusedIsFalse)
{
    openPort();
    fake->queueReply(kDataOff);
    fake->queueReply(registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                                   QStringLiteral("0101")));
    fake->queueReply(FA);
    EXPECT_FALSE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("1407400"),
                                       QStringLiteral("0101")));
    // The refusal comes only after all three frames, since FA answers the write itself.
    EXPECT_EQ(fake->writes().size(), 3);
}

struct DataStore {
    std::string name;
    QString dataReply;    // "silent": no answer
    QString dataAndTone;  // the register's byte as read
    QString written;      // as written; "" when nothing is
    int framesSent;
};

class UpdateBandStackDataModeTest : public LinkTest, public ::testing::WithParamInterface<DataStore> {};

TEST_P(UpdateBandStackDataModeTest, WritesTheDataModeBesideTheTone)
{
    const DataStore& c = GetParam();
    openPort();
    // The silent row queues silence for three attempts in place of the data mode answer.
    if (c.dataReply == u"silent")
        fake->queueSilence(3);
    else
        fake->queueReply(c.dataReply);
    // The row supplies the register's first further byte; the six after it are fixed so the
    // written tail can be checked whole.
    fake->queueReply(registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                                   QStringLiteral("0101"), c.dataAndTone + QStringLiteral("000885000885")));
    fake->queueReply(FB);
    // The call returns true exactly when the row expects a write.
    EXPECT_EQ(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("14.074.00"),
                                    QStringLiteral("0102")),
              !c.written.isEmpty());
    EXPECT_EQ(fake->writes().size(), c.framesSent);
    // Whatever follows, the data mode read is always the first frame.
    EXPECT_EQ(fake->writes().first(), kReadData);
    if (!c.written.isEmpty()) {
        EXPECT_EQ(fake->writes().last(), QStringLiteral("FEFE94E01A0105010040071400") + QStringLiteral("0102") +
                                             c.written + QStringLiteral("000885000885FD"));
    }
}

// Worked rows: data 01 into 02 gives 12, data 00 into 13 gives 03, and data 03 into 01 gives 31.
// Only the high half changes; the tone in the low half is kept. A silent data read gives false
// after three frames. Data bytes 04 and FA, unlike 00 to 03, end the update after the data read
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateBandStackDataModeTest,
    ::testing::Values(
        DataStore{"data on into a register without it", kDataOn, QStringLiteral("02"), QStringLiteral("12"), 3},
        DataStore{"data off into a register with it", kDataOff, QStringLiteral("13"), QStringLiteral("03"), 3},
        DataStore{"data on kept on", kDataOn, QStringLiteral("10"), QStringLiteral("10"), 3},
        DataStore{"data mode 3", QStringLiteral("FEFEE0941A060302FD"), QStringLiteral("01"), QStringLiteral("31"), 3},
        // Refused: the transceiver has no data mode to tell; the register keeps its own.
        DataStore{"data mode read refused", FA, QStringLiteral("13"), QStringLiteral("13"), 3},
        DataStore{"data mode silent", QStringLiteral("silent"), QStringLiteral("02"), QString(), 3},
        // No data mode at all: nothing is written, the register not even read.
        DataStore{"data mode 04", QStringLiteral("FEFEE0941A060401FD"), QStringLiteral("02"), QString(), 1},
        DataStore{"data mode byte FA", QStringLiteral("FEFEE0941A06FA01FD"), QStringLiteral("02"), QString(), 1}),
    RowName{});

struct NoWrite {
    std::string name;
    QString mode;
    QString registerReply;  // "" when nothing is to be read
    int framesSent;         // register reads, after the data mode read
};

class UpdateBandStackNoWriteTest : public LinkTest, public ::testing::WithParamInterface<NoWrite> {};

TEST_P(UpdateBandStackNoWriteTest, WritesNothing)
{
    const NoWrite& c = GetParam();
    openPort();
    fake->queueReply(kDataOff);
    // A silent row queues silence, an empty string queues nothing, and anything else is queued as
    // the register reply.
    if (c.registerReply == u"silent")
        fake->queueSilence(3);
    else if (!c.registerReply.isEmpty())
        fake->queueReply(c.registerReply);
    // This FB answers a write that must never go out; in the short FB row it meets a repeated read
    // instead.
    fake->queueReply(FB);
    EXPECT_FALSE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("1407400"), c.mode));
    // The data mode read, when the mode passes, then the register reads.
    const QStringList expected =
        c.framesSent == 0 ? QStringList() : QStringList{kReadData} + QStringList(c.framesSent, kRead0501);
    EXPECT_EQ(fake->writes(), expected);
}

// A well-formed register reply, cut and patched below into damaged ones.
const QString kGood0501 =
    registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"), QStringLiteral("0101"));

// The modes accepted in this file are four decimal digits such as 0101. Two digits, a hex letter,
// six digits or a blank are rejected before sending. A reply that does not answer the read is
// skipped, so the read goes out three times. The other-command row swaps the first twelve hex
// characters, FEFEE0941A01, for ones ending in 1A02. The cut-short row keeps 15 bytes plus FD, 16
// of the 23 asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateBandStackNoWriteTest,
    ::testing::Values(
        // A failed mode read gives "": the register must not get its later bytes shifted in.
        NoWrite{"failed mode read", QString(), QString(), 0},
        NoWrite{"mode without filter", QStringLiteral("01"), QString(), 0},
        NoWrite{"mode with hex letter", QStringLiteral("0A01"), QString(), 0},
        NoWrite{"mode too long", QStringLiteral("010101"), QString(), 0},
        NoWrite{"mode with blank", QStringLiteral("01 1"), QString(), 0},
        NoWrite{"register silent", QStringLiteral("0101"), QStringLiteral("silent"), 3},
        // Passes the frame check, but positions 7 to 23 would be zeros.
        NoWrite{"short FA register reply", QStringLiteral("0101"), FA, 1},
        // Not an answer to the read: skipped, so the read is tried again (the FB queued
        // for the write meets the second attempt).
        NoWrite{"short FB register reply", QStringLiteral("0101"), FB, 3},
        NoWrite{"register of another band", QStringLiteral("0101"),
                registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0000070700"),
                              QStringLiteral("0101")),
                3},
        NoWrite{"another register of the band", QStringLiteral("0101"),
                registerReply(QStringLiteral("05"), QStringLiteral("02"), QStringLiteral("0000101400"),
                              QStringLiteral("0101")),
                3},
        NoWrite{"register reply from another device", QStringLiteral("0101"),
                registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                              QStringLiteral("0101"), QStringLiteral("A1B2C3D4E5F607"), QStringLiteral("88")),
                3},
        NoWrite{"reply to another command", QStringLiteral("0101"), QStringLiteral("FEFEE0941A02") + kGood0501.mid(12),
                3},
        // 23 bytes asked, fewer came, ending in FD: no answer to the read.
        NoWrite{"register reply cut short", QStringLiteral("0101"), kGood0501.left(2 * 15) + QStringLiteral("FD"), 3}),
    RowName{});

// Asks for band 03, register 01.
const QString kRead0301 = QStringLiteral("FEFE94E01A010301FD");

// The further bytes' first is A1: a high half that is no data mode the link knows is on.
TEST_F(LinkTest, ChangeBandSetsTheFrequencyThenTheMode)
{
    // The register holds 7'074'000 Hz as 0040070700, mode 0302 and further bytes starting A1; each
    // set after the read gets an FB.
    openPort();
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302")));
    fake->queueReply(FB);
    fake->queueReply(FB);
    fake->queueReply(FB);
    EXPECT_TRUE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    // The order is register read, frequency, mode, then data mode. A1's high half goes out as data
    // 01 with the register's filter 02.
    EXPECT_EQ(fake->writes(), (QStringList{kRead0301, QStringLiteral("FEFE94E0050040070700FD"),
                                           QStringLiteral("FEFE94E0060302FD"), QStringLiteral("FEFE94E01A060102FD")}));
}

struct DataRecall {
    std::string name;
    QString modeFilter;
    QString dataAndTone;
    QString dataFrame;  // "" when none can go out
    bool result;
};

class ChangeBandDataModeTest : public LinkTest, public ::testing::WithParamInterface<DataRecall> {};

TEST_P(ChangeBandDataModeTest, AppliesTheRegistersDataModeAfterItsMode)
{
    const DataRecall& c = GetParam();
    openPort();
    // The row's first further byte gives the data mode; its mode and filter go into the mode set.
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   c.modeFilter, c.dataAndTone + QStringLiteral("000885000885")));
    // One FB each for the frequency, mode and data mode sets.
    for (int i = 0; i < 3; ++i)
        fake->queueReply(FB);
    EXPECT_EQ(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")), c.result);
    // The read, frequency and mode frames always go out; a data mode frame follows only when the
    // row has one.
    QStringList expected{kRead0301, QStringLiteral("FEFE94E0050040070700FD"),
                         QStringLiteral("FEFE94E006") + c.modeFilter + QStringLiteral("FD")};
    if (!c.dataFrame.isEmpty())
        expected << c.dataFrame;
    EXPECT_EQ(fake->writes(), expected);
}

// Worked rows: 12 with filter 02 sends 0102. 02 and 0F both send 0000, data off with filter 00
// whatever the register's filter. 21 with filter 03 sends 0203.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBandDataModeTest,
    ::testing::Values(DataRecall{"data on with the registers filter", QStringLiteral("0102"), QStringLiteral("12"),
                                 QStringLiteral("FEFE94E01A060102FD"), true},
                      DataRecall{"data off", QStringLiteral("0003"), QStringLiteral("02"),
                                 QStringLiteral("FEFE94E01A060000FD"), true},
                      DataRecall{"data off beside a tone", QStringLiteral("0101"), QStringLiteral("0F"),
                                 QStringLiteral("FEFE94E01A060000FD"), true},
                      DataRecall{"data mode 2", QStringLiteral("0103"), QStringLiteral("21"),
                                 QStringLiteral("FEFE94E01A060203FD"), true},
                      // A filter that is none cannot go with the data mode: nothing is sent for it.
                      DataRecall{"data on with filter 00", QStringLiteral("0100"), QStringLiteral("10"), QString(),
                                 false}),
    RowName{});

TEST_F(LinkTest, ChangeBandWithTheDataModeRefusedIsFalse)
{
    openPort();
    // High half 1 means data on, so a fourth frame goes out and the FA answers it.
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302"), QStringLiteral("10000000000000")));
    fake->queueReply(FB);
    fake->queueReply(FB);
    fake->queueReply(FA);
    EXPECT_FALSE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    // The refusal of the last set is still reported after the call returns.
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_EQ(fake->writes().size(), 4);
}

TEST_F(LinkTest, ChangeBandAfterAFailedFrequencySetLeavesTheModeUntouched)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302")));
    // A refused frequency set ends the change: the FB queued for the mode is never used and no
    // mode frame goes out.
    fake->queueReply(FA);
    fake->queueReply(FB);
    EXPECT_FALSE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    EXPECT_EQ(fake->writes(), (QStringList{kRead0301, QStringLiteral("FEFE94E0050040070700FD")}));
}

TEST_F(LinkTest, ChangeBandWithTheModeRefusedIsFalse)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302")));
    fake->queueReply(FB);
    // With the mode refused, three frames go out and no data mode frame follows.
    fake->queueReply(FA);
    EXPECT_FALSE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    EXPECT_EQ(fake->writes().size(), 3);
}

struct NoSet {
    std::string name;
    QString registerReply;
    int framesSent;
};

class ChangeBandNoSetTest : public LinkTest, public ::testing::WithParamInterface<NoSet> {};

TEST_P(ChangeBandNoSetTest, SetsNothing)
{
    const NoSet& c = GetParam();
    openPort();
    // Two FBs wait for sets that must never come; every frame sent must be the register read.
    if (c.registerReply == u"silent")
        fake->queueSilence(3);
    else
        fake->queueReply(c.registerReply);
    fake->queueReply(FB);
    fake->queueReply(FB);
    EXPECT_FALSE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    EXPECT_EQ(fake->writes().size(), c.framesSent);
    for (const QString& w : fake->writes())
        EXPECT_EQ(w, kRead0301);
}

// Replies for another band or register, and silence, do not answer the read, so it goes out three
// times. A refusal, a hex letter in the frequency field or a zero frequency does answer the read,
// so it goes out once. Nothing is set in any row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeBandNoSetTest,
    ::testing::Values(NoSet{"register silent", QStringLiteral("silent"), 3},
                      // Would set a frequency of zero.
                      NoSet{"short FA register reply", FA, 1},
                      NoSet{"register of another band",
                            registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0040071400"),
                                          QStringLiteral("0101")),
                            3},
                      NoSet{"another register",
                            registerReply(QStringLiteral("03"), QStringLiteral("03"), QStringLiteral("0040070700"),
                                          QStringLiteral("0101")),
                            3},
                      NoSet{"hex letter in the frequency",
                            registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("00400A0700"),
                                          QStringLiteral("0101")),
                            1},
                      // The 1 Hz digit is dropped from the text, but the field is still no frequency.
                      NoSet{"hex letter in the 1 Hz digit",
                            registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0A40070700"),
                                          QStringLiteral("0101")),
                            1},
                      NoSet{"zero frequency",
                            registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0000000000"),
                                          QStringLiteral("0101")),
                            1}),
    RowName{});

}  // namespace
}  // namespace civtest
