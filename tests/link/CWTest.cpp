// SPDX-License-Identifier: GPL-3.0-or-later
// CW: which texts the keyer takes, how a long text is cut into frames and what a frame
// not accepted does to the rest, and the keyer speed's scale.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

namespace civtest {
namespace {
using civtest::PrintTo;

const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");

struct Text {
    std::string name;
    QString text;
    bool isCW;
};

class IsCWTextTest : public ::testing::TestWithParam<Text> {};

TEST_P(IsCWTextTest, TakesLettersDigitsAndTheUsualSigns)
{
    EXPECT_EQ(TQVCIVPort::IsCWText(GetParam().text), GetParam().isCW);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IsCWTextTest,
    ::testing::Values(Text{"upper case", QStringLiteral("CQ DE DL1ABC"), true},
                      Text{"lower case", QStringLiteral("cq de dl1abc"), true},
                      Text{"every letter and digit",
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), true},
                      Text{"every sign", QStringLiteral(" /?.,-=+'():\"@"), true},
                      Text{"a blank alone", QStringLiteral(" "), true}, Text{"empty", QString(), false},
                      Text{"exclamation mark", QStringLiteral("QRV!"), false},
                      Text{"hash", QStringLiteral("#1"), false}, Text{"asterisk", QStringLiteral("5*9"), false},
                      Text{"underscore", QStringLiteral("A_B"), false}, Text{"caret", QStringLiteral("^"), false},
                      Text{"tab", QStringLiteral("CQ\tCQ"), false}, Text{"new line", QStringLiteral("CQ\n"), false},
                      Text{"letter with umlaut", QString::fromUtf8("M\xC3\x9CNCHEN"), false},
                      Text{"byte FF", QString(QChar(0xFF)), false}, Text{"byte FD", QString(QChar(0xFD)), false},
                      Text{"other script", QString::fromUtf8("\xD0\x90"), false}),
    RowName{});

// 61 characters: frames of 30, 30 and 1.
const QString kText61 = QStringLiteral("CQ CQ CQ DE DL1ABC DL1ABC DL1ABC PSE KN = TNX FER CALL 73 ES.");

TEST_F(LinkTest, ACWFrameNotAcceptedStopsTheRest)
{
    ASSERT_EQ(kText61.size(), 61);
    openPort();
    fake->queueReply(FB);
    fake->queueReply(FA);
    fake->queueReply(FB);
    EXPECT_FALSE(port->SendCW(kText61));
    EXPECT_TRUE(port->LastReplyRefused());
    ASSERT_EQ(fake->writes().size(), 2);
    EXPECT_EQ(fake->writes().at(1), QStringLiteral("FEFE94E017") +
                                        QString::fromLatin1(kText61.mid(30, 30).toLatin1().toHex().toUpper()) +
                                        QStringLiteral("FD"));
    EXPECT_EQ(fake->pendingReplies(), 1);
}

// Sent again, a frame's text would go out twice: a silent transceiver gets it once.
TEST_F(LinkTest, ASilentTransceiverGetsTheFirstCWFrameOnceAndNoMore)
{
    openPort();
    fake->queueSilence(3);
    EXPECT_FALSE(port->SendCW(kText61));
    EXPECT_FALSE(port->LastReplyRefused());
    const QString first =
        QStringLiteral("FEFE94E017") + QString::fromLatin1(kText61.left(30).toLatin1().toHex().toUpper()) + "FD";
    EXPECT_EQ(fake->writes(), QStringList{first});
    // It may be sending all the same.
    EXPECT_TRUE(port->TransmitMayBeOn());
}

// A release stops the keyer before it releases the transmitter; once stopped, no stop is
// owed any more.
TEST_F(LinkTest, AReleaseAfterCWStopsTheKeyerFirst)
{
    openPort();
    fake->queueReply(FB);
    ASSERT_TRUE(port->SendCW(QStringLiteral("CQ")));
    EXPECT_TRUE(port->CWMayBeOn());
    auto sent = fake->writes().size();
    fake->queueReply(FB);
    fake->queueReply(FB);
    EXPECT_TRUE(port->ReleaseTransmit());
    EXPECT_EQ(fake->writes().mid(sent),
              (QStringList{QStringLiteral("FEFE94E017FFFD"), QStringLiteral("FEFE94E01C0000FD")}));
    EXPECT_FALSE(port->TransmitMayBeOn());
    sent = fake->writes().size();
    fake->queueReply(FB);
    EXPECT_TRUE(port->ReleaseTransmit());
    EXPECT_EQ(fake->writes().mid(sent), QStringList{QStringLiteral("FEFE94E01C0000FD")});
}

// Every speed set reads back as itself, and the levels spread over 0..255 in order.
TEST_F(LinkTest, KeyerSpeedsReadBackAsSet)
{
    openPort();
    int previous = -1;
    for (int wpm = TQVCIVPort::kMinKeyerWpm; wpm <= TQVCIVPort::kMaxKeyerWpm; ++wpm) {
        fake->clearCalls();
        fake->queueReply(FB);
        ASSERT_TRUE(port->SetKeyerSpeed(wpm)) << wpm;
        const QString sent = fake->writes().last();
        const QString level = sent.mid(12, 4);  // after FEFE94E0 140C
        ASSERT_TRUE(rtl::IsDecimal(level)) << sent.toStdString();
        EXPECT_GT(level.toInt(), previous) << wpm;
        previous = level.toInt();
        fake->queueReply(QStringLiteral("FEFEE094140C") + level + QStringLiteral("FD"));
        EXPECT_EQ(port->GetKeyerSpeed(), wpm) << level.toStdString();
    }
    EXPECT_EQ(previous, 255);
}

}  // namespace
}  // namespace civtest
