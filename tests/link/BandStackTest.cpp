// SPDX-License-Identifier: GPL-3.0-or-later
// Band stacking registers: read-modify-write keeps what the transceiver stored, and
// nothing is written or set on the strength of a reply that is not the register asked for.
#include "tests/link/ScriptedLinkFixture.h"

namespace civtest {
namespace {

const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");

// Register reply: FE FE E0 94 1A 01, band, register, five frequency bytes, mode, filter,
// seven further bytes, FD.
QString registerReply(const QString& band, const QString& reg, const QString& field, const QString& modeFilter,
                      const QString& further = QStringLiteral("A1B2C3D4E5F607"),
                      const QString& sender = QStringLiteral("94"))
{
    return QStringLiteral("FEFEE0") + sender + QStringLiteral("1A01") + band + reg + field + modeFilter + further +
           QStringLiteral("FD");
}

const QString kRead0501 = QStringLiteral("FEFE94E01A010501FD");

TEST_F(LinkTest, UpdateBandStackKeepsTheSevenFurtherBytes)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                                   QStringLiteral("0302")));
    fake->queueReply(FB);
    EXPECT_TRUE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("14.074.00"),
                                      QStringLiteral("0101")));
    EXPECT_EQ(fake->writes(), (QStringList{kRead0501, QStringLiteral("FEFE94E01A010501") +
                                                          QStringLiteral("0040071400") + QStringLiteral("0101") +
                                                          QStringLiteral("A1B2C3D4E5F607") + QStringLiteral("FD")}));
    EXPECT_EQ(fake->writes().last().size(), 2 * 23);
}

TEST_F(LinkTest, UpdateBandStackRefusedIsFalse)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"),
                                   QStringLiteral("0101")));
    fake->queueReply(FA);
    EXPECT_FALSE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("1407400"),
                                       QStringLiteral("0101")));
    EXPECT_EQ(fake->writes().size(), 2);
}

struct NoWrite {
    std::string name;
    QString mode;
    QString registerReply;  // "" when nothing is to be read
    int framesSent;         // the register read, when it happens
};
void PrintTo(const NoWrite& c, std::ostream* os)
{
    *os << c.name;
}

class UpdateBandStackNoWriteTest : public LinkTest, public ::testing::WithParamInterface<NoWrite> {};

TEST_P(UpdateBandStackNoWriteTest, WritesNothing)
{
    const NoWrite& c = GetParam();
    openPort();
    if (c.registerReply == u"silent")
        fake->queueSilence(3);
    else if (!c.registerReply.isEmpty())
        fake->queueReply(c.registerReply);
    fake->queueReply(FB);
    EXPECT_FALSE(port->UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("1407400"), c.mode));
    EXPECT_EQ(fake->writes().size(), c.framesSent);
    for (const QString& w : fake->writes())
        EXPECT_EQ(w, kRead0501);
}

const QString kGood0501 =
    registerReply(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("0000101400"), QStringLiteral("0101"));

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

const QString kRead0301 = QStringLiteral("FEFE94E01A010301FD");

TEST_F(LinkTest, ChangeBandSetsTheFrequencyThenTheMode)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302")));
    fake->queueReply(FB);
    fake->queueReply(FB);
    EXPECT_TRUE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    EXPECT_EQ(fake->writes(),
              (QStringList{kRead0301, QStringLiteral("FEFE94E0050040070700FD"), QStringLiteral("FEFE94E0060302FD")}));
}

TEST_F(LinkTest, ChangeBandAfterAFailedFrequencySetLeavesTheModeUntouched)
{
    openPort();
    fake->queueReply(registerReply(QStringLiteral("03"), QStringLiteral("01"), QStringLiteral("0040070700"),
                                   QStringLiteral("0302")));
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
    fake->queueReply(FA);
    EXPECT_FALSE(port->ChangeBand(QStringLiteral("03"), QStringLiteral("01")));
    EXPECT_EQ(fake->writes().size(), 3);
}

struct NoSet {
    std::string name;
    QString registerReply;
    int framesSent;
};
void PrintTo(const NoSet& c, std::ostream* os)
{
    *os << c.name;
}

class ChangeBandNoSetTest : public LinkTest, public ::testing::WithParamInterface<NoSet> {};

TEST_P(ChangeBandNoSetTest, SetsNothing)
{
    const NoSet& c = GetParam();
    openPort();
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
