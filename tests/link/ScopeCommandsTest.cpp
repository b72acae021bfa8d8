// SPDX-License-Identifier: GPL-3.0-or-later
// The scope's settings over a scripted line: the bytes each sends, what it makes of the
// reply, the values refused before anything is sent; and waveform frames met in an
// exchange, which are never its reply.
#include "link/ScopeAssembler.h"
#include "tests/link/ScopeFrames.h"
#include "tests/link/ScriptedLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <string>
#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using Action = std::function<QString(TQVCIVPort&)>;

// Set rows and read rows both end in a QString, so one result field and one comparison serve both.
QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

struct Setting {
    std::string name;
    Action action;
    QString sent;   // "" when refused before sending
    QString reply;  // what the transceiver answers
    QString result;
};

// set() counts a command as accepted only when the reply is FB; FA or any other reply gives
// "false".
const QString FB = QStringLiteral("FEFEE094FBFD");
const QString FA = QStringLiteral("FEFEE094FAFD");

// An empty sent string marks a value refused before any write. No reply is queued then, and the
// expected result is "false". Otherwise the result is "true" only for an FB reply, so
// "SetScopeOn_refused" with FA expects "false".
Setting set(std::string name, std::function<bool(TQVCIVPort&)> action, QString sent, QString reply = FB)
{
    const bool refusedHere = sent.isEmpty();
    const bool accepted = !refusedHere && reply == FB;
    return Setting{std::move(name), [action](TQVCIVPort& p) { return yesNo(action(p)); }, std::move(sent),
                   refusedHere ? QString() : std::move(reply), yesNo(accepted)};
}

// The reads' return value becomes a decimal string: −1 for a refused or unknown reply, and
// kNoScopeLevel for an off-step reference level.
template <class F>
Setting read(std::string name, F action, QString sent, QString reply, QString result)
{
    return Setting{std::move(name), [action](TQVCIVPort& p) { return QString::number(action(p)); }, std::move(sent),
                   std::move(reply), std::move(result)};
}

class ScopeSettingTest : public LinkTest, public ::testing::WithParamInterface<Setting> {};

// Checking pendingReplies shows the command read exactly the reply queued for it. For refused
// rows, the empty write list shows nothing went out.
TEST_P(ScopeSettingTest, BytesAndResult)
{
    const Setting& c = GetParam();
    openPort();
    if (!c.reply.isEmpty())
        fake->queueReply(c.reply);
    EXPECT_EQ(c.action(*port), c.result);
    EXPECT_EQ(fake->writes(), c.sent.isEmpty() ? QStringList{} : QStringList{c.sent});
    EXPECT_EQ(fake->pendingReplies(), 0);
}

// The rows bear out the encodings. SetScopeSpan(2'500) sends 00 25 00 00 00, decimal digits lowest
// first, and 500,000 sends 00 00 50 00 00. Spans below 2,500, above 500,000, or like 125,500 that
// are not among the spans are refused. Reference levels are tenths of a dB in steps of 5 within
// ±200, followed by a sign byte: −5 goes out as 00 05 01.
INSTANTIATE_TEST_SUITE_P(
    Scope, ScopeSettingTest,
    ::testing::Values(
        set(
            "SetScopeOn_on", [](TQVCIVPort& p) { return p.SetScopeOn(true); }, "FEFE94E0271001FD"),
        set(
            "SetScopeOn_off", [](TQVCIVPort& p) { return p.SetScopeOn(false); }, "FEFE94E0271000FD"),
        set(
            "SetScopeOn_refused", [](TQVCIVPort& p) { return p.SetScopeOn(true); }, "FEFE94E0271001FD", FA),
        read(
            "GetScopeOn", [](TQVCIVPort& p) { return p.GetScopeOn(); }, "FEFE94E02710FD", "FEFEE094271001FD", "1"),
        read(
            "GetScopeOn_refused", [](TQVCIVPort& p) { return p.GetScopeOn(); }, "FEFE94E02710FD", FA, "-1"),
        read(
            "GetScopeOn_no_such_state", [](TQVCIVPort& p) { return p.GetScopeOn(); }, "FEFE94E02710FD",
            "FEFEE094271002FD", "-1"),
        set(
            "SetScopeOutput_on", [](TQVCIVPort& p) { return p.SetScopeOutput(true); }, "FEFE94E0271101FD"),
        read(
            "GetScopeOutput", [](TQVCIVPort& p) { return p.GetScopeOutput(); }, "FEFE94E02711FD", "FEFEE094271100FD",
            "0"),
        set(
            "SetScopeMode_scroll_fixed", [](TQVCIVPort& p) { return p.SetScopeMode(3); }, "FEFE94E027140003FD"),
        set(
            "SetScopeMode_4", [](TQVCIVPort& p) { return p.SetScopeMode(4); }, ""),
        set(
            "SetScopeMode_negative", [](TQVCIVPort& p) { return p.SetScopeMode(-1); }, ""),
        read(
            "GetScopeMode", [](TQVCIVPort& p) { return p.GetScopeMode(); }, "FEFE94E0271400FD", "FEFEE09427140002FD",
            "2"),
        read(
            "GetScopeMode_unknown", [](TQVCIVPort& p) { return p.GetScopeMode(); }, "FEFE94E0271400FD",
            "FEFEE09427140004FD", "-1"),
        set(
            "SetScopeSpan_2_5kHz", [](TQVCIVPort& p) { return p.SetScopeSpan(2'500); }, "FEFE94E02715000025000000FD"),
        set(
            "SetScopeSpan_500kHz", [](TQVCIVPort& p) { return p.SetScopeSpan(500'000); }, "FEFE94E02715000000500000FD"),
        set(
            "SetScopeSpan_2kHz", [](TQVCIVPort& p) { return p.SetScopeSpan(2'000); }, ""),
        set(
            "SetScopeSpan_1MHz", [](TQVCIVPort& p) { return p.SetScopeSpan(1'000'000); }, ""),
        set(
            "SetScopeSpan_0", [](TQVCIVPort& p) { return p.SetScopeSpan(0); }, ""),
        set(
            "SetScopeSpan_allowed_digits_not_a_span", [](TQVCIVPort& p) { return p.SetScopeSpan(125'500); }, ""),
        read(
            "GetScopeSpan", [](TQVCIVPort& p) { return p.GetScopeSpan(); }, "FEFE94E0271500FD",
            "FEFEE0942715000000100000FD", "100000"),
        read(
            "GetScopeSpan_not_decimal", [](TQVCIVPort& p) { return p.GetScopeSpan(); }, "FEFE94E0271500FD",
            "FEFEE09427150000A0100000FD", "-1"),
        set(
            "SetScopeSpeed_slow", [](TQVCIVPort& p) { return p.SetScopeSpeed(2); }, "FEFE94E0271A0002FD"),
        set(
            "SetScopeSpeed_3", [](TQVCIVPort& p) { return p.SetScopeSpeed(3); }, ""),
        read(
            "GetScopeSpeed", [](TQVCIVPort& p) { return p.GetScopeSpeed(); }, "FEFE94E0271A00FD", "FEFEE094271A0001FD",
            "1"),
        set(
            "SetScopeHold_on", [](TQVCIVPort& p) { return p.SetScopeHold(true); }, "FEFE94E027170001FD"),
        read(
            "GetScopeHold", [](TQVCIVPort& p) { return p.GetScopeHold(); }, "FEFE94E0271700FD", "FEFEE09427170001FD",
            "1"),
        set(
            "SetScopeReferenceLevel_lowest", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(-200); },
            "FEFE94E0271900020001FD"),
        set(
            "SetScopeReferenceLevel_10_5dB", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(105); },
            "FEFE94E0271900010500FD"),
        set(
            "SetScopeReferenceLevel_minus_0_5dB", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(-5); },
            "FEFE94E0271900000501FD"),
        set(
            "SetScopeReferenceLevel_zero", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(0); },
            "FEFE94E0271900000000FD"),
        set(
            "SetScopeReferenceLevel_off_step", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(7); }, ""),
        set(
            "SetScopeReferenceLevel_above", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(205); }, ""),
        set(
            "SetScopeReferenceLevel_below", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(-205); }, ""),
        read(
            "GetScopeReferenceLevel", [](TQVCIVPort& p) { return p.GetScopeReferenceLevel(); }, "FEFE94E0271900FD",
            "FEFEE0942719000105 01FD", "-105"),
        read(
            "GetScopeReferenceLevel_off_step", [](TQVCIVPort& p) { return p.GetScopeReferenceLevel(); },
            "FEFE94E0271900FD", "FEFEE0942719000103 00FD", QString::number(TQVCIVPort::kNoScopeLevel)),
        set(
            "SetScopeFixedEdge_4", [](TQVCIVPort& p) { return p.SetScopeFixedEdge(4); }, "FEFE94E027160004FD"),
        set(
            "SetScopeFixedEdge_0", [](TQVCIVPort& p) { return p.SetScopeFixedEdge(0); }, ""),
        set(
            "SetScopeFixedEdge_5", [](TQVCIVPort& p) { return p.SetScopeFixedEdge(5); }, ""),
        read(
            "GetScopeFixedEdge", [](TQVCIVPort& p) { return p.GetScopeFixedEdge(); }, "FEFE94E0271600FD",
            "FEFEE09427160003FD", "3"),
        read(
            "GetScopeFixedEdge_0", [](TQVCIVPort& p) { return p.GetScopeFixedEdge(); }, "FEFE94E0271600FD",
            "FEFEE09427160000FD", "-1")),
    [](const ::testing::TestParamInfo<Setting>& row) { return row.param.name; });

// --- Waveform frames met in an exchange ---

struct Amid {
    // to is the address the sweep's frames are sent to; the rows use 0x00 and 0xE0.
    std::string name;
    Action action;
    QString reply;  // the command's own
    QString result;
    quint8 to;  // where the sweep goes
};

class ScopeAmidTest : public LinkTest, public ::testing::WithParamInterface<Amid> {};

// The reply comes between divisions 05 and 06: the command gets it, and the sweep is whole
// once what followed the reply is listened to.
TEST_P(ScopeAmidTest, ReplyBetweenTwoDivisions)
{
    const Amid& c = GetParam();
    openPort();
    int sweeps = 0;
    port->setScopeObserver([&sweeps](const rig::TScopeSweep&) { ++sweeps; });
    const QList<QByteArray> sweep = scopeSweep(14'074'000, 25'000, c.to);
    // Everything is queued as one stream, so the command's reply sits between divisions 05 and 06
    // and must be picked out from amid waveform frames.
    fake->queueReplyBytes(joined(sweep.mid(0, 5)) + QByteArray::fromHex(c.reply.toLatin1()) + joined(sweep.mid(5)));
    EXPECT_EQ(c.action(*port), c.result);
    // No sweep yet: divisions 06 onward are still unread when the command returns.
    EXPECT_EQ(sweeps, 0);
    // Reading the rest completes the sweep begun before the reply. The zero drop count shows the
    // reply did not break it.
    port->ListenUnasked();
    EXPECT_EQ(sweeps, 1);
    EXPECT_EQ(port->ScopeSweepsAssembled(), 1u);
    EXPECT_EQ(port->ScopeSweepsDropped(), 0u);
}

// Sweeps sent to all devices (0x00) and sweeps sent to the controller (0xE0) must both be
// assembled and never taken for the reply. This holds for reads and for a set answered with FB.
INSTANTIATE_TEST_SUITE_P(
    Scope, ScopeAmidTest,
    ::testing::Values(
        Amid{"frequency_read_sweep_to_everyone", [](TQVCIVPort& p) { return QString::number(p.GetFrequencyHz()); },
             "FEFEE094030040071400FD", "14074000", 0x00},
        Amid{"frequency_read_sweep_to_controller", [](TQVCIVPort& p) { return QString::number(p.GetFrequencyHz()); },
             "FEFEE094030040071400FD", "14074000", 0xE0},
        Amid{"scope_read_sweep_to_controller", [](TQVCIVPort& p) { return QString::number(p.GetScopeOutput()); },
             "FEFEE094271101FD", "1", 0xE0},
        Amid{"set_sweep_to_controller", [](TQVCIVPort& p) { return yesNo(p.SetScopeSpan(50'000)); }, FB, "true", 0xE0}),
    [](const ::testing::TestParamInfo<Amid>& row) { return row.param.name; });

// A waveform frame to the controller has the length and the command a read of 27 00 would
// be answered with: it still is no answer.
TEST_F(LinkTest, WaveformFrameIsNoReplyEvenToItsOwnCommand)
{
    openPort();
    // The first division is sent to the controller, and its size is passed as the reply length
    // SendReceive waits for.
    const QByteArray first = scopeFirst(0x00, 14'074'000, 25'000, false, 11, 0xE0);
    fake->queueReplyBytes(first);
    // The two silent turns leave the retries with nothing, so the only frame that ever arrived was
    // the waveform one.
    fake->queueSilence(2);
    EXPECT_FALSE(port->SendReceive(QStringLiteral("FEFE94E02700FD"), static_cast<int>(first.size())));
    // The frame went to the assembler, not to the receive buffer, and that is what marks the scope
    // as streaming.
    EXPECT_EQ(port->GetRxBufferCount(), 0);
    EXPECT_TRUE(port->ScopeStreaming());
}

// While sweeps come, an exchange does not purge the line's input: a sweep on its way is
// not cut. Before any came, it purges as always.
TEST_F(LinkTest, NoPurgeOfTheInputWhileSweepsCome)
{
    openPort();
    fake->queueReply(QStringLiteral("FEFEE094030040071400FD"));
    ASSERT_EQ(port->GetFrequencyHz(), 14'074'000);
    // Before any sweep has been seen, the exchange still purges the input as usual.
    EXPECT_TRUE(fake->calls().contains(QStringLiteral("purge rx")));

    fake->injectInput(QString::fromLatin1(joined(scopeSweep()).toHex()));
    port->ListenUnasked();
    ASSERT_EQ(port->ScopeSweepsAssembled(), 1u);
    // Clearing the call log means the checks below see only the second exchange.
    fake->clearCalls();
    fake->queueReply(QStringLiteral("FEFEE094030040071400FD"));
    ASSERT_EQ(port->GetFrequencyHz(), 14'074'000);
    EXPECT_TRUE(fake->calls().contains(QStringLiteral("purge tx")));
    EXPECT_FALSE(fake->calls().contains(QStringLiteral("purge rx")));
}

// A listen that stops in the middle of a backlog reads the frame it is in to its FD, so
// the next exchange, which starts afresh, does not cut a sweep.
TEST_F(LinkTest, ListenReadsAWaveformFrameToItsEnd)
{
    openPort();
    // Two whole sweeps wait on the line. One listen assembles only the first.
    fake->injectInput(QString::fromLatin1(joined(scopeSweep() + scopeSweep()).toHex()));
    port->ListenUnasked();
    EXPECT_EQ(port->ScopeSweepsAssembled(), 1u);
    fake->queueReply(QStringLiteral("FEFEE094030040071400FD"));
    EXPECT_EQ(port->GetFrequencyHz(), 14'074'000);
    // The second sweep is completed during the frequency read, which shows that an exchange hands
    // waveform frames it meets on to the assembler.
    EXPECT_EQ(port->ScopeSweepsAssembled(), 2u);
    EXPECT_EQ(port->ScopeSweepsDropped(), 0u);
}

}  // namespace
}  // namespace civtest
