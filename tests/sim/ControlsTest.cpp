// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's receive and transmit controls: what each command answers, what it
// refuses, and where the controls show (S-meter, filter widths, the tuning carrier, RIT).
// Most cases ask the radio's answering code directly, at moments of the test's choosing;
// the rest go through the pseudo-terminal.
#include "sim/Controls.h"
#include "sim/RadioState.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using civsim::Options;
using namespace std::chrono_literals;

namespace {
using civtest::PrintTo;

using Clock = civsim::RadioState::Clock;
// Every `ask` defaults to this moment, so all steps of a script happen at one instant unless a
// test passes its own time, as the tuning tests do with offsets such as t0 + 1s.
const Clock::time_point t0 = Clock::time_point{} + 1h;

// Turns a hex command into the parsed frame that `answerCommand` takes, so the radio's answering
// code can be called without going through the line.
civsim::ReceivedFrame parse(const char* hex)
{
    civsim::FrameParser parser;
    // Bytes go to the parser one at a time, and the first frame it completes is returned; any
    // bytes after that frame are never fed.
    for (char c : fromHex(hex))
        if (auto f = parser.feed(quint8(c)))
            return *f;
    // A string that never completes a frame fails the test without stopping it, and the default
    // frame that is returned still gets asked.
    ADD_FAILURE() << "not a frame: " << hex;
    return {};
}

// The radio's answer at `now`, as hex; "" when it keeps quiet.
QString ask(civsim::RadioState& s, const char* hex, Clock::time_point now = t0)
{
    // Only the time is set; every other condition keeps its default.
    civsim::Conditions c;
    c.now = now;
    // The state is passed by reference, so a set command changes what later asks on the same `s`
    // answer.
    const auto reply = civsim::answerCommand(s, parse(hex), c);
    return reply ? QString::fromLatin1(reply->toHex().toUpper()) : QString();
}

// One exchange: the command sent and the hex of the reply it must get, with "" where the radio
// must stay quiet.
struct Step {
    const char* command;
    const char* reply;
};
struct Script {
    const char* name;
    std::vector<Step> steps;
};

// The reply to a command that was taken; the scripts expect it after each accepted set.
const char* FB = "FEFEE094FBFD";
// The refusal, which leaves the state as it was; the reads that follow refused sets show this.
const char* FA = "FEFEE094FAFD";

// Starting on 14.074 MHz USB filter 1.
const Script kScripts[] = {
    {"LevelsStartWhereTheyShould",
     {{"FEFE94E01401FD", "FEFEE09414010128FD"},
      {"FEFE94E01402FD", "FEFEE09414020255FD"},
      {"FEFE94E01403FD", "FEFEE09414030000FD"},
      {"FEFE94E01407FD", "FEFEE09414070128FD"},
      {"FEFE94E01408FD", "FEFEE09414080128FD"}}},
    {"EveryLevelSetAndRead", {{"FEFE94E014010201FD", FB}, {"FEFE94E01401FD", "FEFEE09414010201FD"},
                              {"FEFE94E014020000FD", FB}, {"FEFE94E01402FD", "FEFEE09414020000FD"},
                              {"FEFE94E014030255FD", FB}, {"FEFE94E01403FD", "FEFEE09414030255FD"},
                              {"FEFE94E014060011FD", FB}, {"FEFE94E01406FD", "FEFEE09414060011FD"},
                              {"FEFE94E014070100FD", FB}, {"FEFE94E01407FD", "FEFEE09414070100FD"},
                              {"FEFE94E014080150FD", FB}, {"FEFE94E01408FD", "FEFEE09414080150FD"},
                              {"FEFE94E014090064FD", FB}, {"FEFE94E01409FD", "FEFEE09414090064FD"},
                              {"FEFE94E0140B0099FD", FB}, {"FEFE94E0140BFD", "FEFEE094140B0099FD"},
                              {"FEFE94E0140D0033FD", FB}, {"FEFE94E0140DFD", "FEFEE094140D0033FD"},
                              {"FEFE94E0140E0044FD", FB}, {"FEFE94E0140EFD", "FEFEE094140E0044FD"},
                              {"FEFE94E014120055FD", FB}, {"FEFE94E01412FD", "FEFEE09414120055FD"}}},
    {"LevelsRefusedOutsideTheirRange",
     {{"FEFE94E014010256FD", FA},
      {"FEFE94E0140100FD", FA},
      {"FEFE94E01401000AFD", FA},
      {"FEFE94E01401012800FD", FA},
      {"FEFE94E01404FD", FA},
      {"FEFE94E01401FD", "FEFEE09414010128FD"}}},
    {"ChoicesAndSwitches",
     {{"FEFE94E0160202FD", FB},
      {"FEFE94E01602FD", "FEFEE094160202FD"},
      {"FEFE94E0160203FD", FA},
      {"FEFE94E01120FD", FB},
      {"FEFE94E011FD", "FEFEE0941120FD"},
      {"FEFE94E01110FD", FA},
      {"FEFE94E01612FD", "FEFEE094161202FD"},
      {"FEFE94E0161200FD", FA},
      {"FEFE94E0161204FD", FA},
      {"FEFE94E0161203FD", FB},
      {"FEFE94E0164702FD", FB},
      {"FEFE94E01647FD", "FEFEE094164702FD"},
      {"FEFE94E0164703FD", FA},
      {"FEFE94E0162201FD", FB},
      {"FEFE94E01622FD", "FEFEE094162201FD"},
      {"FEFE94E0162202FD", FA},
      {"FEFE94E0164001FD", FB},
      {"FEFE94E0164101FD", FB},
      {"FEFE94E0164401FD", FB},
      {"FEFE94E0164501FD", FB},
      {"FEFE94E0164601FD", FB},
      {"FEFE94E0164801FD", FB},
      {"FEFE94E01648FD", "FEFEE094164801FD"},
      {"FEFE94E0164600FD", FB},
      {"FEFE94E01646FD", "FEFEE094164600FD"},
      {"FEFE94E0163001FD", FA},
      {"FEFE94E016020101FD", FA}}},
    {"FilterWidthKeptPerModeAndFilter",
     {{"FEFE94E01A03FD", "FEFEE0941A0334FD"},  // USB FIL1: 3000 Hz
      {"FEFE94E01A0320FD", FB},
      {"FEFE94E0060102FD", FB},
      {"FEFE94E01A03FD", "FEFEE0941A0328FD"},  // FIL2 keeps its own
      {"FEFE94E0060101FD", FB},
      {"FEFE94E01A03FD", "FEFEE0941A0320FD"},
      {"FEFE94E0060001FD", FB},
      {"FEFE94E01A03FD", "FEFEE0941A0334FD"},  // LSB has its own too
      {"FEFE94E0060201FD", FB},
      {"FEFE94E01A03FD", "FEFEE0941A0344FD"},  // AM: 9000 Hz
      {"FEFE94E01A0349FD", FB},
      {"FEFE94E0060303FD", FB},
      {"FEFE94E01A03FD", "FEFEE0941A0304FD"}}},  // CW FIL3: 250 Hz
    {"FilterWidthEdges",
     {{"FEFE94E01A0340FD", FB},
      {"FEFE94E01A0341FD", FA},  // past 3600 Hz in USB
      {"FEFE94E01A0300FD", FB},
      {"FEFE94E01A0350FD", FA},
      {"FEFE94E01A033AFD", FA},
      {"FEFE94E01A034040FD", FA},
      {"FEFE94E01A03FD", "FEFEE0941A0300FD"}}},
    {"FilterWidthRefusedInFm", {{"FEFE94E0060501FD", FB}, {"FEFE94E01A03FD", FA}, {"FEFE94E01A0310FD", FA}}},
    {"RitOffsetSetAndRead",
     {{"FEFE94E02100FD", "FEFEE0942100000000FD"},
      {"FEFE94E02100341201FD", FB},
      {"FEFE94E02100FD", "FEFEE0942100341201FD"},
      {"FEFE94E02100999900FD", FB},
      {"FEFE94E02100FD", "FEFEE0942100999900FD"},
      {"FEFE94E021003A0000FD", FA},
      {"FEFE94E02100000002FD", FA},
      {"FEFE94E021003412FD", FA},
      {"FEFE94E0210101FD", FB},
      {"FEFE94E02101FD", "FEFEE094210101FD"},
      {"FEFE94E0210201FD", FB},
      {"FEFE94E0210102FD", FA},
      {"FEFE94E02103FD", FA},
      // RIT moves what the receiver hears, not the VFO.
      {"FEFE94E003FD", "FEFEE094030040071400FD"}}},
    {"TunerOnAndOff",
     {{"FEFE94E01C01FD", "FEFEE0941C0100FD"},
      {"FEFE94E01C0101FD", FB},
      {"FEFE94E01C01FD", "FEFEE0941C0101FD"},
      {"FEFE94E01C0103FD", FA},
      {"FEFE94E01C0100FD", FB}}},
};

class SimControlScript : public ::testing::TestWithParam<Script> {};

// Each script gets one fresh state, and its steps run in order on that state, so a set changes the
// reply to the read that follows it.
TEST_P(SimControlScript, EveryCommandGetsItsAnswer)
{
    civsim::RadioState s = civsim::initialState(Options{});
    for (const Step& step : GetParam().steps)
        EXPECT_EQ(ask(s, step.command), QString::fromLatin1(step.reply)) << step.command;
}

INSTANTIATE_TEST_SUITE_P(Controls, SimControlScript, ::testing::ValuesIn(kScripts), RowName{});

// ---- the S-meter behind preamp and attenuator ----------------------------------------

struct FrontEnd {
    const char* name;
    int preamp;
    int attenuator;
    // This is the reading that the initial state's S-meter option gets, before the preamp and
    // attenuator move it.
    int signal;  // the level without either
    int reading;
};

class SimFrontEnd : public ::testing::TestWithParam<FrontEnd> {};

// Above S9 the scale has 121 levels to 60 dB, below it 120 to 54 dB.
TEST_P(SimFrontEnd, MovesTheSMeter)
{
    const FrontEnd& c = GetParam();
    Options o;
    o.sMeter = c.signal;
    civsim::RadioState s = civsim::initialState(o);
    // The preamp and attenuator are written straight into the control map under their command
    // keys, so values are used as they stand, without a command's checks.
    s.controls.values[civsim::ControlsState::key(0x16, 0x02)] = c.preamp;
    s.controls.values[civsim::ControlsState::key(0x11, 0x00)] = c.attenuator;
    // The gain in dB comes from the settings: preamp 1 gives 10, preamp 2 gives 16, and any
    // nonzero attenuator takes 20 off. For example, preamp 2 with the attenuator on gives 16 - 20
    // = -4.
    EXPECT_EQ(civsim::frontEndDb(s), (c.preamp == 1 ? 10 : c.preamp == 2 ? 16 : 0) - (c.attenuator ? 20 : 0));
    // The reading travels as four decimal digits, zero-padded: 76 becomes "0076", and the expected
    // reply is then FEFEE09415020076FD.
    const auto l = QStringLiteral("%1").arg(c.reading, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(ask(s, "FEFE94E01502FD"), QStringLiteral("FEFEE0941502") + l + QStringLiteral("FD"));
}

INSTANTIATE_TEST_SUITE_P(Controls, SimFrontEnd,
                         ::testing::Values(FrontEnd{"neither", 0, 0, 120, 120},
                                           FrontEnd{"preamp 1 adds 10 dB", 1, 0, 120, 140},     // 120 + 20.2
                                           FrontEnd{"preamp 2 adds 16 dB", 2, 0, 120, 152},     // 120 + 32.3
                                           FrontEnd{"attenuator takes 20 dB", 0, 20, 120, 76},  // 120 - 44.4
                                           FrontEnd{"attenuator and preamp 1", 1, 20, 120, 98},
                                           FrontEnd{"attenuator and preamp 2", 2, 20, 120, 111},
                                           FrontEnd{"attenuator below S9", 0, 20, 60, 16},  // -27 dB - 20 dB
                                           FrontEnd{"held at the top", 2, 0, 241, 255},
                                           FrontEnd{"held at the bottom", 0, 20, 10, 0}),
                         RowName{});

// ---- the tuning, on a clock of the test's own ------------------------------------------

TEST(SimTuning, KeysACarrierForTwoSecondsThenAnswers)
{
    civsim::RadioState s = civsim::initialState(Options{});
    // A starting SWR reading is set before the tuning; once matched it is replaced, as the last
    // read shows.
    s.swrReading = 60;
    // The tuning command gets no reply at once. Its reply falls due two seconds later, and until
    // then the carrier is on the air.
    EXPECT_EQ(ask(s, "FEFE94E01C0102FD"), QString());  // the answer comes when done
    ASSERT_TRUE(s.controls.tuningReplyDue.has_value());
    EXPECT_EQ(*s.controls.tuningReplyDue, t0 + 2s);
    EXPECT_TRUE(s.onAir(t0 + 1s));

    // Halfway: keyed, tuning, Po at full power, the SWR halfway from 3.0 to 1.2.
    const auto half = t0 + 1s;
    // The transmit state reads keyed while the tuning runs, even though no key command was sent.
    EXPECT_EQ(ask(s, "FEFE94E01C00FD", half), QStringLiteral("FEFEE0941C0001FD"));
    EXPECT_EQ(ask(s, "FEFE94E01C01FD", half), QStringLiteral("FEFEE0941C0102FD"));
    EXPECT_EQ(ask(s, "FEFE94E01511FD", half), QStringLiteral("FEFEE09415110213FD"));
    EXPECT_EQ(ask(s, "FEFE94E01512FD", half), QStringLiteral("FEFEE09415120070FD"));  // 120 + (19 - 120) / 2
    // Early in the tuning, the SWR reading is still close to where it started.
    EXPECT_EQ(ask(s, "FEFE94E01512FD", t0 + 100ms), QStringLiteral("FEFEE09415120115FD"));
    EXPECT_EQ(ask(s, "FEFE94E01502FD", half), QStringLiteral("FEFEE09415020000FD"));  // deaf on the air
    // One tuning at a time; the tuner is not switched meanwhile.
    EXPECT_EQ(ask(s, "FEFE94E01C0102FD", half), QString::fromLatin1(FA));
    EXPECT_EQ(ask(s, "FEFE94E01C0100FD", half), QString::fromLatin1(FA));

    // Done: off the air, the tuner on, the antenna matched at 1.2.
    const auto done = t0 + 2s;
    // The carrier ends exactly at the due time, not after it.
    EXPECT_FALSE(s.onAir(done));
    EXPECT_EQ(ask(s, "FEFE94E01C00FD", done), QStringLiteral("FEFEE0941C0000FD"));
    EXPECT_EQ(ask(s, "FEFE94E01C01FD", done), QStringLiteral("FEFEE0941C0101FD"));
    // Once the tuning is done, keying is taken again.
    EXPECT_EQ(ask(s, "FEFE94E01C0001FD", done), QString::fromLatin1(FB));
    EXPECT_EQ(ask(s, "FEFE94E01512FD", done), QStringLiteral("FEFEE09415120019FD"));
}

struct Stop {
    const char* name;
    const char* command;
};

class SimTuningStop : public ::testing::TestWithParam<Stop> {};

TEST_P(SimTuningStop, EndsTheCarrierUnansweredAndUnmatched)
{
    civsim::RadioState s = civsim::initialState(Options{});
    // The reading is kept so the last check can show that a stopped tuning never reaches the
    // matched value.
    const int swr = s.swrReading;
    ASSERT_EQ(ask(s, "FEFE94E01C0102FD"), QString());
    // Either way of stopping is accepted half a second in, well before the two-second reply would
    // fall due.
    EXPECT_EQ(ask(s, GetParam().command, t0 + 500ms), QString::fromLatin1(FB));
    EXPECT_FALSE(s.onAir(t0 + 600ms));
    // The pending reply is dropped, so the stopped tuning never answers.
    EXPECT_FALSE(s.controls.tuningReplyDue.has_value());
    // The tuner switch goes back to on (1), not to the tuning value (2) that the pseudo-terminal
    // test reads while tuning.
    EXPECT_EQ(s.controls.value(0x1C, 0x01), 1);
    EXPECT_EQ(s.swrReading, swr);
}

INSTANTIATE_TEST_SUITE_P(Controls, SimTuningStop,
                         ::testing::Values(Stop{"receive", "FEFE94E01C0000FD"}, Stop{"switch off", "FEFE94E01800FD"}),
                         RowName{});

// ---- through the pseudo-terminal --------------------------------------------------------

TEST_F(SimTest, TuningAnswersWhenDoneAndOtherCommandsMeanwhile)
{
    sim->setSwrReading(80);
    // The start time lets the test check that the delayed accept takes at least the two seconds of
    // tuning.
    const auto start = SteadyClock::now();
    // Only written, not exchanged: the tuning's reply comes later and must not be read here.
    ASSERT_TRUE(line->writeHex("FEFE94E01C0102FD"));
    // The answer to a command sent while it tunes comes first.
    EXPECT_EQ(line->exchange("FEFE94E01C00FD", 8), fromHex("FEFEE0941C0001FD"));
    EXPECT_TRUE(sim->tuning());
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_EQ(sim->control(0x1C, 0x01), 2);
    // The tuning's delayed accept, waited for up to five seconds.
    EXPECT_EQ(line->read(6, 5000), kAccepted);
    EXPECT_GE(msSince(start), 2000);
    EXPECT_FALSE(sim->tuning());
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(sim->control(0x1C, 0x01), 1);
    EXPECT_EQ(sim->swrReading(), civsim::kTunedSwr);
    // After the tuning's single accept, nothing more comes on the line.
    EXPECT_TRUE(line->readFor(50).isEmpty());
}

TEST_F(SimTest, ControlsShowInTheStateAndTheSettersInTheReplies)
{
    ASSERT_EQ(line->exchange("FEFE94E014010200FD", 6), kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E01120FD", 6), kAccepted);
    // The width set on the next line lands on mode 0x03 filter 2, the combination this command
    // selects.
    ASSERT_EQ(line->exchange("FEFE94E0060302FD", 6), kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E01A0312FD", 6), kAccepted);
    EXPECT_EQ(sim->control(0x14, 0x01), 200);
    EXPECT_EQ(sim->control(0x11, 0x00), 20);
    // -1 is how a key the control map does not hold reads.
    EXPECT_EQ(sim->control(0x14, 0x0A), -1);  // power is not one of them
    // The width byte 0x12 is held as index 12, so the byte is read as two decimal digits.
    EXPECT_EQ(sim->filterWidthIndex(0x03, 2), 12);
    // Filter 1 of the same mode keeps its own width, untouched by the set to filter 2.
    EXPECT_EQ(sim->filterWidthIndex(0x03, 1), 16);
    // Mode 0x05 has no filter width, which matches the script in which width commands are refused
    // in that mode.
    EXPECT_EQ(sim->filterWidthIndex(0x05, 1), -1);
    // The setter changes state without a command, and the following read must show the new value.
    sim->setControl(0x16, 0x12, 3);
    EXPECT_EQ(line->exchange("FEFE94E01612FD", 8), fromHex("FEFEE094161203FD"));
}

TEST_F(SimTest, RitMovesTheReceiverAndXitTheTransmitter)
{
    // The offset is stored even while RIT is off; the frequencies only move once it is switched
    // on.
    ASSERT_EQ(line->exchange("FEFE94E02100500001FD", 6), kAccepted);  // -50 Hz
    EXPECT_EQ(sim->ritOffsetHz(), -50);
    EXPECT_EQ(sim->receiveFrequencyHz(), 14074000);  // both off yet
    EXPECT_EQ(sim->transmitFrequencyHz(), 14074000);
    // Turning RIT on moves the receive frequency by -50 Hz, from 14074000 to 14073950, while the
    // VFO and the transmit frequency stay.
    ASSERT_EQ(line->exchange("FEFE94E0210101FD", 6), kAccepted);
    EXPECT_EQ(sim->receiveFrequencyHz(), 14073950);
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    EXPECT_EQ(sim->transmitFrequencyHz(), 14074000);
    // Turning XIT on moves the transmit frequency by the same offset.
    ASSERT_EQ(line->exchange("FEFE94E0210201FD", 6), kAccepted);
    EXPECT_EQ(sim->transmitFrequencyHz(), 14073950);
    sim->setRitOffsetHz(1234);
    // The offset goes out as digit pairs, lowest first, then a sign byte: 1234 Hz gives 34 12 00.
    // Compare -50 Hz on the first exchange, which ends in 01.
    EXPECT_EQ(line->exchange("FEFE94E02100FD", 10), fromHex("FEFEE0942100341200FD"));
    // The VFO read is unchanged by RIT and XIT both being on.
    EXPECT_EQ(line->exchange("FEFE94E003FD", 11), fromHex("FEFEE094030040071400FD"));
}

}  // namespace
