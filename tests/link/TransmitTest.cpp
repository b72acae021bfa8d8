// SPDX-License-Identifier: GPL-3.0-or-later
// Transmit, data mode and the meter text: the bytes each sends, what each makes of
// its reply, and how the release of the transmitter repeats itself.
#include "tests/link/ScriptedCase.h"
#include "tests/support/TestPrinters.h"

#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using Case = ScriptedCase;

// Every row of the table below goes through play, which opens the port, queues the row's replies,
// runs its action, and then checks the result, the frames written and that no reply is left
// queued.
class TransmitTest : public ScriptedCaseTest {};

TEST_P(TransmitTest, SendsTheseFramesAndGivesThisResult)
{
    play(GetParam());
}

// These are the set-transmit frames as the port writes them: FE FE, 94 then E0, command 1C with
// sub-command 00, then 00 to receive or 01 to transmit, and FD. ReleaseTransmit writes the receive
// form.
const QString kRx = QStringLiteral("FEFE94E01C0000FD");
const QString kTx = QStringLiteral("FEFE94E01C0001FD");

// Gives n copies of one frame, for rows where each attempt writes the same frame again, as when
// three unanswered meter reads write it three times.
QStringList times(const QString& frame, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << frame;
    return out;
}

Action getTransmit = [](TQVCIVPort& p) { return p.GetTransmit(); };
Action getData = [](TQVCIVPort& p) { return p.GetDataMode(); };
Action getMeter = [](TQVCIVPort& p) { return p.GetSMeter(); };
Action release = [](TQVCIVPort& p) { return yesNo(p.ReleaseTransmit()); };
// The text is captured as a bare pointer, which holds here because every caller passes a string
// literal with static storage.
Action setData(const char* text)
{
    return [text](TQVCIVPort& p) { return yesNo(p.SetDataMode(QString::fromLatin1(text))); };
}
// Appends " refused" when the last reply was refused. A refused read, whose result is empty, then
// shows as " refused", and a refused set shows as "false refused".
Action refusedAfter(Action a)
{
    return [a](TQVCIVPort& p) {
        const QString result = a(p);
        return result + (p.LastReplyRefused() ? QStringLiteral(" refused") : QString());
    };
}

// Replies of "" are silences. Reads give up after three silent attempts. ReleaseTransmit keeps
// resending up to a ninth write, stops at once on a refusal, and succeeds on the fourth write
// after three losses. Malformed data-mode texts write nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Commands, TransmitTest,
    ::testing::Values(
        Case{"transmit read, receiving", getTransmit, {"FEFEE0941C0000FD"}, {"FEFE94E01C00FD"}, "00"},
        Case{"transmit read, transmitting", getTransmit, {"FEFEE0941C0001FD"}, {"FEFE94E01C00FD"}, "01"},
        Case{"transmit read refused", refusedAfter(getTransmit), {FA}, {"FEFE94E01C00FD"}, " refused"},
        // Not an answer: skipped, so each attempt waits for one and the read fails.
        Case{"transmit read answered by another command",
             getTransmit,
             {"FEFEE0941A0001FD"},
             {"FEFE94E01C00FD", "FEFE94E01C00FD", "FEFE94E01C00FD"},
             ""},
        Case{"transmit on", [](TQVCIVPort& p) { return yesNo(p.SetTransmit(true)); }, {FB}, {kTx}, "true"},
        Case{"transmit off", [](TQVCIVPort& p) { return yesNo(p.SetTransmit(false)); }, {FB}, {kRx}, "true"},
        Case{"transmit on refused",
             refusedAfter([](TQVCIVPort& p) { return yesNo(p.SetTransmit(true)); }),
             {FA},
             {kTx},
             "false refused"},
        Case{"release at once", release, {FB}, {kRx}, "true"},
        Case{"release after three lost replies", release, {"", "", "", FB}, times(kRx, 4), "true"},
        Case{"release refused is not repeated", release, {FA}, {kRx}, "false"},
        Case{"release never answered", release, std::vector<QString>(9, ""), times(kRx, 9), "false"},
        Case{"data mode read, off", getData, {"FEFEE0941A060000FD"}, {"FEFE94E01A06FD"}, "0000"},
        Case{"data mode read, on with filter 2", getData, {"FEFEE0941A060102FD"}, {"FEFE94E01A06FD"}, "0102"},
        Case{"data mode read refused", refusedAfter(getData), {FA}, {"FEFE94E01A06FD"}, " refused"},
        Case{"data mode on", setData("0101"), {FB}, {"FEFE94E01A060101FD"}, "true"},
        Case{"data mode off", setData("0000"), {FB}, {"FEFE94E01A060000FD"}, "true"},
        Case{"data mode refused", setData("0103"), {FA}, {"FEFE94E01A060103FD"}, "false"},
        Case{"data mode with filter 0 is not sent", setData("0100"), {}, {}, "false"},
        Case{"data mode 4 is not sent", setData("0401"), {}, {}, "false"},
        Case{"data mode off with a filter is not sent", setData("0001"), {}, {}, "false"},
        Case{"data mode empty is not sent", setData(""), {}, {}, "false"},
        Case{"meter read", getMeter, {"FEFEE09415020120FD"}, {"FEFE94E01502FD"}, "0120"},
        Case{"meter read unanswered", getMeter, {"", "", ""}, times("FEFE94E01502FD", 3), ""}),
    RowName());

// Without OpenComFile these commands raise the not-open message, and no frame reaches the line.
TEST_F(LinkTest, TransmitCommandsNeedAnOpenPort)
{
    EXPECT_EQ(messageOf([&] { port->ReleaseTransmit(); }), QStringLiteral("Communication is not open"));
    EXPECT_EQ(messageOf([&] { port->GetDataMode(); }), QStringLiteral("Communication is not open"));
    EXPECT_EQ(fake->writes(), QStringList());
}

}  // namespace
}  // namespace civtest
