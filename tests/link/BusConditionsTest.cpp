// SPDX-License-Identifier: GPL-3.0-or-later
// Every command on a shared bus: what else the line carries around its reply (echo,
// noise, broadcasts, late and foreign frames, collisions) changes neither the result
// nor, unless the reply itself is lost, the number of attempts.
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <tuple>
#include <utility>
#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using Action = std::function<QString(TQVCIVPort&)>;

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

struct Command {
    std::string name;
    Action action;
    QString request;  // the frame it sends
    QString reply;    // the transceiver's answer
    QString result;   // what the command makes of it
    QString failed;   // its failure value
    QString stale;    // a late answer to an earlier command, which this one must not take
    // Sent once, its effect adding up (a swap, CW text): a broken or late reply is an
    // unclear outcome, never a second frame.
    bool once = false;
};

const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");
const QString kFreqReply = QStringLiteral("FEFEE094030040071400FD");
const QString kBroadcastFreq = QStringLiteral("FEFE0094000050071400FD");
const QString kBroadcastMode = QStringLiteral("FEFE0094010302FD");

const std::vector<Command> kCommands = {
    {"GetFrequency", [](TQVCIVPort& p) { return p.GetFrequency(); }, QStringLiteral("FEFE94E003FD"), kFreqReply,
     QStringLiteral("1407400"), QStringLiteral("Error"), FB},
    {"GetFrequency_144MHz", [](TQVCIVPort& p) { return p.GetFrequency(); }, QStringLiteral("FEFE94E003FD"),
     QStringLiteral("FEFEE094030040174401FD"), QStringLiteral("14417400"), QStringLiteral("Error"), FB},
    {"GetCurrentMode", [](TQVCIVPort& p) { return p.GetCurrentMode(); }, QStringLiteral("FEFE94E004FD"),
     QStringLiteral("FEFEE094040302FD"), QStringLiteral("0302"), QString(), FB},
    {"GetPowerSetting", [](TQVCIVPort& p) { return p.GetPowerSetting(); }, QStringLiteral("FEFE94E0140AFD"),
     QStringLiteral("FEFEE094140A0128FD"), QStringLiteral("0128"), QString(), FB},
    {"ReadSMeter", [](TQVCIVPort& p) { return QString::number(p.ReadSMeter()); }, QStringLiteral("FEFE94E01502FD"),
     QStringLiteral("FEFEE09415020120FD"), QStringLiteral("120"), QStringLiteral("0"), FB},
    {"SetFrequency", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("14.074.00"))); },
     QStringLiteral("FEFE94E0050040071400FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"SetFrequency_1296MHz", [](TQVCIVPort& p) { return yesNo(p.SetFrequency(QStringLiteral("1296.000.00"))); },
     QStringLiteral("FEFE94E0050000009612FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"SetCurrentMode", [](TQVCIVPort& p) { return yesNo(p.SetCurrentMode(QStringLiteral("0302"))); },
     QStringLiteral("FEFE94E0060302FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"RigOFF", [](TQVCIVPort& p) { return yesNo(p.RigOFF()); }, QStringLiteral("FEFE94E01800FD"), FB,
     QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    // The commands of the whole transceiver: reads that end at their FD without the wait.
    {"GetFrequencyHz", [](TQVCIVPort& p) { return QString::number(p.GetFrequencyHz()); },
     QStringLiteral("FEFE94E003FD"), QStringLiteral("FEFEE094035840071400FD"), QStringLiteral("14074058"),
     QStringLiteral("-1"), FB},
    {"SetFrequencyHz", [](TQVCIVPort& p) { return yesNo(p.SetFrequencyHz(14074058)); },
     QStringLiteral("FEFE94E0055840071400FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"ReadSMeterLevel", [](TQVCIVPort& p) { return QString::number(p.ReadSMeterLevel()); },
     QStringLiteral("FEFE94E01502FD"), QStringLiteral("FEFEE09415020241FD"), QStringLiteral("241"),
     QStringLiteral("-1"), FB},
    {"ReadPoMeter", [](TQVCIVPort& p) { return QString::number(p.ReadPoMeter()); }, QStringLiteral("FEFE94E01511FD"),
     QStringLiteral("FEFEE09415110143FD"), QStringLiteral("143"), QStringLiteral("-1"),
     QStringLiteral("FEFEE09415020120FD")},
    {"ReadSWRMeter", [](TQVCIVPort& p) { return QString::number(p.ReadSWRMeter()); }, QStringLiteral("FEFE94E01512FD"),
     QStringLiteral("FEFEE09415120048FD"), QStringLiteral("48"), QStringLiteral("-1"),
     QStringLiteral("FEFEE09415110143FD")},
    {"ReadALCMeter", [](TQVCIVPort& p) { return QString::number(p.ReadALCMeter()); }, QStringLiteral("FEFE94E01513FD"),
     QStringLiteral("FEFEE09415130000FD"), QStringLiteral("0"), QStringLiteral("-1"),
     QStringLiteral("FEFEE09415120048FD")},
    {"ReadTransmit", [](TQVCIVPort& p) { return p.ReadTransmit(); }, QStringLiteral("FEFE94E01C00FD"),
     QStringLiteral("FEFEE0941C0001FD"), QStringLiteral("01"), QString(), QStringLiteral("FEFEE0941C0100FD")},
    {"GetSplit", [](TQVCIVPort& p) { return QString::number(p.GetSplit()); }, QStringLiteral("FEFE94E00FFD"),
     QStringLiteral("FEFEE0940F01FD"), QStringLiteral("1"), QStringLiteral("-1"), FB},
    {"SetSplit", [](TQVCIVPort& p) { return yesNo(p.SetSplit(true)); }, QStringLiteral("FEFE94E00F01FD"), FB,
     QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("FEFEE0940F00FD")},
    {"SwapVFO", [](TQVCIVPort& p) { return yesNo(p.SwapVFO()); }, QStringLiteral("FEFE94E007B0FD"), FB,
     QStringLiteral("true"), QStringLiteral("false"), kFreqReply, true},
    {"GetVFOFrequencyHz", [](TQVCIVPort& p) { return QString::number(p.GetVFOFrequencyHz(true)); },
     QStringLiteral("FEFE94E02501FD"), QStringLiteral("FEFEE09425010150070700FD"), QStringLiteral("7075001"),
     QStringLiteral("-1"), QStringLiteral("FEFEE09425005840071400FD")},
    {"SetVFOFrequencyHz", [](TQVCIVPort& p) { return yesNo(p.SetVFOFrequencyHz(true, 7075001)); },
     QStringLiteral("FEFE94E025010150070700FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"GetVFOMode", [](TQVCIVPort& p) { return p.GetVFOMode(false); }, QStringLiteral("FEFE94E02600FD"),
     QStringLiteral("FEFEE0942600010102FD"), QStringLiteral("010102"), QString(),
     QStringLiteral("FEFEE0942601030001FD")},
    {"SetVFOMode", [](TQVCIVPort& p) { return yesNo(p.SetVFOMode(true, QStringLiteral("030001"))); },
     QStringLiteral("FEFE94E02601030001FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"SendCW", [](TQVCIVPort& p) { return yesNo(p.SendCW(QStringLiteral("cq de"))); },
     QStringLiteral("FEFE94E0174351204445FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply, true},
    {"StopCW", [](TQVCIVPort& p) { return yesNo(p.StopCW()); }, QStringLiteral("FEFE94E017FFFD"), FB,
     QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"GetKeyerSpeed", [](TQVCIVPort& p) { return QString::number(p.GetKeyerSpeed()); },
     QStringLiteral("FEFE94E0140CFD"), QStringLiteral("FEFEE094140C0128FD"), QStringLiteral("27"), QStringLiteral("-1"),
     QStringLiteral("FEFEE094140A0128FD")},
    {"SetKeyerSpeed", [](TQVCIVPort& p) { return yesNo(p.SetKeyerSpeed(27)); }, QStringLiteral("FEFE94E0140C0128FD"),
     FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    // The controls, built from the capabilities table.
    {"ReadControl", [](TQVCIVPort& p) { return QString::number(p.ReadControl(rig::TControl::AfGain)); },
     QStringLiteral("FEFE94E01401FD"), QStringLiteral("FEFEE09414010128FD"), QStringLiteral("128"),
     QStringLiteral("-1"), QStringLiteral("FEFEE09414020128FD")},
    {"SetControl", [](TQVCIVPort& p) { return yesNo(p.SetControl(rig::TControl::Agc, 3)); },
     QStringLiteral("FEFE94E0161203FD"), FB, QStringLiteral("true"), QStringLiteral("false"), kFreqReply},
    {"GetRitOffsetHz", [](TQVCIVPort& p) { return QString::number(p.GetRitOffsetHz().value_or(-99999)); },
     QStringLiteral("FEFE94E02100FD"), QStringLiteral("FEFEE0942100341201FD"), QStringLiteral("-1234"),
     QStringLiteral("-99999"), QStringLiteral("FEFEE09421010001FD")},
};

// What the line carries in each attempt, built from the command; and how it ends.
struct Condition {
    std::string name;
    std::function<std::vector<QString>(const Command&)> attempts;
    bool answered;         // the command gets its reply (else its failure value)
    int writes;            // attempts made
    bool unclear;          // LastReplyUnclear: no answer, but one may have been lost
    bool refused = false;  // LastReplyRefused: the transceiver said FA
};

// The reply with its sender changed, as another device on the bus would send it.
QString fromDevice(const QString& reply, const QString& sender)
{
    return reply.left(6) + sender + reply.mid(8);
}

const std::vector<Condition> kConditions = {
    {"clean", [](const Command& c) { return std::vector<QString>{c.reply}; }, true, 1, false},
    {"echo", [](const Command& c) { return std::vector<QString>{c.request + c.reply}; }, true, 1, false},
    {"noise", [](const Command& c) { return std::vector<QString>{QStringLiteral("00FE17A5") + c.reply}; }, true, 1,
     false},
    {"broadcast_before",
     [](const Command& c) { return std::vector<QString>{kBroadcastFreq + kBroadcastMode + c.reply}; }, true, 1, false},
    {"broadcast_between", [](const Command& c) { return std::vector<QString>{c.request + kBroadcastFreq + c.reply}; },
     true, 1, false},
    {"broadcast_after", [](const Command& c) { return std::vector<QString>{c.reply + kBroadcastFreq}; }, true, 1,
     false},
    {"stale_answer", [](const Command& c) { return std::vector<QString>{c.stale + c.reply}; }, true, 1, false},
    {"foreign_sender_first",
     [](const Command& c) { return std::vector<QString>{fromDevice(c.reply, QStringLiteral("98")) + c.reply}; }, true,
     1, false},
    {"foreign_sender_only",
     [](const Command& c) {
         const QString foreign = fromDevice(c.reply, QStringLiteral("98"));
         return std::vector<QString>{foreign, foreign, foreign};
     },
     false, 3, false},
    {"other_controller",
     [](const Command& c) {
         return std::vector<QString>{c.reply.left(4) + QStringLiteral("E1") + c.reply.mid(6) + c.reply};
     },
     true, 1, false},
    // Jam bytes break the reply; the next attempt gets it whole.
    {"collision",
     [](const Command& c) {
         return std::vector<QString>{c.reply.left(10) + QStringLiteral("FEFEFE"), c.reply};
     },
     true, 2, false},
    {"refused", [](const Command&) { return std::vector<QString>{FA}; }, false, 1, false, true},
    {"short_reply", [](const Command& c) { return std::vector<QString>(3, c.reply.left(8) + QStringLiteral("FD")); },
     false, 3, false},
    {"silent", [](const Command&) { return std::vector<QString>{}; }, false, 3, false},
    // The reply broken off every time, or once before silence: the transceiver may have
    // heard the command all the same.
    {"collision_every_attempt",
     [](const Command& c) { return std::vector<QString>(3, c.reply.left(10) + QStringLiteral("FEFEFE")); }, false, 3,
     true},
    {"collision_then_silence",
     [](const Command& c) { return std::vector<QString>{c.reply.left(10) + QStringLiteral("FEFEFE")}; }, false, 3,
     true},
    // Still coming in when the time ran out: a late reply.
    {"cut_off_by_the_time_out", [](const Command& c) { return std::vector<QString>(3, c.reply.left(10)); }, false, 3,
     true},
    // A refusal is an answer, whatever came before it.
    {"collision_then_refused",
     [](const Command& c) {
         return std::vector<QString>{c.reply.left(10) + QStringLiteral("FEFEFE"), FA};
     },
     false, 2, false, true},
};

class BusConditionTest : public LinkTest, public ::testing::WithParamInterface<std::tuple<Command, Condition>> {};

TEST_P(BusConditionTest, ResultAndAttempts)
{
    const auto& [command, condition] = GetParam();
    openPort();
    for (const QString& line : condition.attempts(command))
        fake->queueReply(line);
    // A command sent once ends with its first attempt: answered or refused only by it.
    const bool firstOnly = condition.writes == 1;
    const bool answered = command.once ? condition.answered && firstOnly : condition.answered;
    EXPECT_EQ(command.action(*port), answered ? command.result : command.failed);
    EXPECT_EQ(fake->writes(), QStringList(command.once ? 1 : condition.writes, command.request));
    // Sent once, any reply missing may still be on its way: the outcome is unclear.
    const bool refusedFirst = condition.refused && firstOnly;
    EXPECT_EQ(port->LastReplyUnclear(), command.once ? !answered && !refusedFirst : condition.unclear);
    EXPECT_EQ(port->LastReplyRefused(), command.once ? refusedFirst : condition.refused);
}

INSTANTIATE_TEST_SUITE_P(Bus, BusConditionTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kConditions)),
                         [](const auto& row) {
                             return std::get<0>(row.param).name + "_" + std::get<1>(row.param).name;
                         });

// Each exchange starts clear: a lost reply is not held against the next command.
TEST_F(LinkTest, AnUnclearExchangeLeavesTheNextOneClear)
{
    openPort();
    fake->queueReply(QStringLiteral("FEFEE094FBFEFE"));
    ASSERT_FALSE(port->RigOFF());
    ASSERT_TRUE(port->LastReplyUnclear());
    fake->queueReply(FB);
    EXPECT_TRUE(port->RigOFF());
    EXPECT_FALSE(port->LastReplyUnclear());
    fake->queueSilence(3);
    EXPECT_FALSE(port->RigOFF());
    EXPECT_FALSE(port->LastReplyUnclear());
}

TEST_F(LinkTest, BroadcastsSkippedAreReportedWithTheirTexts)
{
    openPort();
    std::vector<std::pair<int, QString>> seen;
    port->setBroadcastObserver([&seen](quint8 command, const QString& text) { seen.emplace_back(command, text); });
    // A broadcast to another address, or from another device, is not the transceiver's news.
    fake->queueReply(kBroadcastFreq + QStringLiteral("FEFE0098000000001400FD") + QStringLiteral("FEFE0194010101FD") +
                     kBroadcastMode + QStringLiteral("FEFE0094000010124401FD") + kFreqReply);
    EXPECT_EQ(port->GetFrequency(), QStringLiteral("1407400"));
    const std::vector<std::pair<int, QString>> expected{
        {0x00, QStringLiteral("1407500")}, {0x01, QStringLiteral("0302")}, {0x00, QStringLiteral("14412100")}};
    EXPECT_EQ(seen, expected);
}

TEST_F(LinkTest, TheReadEndsAtTheRepliesFd)
{
    openPort();
    // Whatever follows the reply stays on the line for the next attempt's purge.
    fake->queueReply(FA + kBroadcastFreq);
    EXPECT_FALSE(port->SendReceive(QStringLiteral("FEFE94E003FD"), 11));
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_EQ(fake->calls().filter(QStringLiteral("read ")), QStringList{QStringLiteral("read 6")});
    EXPECT_EQ(fake->nowMs(), 25);
}

struct Wait {
    std::string name;
    std::function<void(TQVCIVPort&)> action;
    QString reply;
    bool waits;  // ReadWaitTime before the first read
};

class ReadWaitTest : public LinkTest, public ::testing::WithParamInterface<Wait> {};

// The reads of the whole transceiver start reading at once and end at their FD; the
// reads and sets the window has always made keep their wait.
TEST_P(ReadWaitTest, OnlyTheEarlierCommandsWaitFirst)
{
    const Wait& c = GetParam();
    port->setReadWaitTime(40);
    openPort();
    fake->queueReply(c.reply + kBroadcastFreq);
    c.action(*port);
    const QStringList sleeps = fake->calls().filter(QStringLiteral("sleep "));
    EXPECT_EQ(sleeps, c.waits ? QStringList{QStringLiteral("sleep 40")} : QStringList());
    EXPECT_EQ(fake->nowMs(), c.waits ? 40 : 0);
    // Nothing past the reply's FD was read.
    int read = 0;
    for (const QString& call : fake->calls().filter(QStringLiteral("read ")))
        read += call.mid(5).toInt();
    EXPECT_EQ(read, c.reply.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadWaitTest,
    ::testing::Values(
        Wait{"GetFrequencyHz", [](TQVCIVPort& p) { p.GetFrequencyHz(); }, kFreqReply, false},
        Wait{"ReadSWRMeter", [](TQVCIVPort& p) { p.ReadSWRMeter(); }, QStringLiteral("FEFEE09415120048FD"), false},
        Wait{"GetSplit", [](TQVCIVPort& p) { p.GetSplit(); }, QStringLiteral("FEFEE0940F00FD"), false},
        Wait{"ReadTransmit", [](TQVCIVPort& p) { p.ReadTransmit(); }, QStringLiteral("FEFEE0941C0001FD"), false},
        Wait{"GetTransmit", [](TQVCIVPort& p) { p.GetTransmit(); }, QStringLiteral("FEFEE0941C0001FD"), true},
        Wait{"GetVFOFrequencyHz", [](TQVCIVPort& p) { p.GetVFOFrequencyHz(true); },
             QStringLiteral("FEFEE09425015840071400FD"), false},
        Wait{"GetVFOMode", [](TQVCIVPort& p) { p.GetVFOMode(true); }, QStringLiteral("FEFEE0942601010001FD"), false},
        Wait{"GetKeyerSpeed", [](TQVCIVPort& p) { p.GetKeyerSpeed(); }, QStringLiteral("FEFEE094140C0128FD"), false},
        Wait{"ReadControl", [](TQVCIVPort& p) { p.ReadControl(rig::TControl::Squelch); },
             QStringLiteral("FEFEE09414030010FD"), false},
        Wait{"SetControl", [](TQVCIVPort& p) { p.SetControl(rig::TControl::Squelch, 10); }, FB, true},
        Wait{"GetFrequency", [](TQVCIVPort& p) { p.GetFrequency(); }, kFreqReply, true},
        Wait{"ReadSMeter", [](TQVCIVPort& p) { p.ReadSMeter(); }, QStringLiteral("FEFEE09415020120FD"), true},
        Wait{"GetDataMode", [](TQVCIVPort& p) { p.GetDataMode(); }, QStringLiteral("FEFEE0941A060101FD"), true},
        Wait{"SetFrequencyHz", [](TQVCIVPort& p) { p.SetFrequencyHz(7074000); }, FB, true},
        Wait{"SetSplit", [](TQVCIVPort& p) { p.SetSplit(true); }, FB, true},
        Wait{"SendCW", [](TQVCIVPort& p) { p.SendCW(QStringLiteral("CQ")); }, FB, true}),
    RowName{});

struct Timeout {
    std::string name;
    QString settings;
    QString frame;
    int rBytes;
    int expectedMs;
};

class ReadTimeoutTest : public LinkTest, public ::testing::WithParamInterface<Timeout> {};

TEST_P(ReadTimeoutTest, GrowsWithTheWireTimeOfEchoAndReply)
{
    const Timeout& c = GetParam();
    port->SetupDefaults(c.settings);
    openPort();
    fake->queueSilence(3);
    EXPECT_FALSE(port->SendReceive(c.frame, c.rBytes));
    const QStringList timeouts = fake->calls().filter(QStringLiteral("timeouts "));
    EXPECT_EQ(timeouts, QStringList(3, QStringLiteral("timeouts 0 0 %1 0 1000").arg(c.expectedMs)));
    EXPECT_EQ(fake->nowMs(), 3 * (25 + c.expectedMs));
}

INSTANTIATE_TEST_SUITE_P(Rates, ReadTimeoutTest,
                         ::testing::Values(
                             // 17 bytes of ten bits at 9600 bit/s: 17.7 ms.
                             Timeout{"frequency read at 9600", QStringLiteral("x;9600;8;0;0;25"),
                                     QStringLiteral("FEFE94E003FD"), 11, 1018},
                             // 9 + 23 bytes at 300 bit/s: 1066.7 ms of wire time.
                             Timeout{"register read at 300", QStringLiteral("x;300;8;0;0;25"),
                                     QStringLiteral("FEFE94E01A010501FD"), 23, 2067},
                             // Eleven bits a byte with parity, twelve with two stop bits as well.
                             Timeout{"register read at 1200 7E2", QStringLiteral("x;1200;7;2;2;25"),
                                     QStringLiteral("FEFE94E01A010501FD"), 23, 1000 + (32 * 11 * 1000 + 1199) / 1200},
                             Timeout{"frequency read at 115200", QStringLiteral("x;115200;8;0;0;25"),
                                     QStringLiteral("FEFE94E003FD"), 11, 1002}),
                         RowName{});

}  // namespace
}  // namespace civtest
