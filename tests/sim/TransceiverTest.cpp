// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator behaves as the transceiver does: VFOs and split, meters, CW, transceive
// broadcasts and the wake-up run of FE bytes, through a raw descriptor on its line.
#include "tests/sim/SimFixture.h"
#include "tests/support/TestPrinters.h"
#include "sim/RadioState.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

using civsim::BandRegister;
using civsim::Fault;
using civsim::Options;
using civsim::SimulatedTransceiver;

namespace {
using civtest::PrintTo;

// Exchanges in order, each with the exact reply it gets.
struct Step {
    // Hex text of the frame, passed as is to exchange; the fixture turns it into bytes.
    const char* command;
    // Hex text of the whole reply. Its decoded length is also how many bytes exchange waits for,
    // so a short or long reply shows up as a mismatch rather than a hang.
    const char* reply;
};

struct ScriptCase {
    const char* name;
    // Run in order against one simulator, so what a step sets is what later steps read. For
    // example, selecting VFO B with 07 01 changes what 03 and 04 report.
    std::vector<Step> steps;
};

// Both VFOs start on 14.074 MHz USB filter 1, data off; 7.02355 MHz is 5035020700.
const ScriptCase kScripts[] = {
    {"SplitOnAndOff",
     {{"FEFE94E00FFD", "FEFEE0940F00FD"},
      {"FEFE94E00F01FD", "FEFEE094FBFD"},
      {"FEFE94E00FFD", "FEFEE0940F01FD"},
      {"FEFE94E00F00FD", "FEFEE094FBFD"},
      {"FEFE94E00FFD", "FEFEE0940F00FD"}}},
    {"SplitOtherValuesRefused",
     {{"FEFE94E00F02FD", "FEFEE094FAFD"},
      {"FEFE94E00F10FD", "FEFEE094FAFD"},
      {"FEFE94E00F0100FD", "FEFEE094FAFD"},
      {"FEFE94E00FFD", "FEFEE0940F00FD"}}},
    {"VfoBHasItsOwnFrequencyAndMode",
     {{"FEFE94E00701FD", "FEFEE094FBFD"},
      {"FEFE94E0055035020700FD", "FEFEE094FBFD"},
      {"FEFE94E0060302FD", "FEFEE094FBFD"},
      {"FEFE94E003FD", "FEFEE094035035020700FD"},
      {"FEFE94E00700FD", "FEFEE094FBFD"},
      {"FEFE94E003FD", "FEFEE094030040071400FD"},
      {"FEFE94E004FD", "FEFEE094040101FD"},
      {"FEFE94E02501FD", "FEFEE09425015035020700FD"},
      {"FEFE94E02601FD", "FEFEE094260103"
                         "0002FD"}}},
    {"UnselectedFrequencySetAndRead",
     {{"FEFE94E025015035020700FD", "FEFEE094FBFD"},
      {"FEFE94E02501FD", "FEFEE09425015035020700FD"},
      {"FEFE94E02500FD", "FEFEE09425000040071400FD"},
      {"FEFE94E003FD", "FEFEE094030040071400FD"}}},
    {"SelectedFrequencyBy2500",
     {{"FEFE94E025000030570300FD", "FEFEE094FBFD"}, {"FEFE94E003FD", "FEFEE094030030570300FD"}}},
    {"SwapExchangesTheContents",
     {{"FEFE94E025015035020700FD", "FEFEE094FBFD"},
      {"FEFE94E0260103"
       "0002FD",
       "FEFEE094FBFD"},
      {"FEFE94E007B0FD", "FEFEE094FBFD"},
      {"FEFE94E003FD", "FEFEE094035035020700FD"},
      {"FEFE94E004FD", "FEFEE094040302FD"},
      {"FEFE94E02501FD", "FEFEE09425010040071400FD"},
      {"FEFE94E02601FD", "FEFEE094260101"
                         "0001FD"}}},
    {"UnselectedModeWithData",
     {{"FEFE94E0260101"
       "0102FD",
       "FEFEE094FBFD"},
      {"FEFE94E02601FD", "FEFEE094260101"
                         "0102FD"},
      {"FEFE94E004FD", "FEFEE094040101FD"},
      {"FEFE94E01A06FD", "FEFEE0941A060000FD"},
      {"FEFE94E00701FD", "FEFEE094FBFD"},
      {"FEFE94E01A06FD", "FEFEE0941A060102FD"},
      {"FEFE94E004FD", "FEFEE094040102FD"}}},
    {"DataModeOnShowsIn26",
     {{"FEFE94E01A060103FD", "FEFEE094FBFD"},
      {"FEFE94E02600FD", "FEFEE094260001"
                         "0103FD"}}},
    {"VfoCommandsRefused",
     {{"FEFE94E007FD", "FEFEE094FAFD"},
      {"FEFE94E00702FD", "FEFEE094FAFD"},
      {"FEFE94E007A0FD", "FEFEE094FAFD"},
      {"FEFE94E02502FD", "FEFEE094FAFD"},
      {"FEFE94E025FD", "FEFEE094FAFD"},
      {"FEFE94E0250100000001FD", "FEFEE094FAFD"},
      {"FEFE94E02602FD", "FEFEE094FAFD"},
      {"FEFE94E0260101FD", "FEFEE094FAFD"},
      {"FEFE94E0260101"
       "00FD",
       "FEFEE094FAFD"}}},
    {"VfoFrequencyOutsideTheRange",
     {{"FEFE94E025010000000001FD", "FEFEE094FAFD"},
      {"FEFE94E025009999020000FD", "FEFEE094FAFD"},
      {"FEFE94E02500000000A001FD", "FEFEE094FAFD"},
      {"FEFE94E02501FD", "FEFEE09425010040071400FD"}}},
    {"VfoModeRefused",
     {{"FEFE94E0260006"
       "0001FD",
       "FEFEE094FAFD"},
      {"FEFE94E0260009"
       "0001FD",
       "FEFEE094FAFD"},
      {"FEFE94E0260101"
       "0201FD",
       "FEFEE094FAFD"},
      {"FEFE94E0260101"
       "0004FD",
       "FEFEE094FAFD"},
      {"FEFE94E0260101"
       "0000FD",
       "FEFEE094FAFD"},
      {"FEFE94E02601FD", "FEFEE094260101"
                         "0001FD"}}},
    {"KeyerSpeed",
     {{"FEFE94E0140CFD", "FEFEE094140C0085FD"},
      {"FEFE94E0140C0255FD", "FEFEE094FBFD"},
      {"FEFE94E0140CFD", "FEFEE094140C0255FD"},
      {"FEFE94E0140C0256FD", "FEFEE094FAFD"},
      {"FEFE94E0140C0A00FD", "FEFEE094FAFD"},
      {"FEFE94E0140C00FD", "FEFEE094FAFD"},
      {"FEFE94E0140CFD", "FEFEE094140C0255FD"}}},
    {"MetersOnReceive",
     {{"FEFE94E01502FD", "FEFEE09415020120FD"},
      {"FEFE94E01511FD", "FEFEE09415110000FD"},
      {"FEFE94E01512FD", "FEFEE09415120000FD"},
      {"FEFE94E01513FD", "FEFEE09415130000FD"},
      {"FEFE94E01514FD", "FEFEE094FAFD"},
      {"FEFE94E0151100FD", "FEFEE094FAFD"}}},
    {"MetersOnTheAirAtFullPower",
     {{"FEFE94E01C0001FD", "FEFEE094FBFD"},
      {"FEFE94E01502FD", "FEFEE09415020000FD"},
      {"FEFE94E01511FD", "FEFEE09415110213FD"},
      {"FEFE94E01512FD", "FEFEE09415120029FD"},
      {"FEFE94E01513FD", "FEFEE09415130040FD"},
      {"FEFE94E01C0000FD", "FEFEE094FBFD"},
      {"FEFE94E01511FD", "FEFEE09415110000FD"},
      {"FEFE94E01502FD", "FEFEE09415020120FD"}}},
    {"PoFollowsThePowerLevel",
     {{"FEFE94E01C0001FD", "FEFEE094FBFD"},
      {"FEFE94E0140A0128FD", "FEFEE094FBFD"},
      {"FEFE94E01511FD", "FEFEE09415110143FD"},
      {"FEFE94E0140A0000FD", "FEFEE094FBFD"},
      {"FEFE94E01511FD", "FEFEE09415110000FD"}}},
    {"CwRefusedOutsideCwMode",
     {{"FEFE94E0174351FD", "FEFEE094FAFD"},
      {"FEFE94E00605FD", "FEFEE094FBFD"},
      {"FEFE94E0174351FD", "FEFEE094FAFD"},
      {"FEFE94E00608FD", "FEFEE094FBFD"},
      {"FEFE94E0174351FD", "FEFEE094FAFD"},
      {"FEFE94E01C00FD", "FEFEE0941C0000FD"}}},
    {"CwAcceptedInCwAndCwR",
     {{"FEFE94E00603FD", "FEFEE094FBFD"},
      {"FEFE94E0174351FD", "FEFEE094FBFD"},
      {"FEFE94E017FFFD", "FEFEE094FBFD"},
      {"FEFE94E00607FD", "FEFEE094FBFD"},
      {"FEFE94E0174351FD", "FEFEE094FBFD"},
      {"FEFE94E017FFFD", "FEFEE094FBFD"}}},
    {"CwTextRefused",
     {{"FEFE94E00603FD", "FEFEE094FBFD"},
      {"FEFE94E017FD", "FEFEE094FAFD"},
      {"FEFE94E0174323FD", "FEFEE094FAFD"},
      {"FEFE94E0174301FD", "FEFEE094FAFD"},
      {"FEFE94E01743FFFD", "FEFEE094FAFD"},
      // 31 characters: one more than a frame carries.
      {"FEFE94E017"
       "41414141414141414141"
       "41414141414141414141"
       "41414141414141414141"
       "41FD",
       "FEFEE094FAFD"},
      {"FEFE94E01C00FD", "FEFEE0941C0000FD"}}},
    {"CwStopIsAcceptedInAnyMode", {{"FEFE94E017FFFD", "FEFEE094FBFD"}}},
};

// Pairs the fixture's simulator and line with one script row, giving one test per row of kScripts.
class ScriptTest : public SimTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptTest, EveryExchangeGetsItsReply)
{
    // Each step streams its command on failure, so the message names the exchange that went wrong.
    for (const Step& step : GetParam().steps) {
        const QByteArray expected = fromHex(step.reply);
        // Both sides go through toHex().toUpper(), so a mismatch prints two readable hex frames
        // instead of raw bytes.
        EXPECT_EQ(line->exchange(step.command, int(expected.size())).toHex().toUpper(), expected.toHex().toUpper())
            << step.command;
    }
    // After the last step the line must stay quiet for 50 ms. This catches a second reply or a
    // broadcast that a command should not have caused.
    EXPECT_TRUE(line->readFor(50).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transceiver, ScriptTest, ::testing::ValuesIn(kScripts), RowName{});

// ---- VFOs and split in the state ------------------------------------------------------

TEST_F(SimTest, VfoAndSplitShowInTheState)
{
    // Writes 7.02355 MHz into the unselected VFO, leaving the selected one on 14.074 MHz.
    ASSERT_EQ(line->exchange("FEFE94E025015035020700FD", 6), kAccepted);
    // Gives the unselected VFO its own mode and filter; the state getters below must show them
    // apart from the selected VFO.
    ASSERT_EQ(line->exchange("FEFE94E0260103"
                             "0002FD",
                             6),
              kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E00F01FD", 6), kAccepted);
    EXPECT_FALSE(sim->vfoBSelected());
    EXPECT_TRUE(sim->split());
    EXPECT_EQ(sim->unselectedFrequencyHz(), 7023550);
    EXPECT_EQ(sim->unselectedMode(), 0x03);
    EXPECT_EQ(sim->unselectedFilter(), 0x02);
    EXPECT_EQ(sim->unselectedDataMode(), 0x00);
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    // With split on, the transmit frequency comes from the unselected VFO, so it differs from
    // frequencyHz().
    EXPECT_EQ(sim->transmitFrequencyHz(), 7023550);  // split: on the other one
    // Selecting VFO B makes the two VFOs trade roles: the values set as unselected become the
    // selected ones, and 14.074 MHz becomes the unselected frequency.
    ASSERT_EQ(line->exchange("FEFE94E00701FD", 6), kAccepted);
    EXPECT_TRUE(sim->vfoBSelected());
    EXPECT_EQ(sim->frequencyHz(), 7023550);
    EXPECT_EQ(sim->mode(), 0x03);
    EXPECT_EQ(sim->unselectedFrequencyHz(), 14074000);
    // And the setters reach what the commands read.
    sim->setSplit(false);
    // VFO B is selected now, so with split off the transmit frequency is B's 7023550 and no longer
    // the unselected 14.074 MHz.
    EXPECT_EQ(sim->transmitFrequencyHz(), 7023550);  // no split: on the selected one
    // This setter must reach the 25 01 read. 3573000 Hz is sent least significant pair first as 00
    // 30 57 03 00, which is the reply below.
    sim->setUnselectedFrequencyHz(3573000);
    // setSplit(false) shows in the split read as 00, the same reply the command form gives.
    EXPECT_EQ(line->exchange("FEFE94E00FFD", 7), fromHex("FEFEE0940F00FD"));
    EXPECT_EQ(line->exchange("FEFE94E02501FD", 12), fromHex("FEFEE09425010030570300FD"));
}

// ---- meters ---------------------------------------------------------------------------

TEST(SimMeterScale, PoFollowsStraightLinesThroughItsPoints)
{
    // The reading is piecewise linear: 0 gives 0, 128 gives 143, 255 gives 213. A quarter level of
    // 64 gives 72, half of the 143 at 128.
    EXPECT_EQ(civsim::powerMeterReading(0), 0);
    EXPECT_EQ(civsim::powerMeterReading(255), 213);
    EXPECT_EQ(civsim::powerMeterReading(128), 143);  // just over half
    EXPECT_EQ(civsim::powerMeterReading(64), 72);    // a quarter: half of 143
    // Walks the whole 1..255 range, so no step of the interpolation may fall below its neighbour.
    for (int level = 1; level <= 255; ++level)
        EXPECT_GE(civsim::powerMeterReading(level), civsim::powerMeterReading(level - 1)) << level;
}

// Values set directly must come back through the meter commands as packed decimal. SWR 80 reads
// 0080, ALC 120 reads 0120, and power 64 gives Po 72, matching powerMeterReading(64).
TEST_F(SimTest, MeterSettersShowOnTheAir)
{
    sim->setSwrReading(80);
    sim->setAlcReading(120);
    sim->setPower(64);
    // Needed because on receive the Po, SWR and ALC reads give 0000, as MetersOnReceive shows.
    sim->setTransmitting(true);
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_EQ(line->exchange("FEFE94E01512FD", 9), fromHex("FEFEE09415120080FD"));
    EXPECT_EQ(line->exchange("FEFE94E01513FD", 9), fromHex("FEFEE09415130120FD"));
    EXPECT_EQ(line->exchange("FEFE94E01511FD", 9), fromHex("FEFEE09415110072FD"));
    // 1C 00 reports 01 while the set transmit flag is on.
    EXPECT_EQ(line->exchange("FEFE94E01C00FD", 8), fromHex("FEFEE0941C0001FD"));
}

TEST_F(SimTest, SMeterWandersAroundItsLevelOnReceive)
{
    // Level 100 with noise 3 keeps every read within 97..103.
    sim->setSMeter(100);
    sim->setSMeterNoise(3);
    std::set<int> seen;
    // Forty reads make it very unlikely that random noise gives a single value every time, and
    // seen.size() > 1 relies on that.
    for (int i = 0; i < 40; ++i) {
        const QByteArray r = line->exchange("FEFE94E01502FD", 9);
        ASSERT_EQ(r.size(), 9);
        ASSERT_EQ(r.left(6), fromHex("FEFEE0941502"));
        // The two reply bytes are taken as their hex digits, so 01 03 becomes "0103", which reads
        // as 103.
        const int reading = r.mid(6, 2).toHex().toInt();  // packed decimal reads as its digits
        EXPECT_GE(reading, 97);
        EXPECT_LE(reading, 103);
        seen.insert(reading);
    }
    EXPECT_GT(seen.size(), 1u);  // it does wander
    // Never below zero, and the noise does not reach the air.
    sim->setSMeter(0);
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(line->exchange("FEFE94E01502FD", 9).mid(6, 2).toHex().toInt(), 0);
    // On transmit the S-meter reads 0000 every time, whatever the noise.
    sim->setTransmitting(true);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(line->exchange("FEFE94E01502FD", 9), fromHex("FEFEE09415020000FD"));
}

// ---- CW -------------------------------------------------------------------------------

TEST(SimKeyer, SpeedAndKeyingTime)
{
    // Keyer levels 0..255 map onto 6..48 words a minute, with 85 giving 20.
    EXPECT_EQ(civsim::wordsPerMinute(0), 6);
    EXPECT_EQ(civsim::wordsPerMinute(85), 20);
    EXPECT_EQ(civsim::wordsPerMinute(255), 48);
    // PARIS: at 20 words a minute a dot is 60 ms and a word of five characters 3 s.
    EXPECT_EQ(civsim::keyingTime(5, 20), std::chrono::milliseconds(3000));
    EXPECT_EQ(civsim::keyingTime(1, 48), std::chrono::milliseconds(250));
    EXPECT_EQ(civsim::keyingTime(1, 6), std::chrono::milliseconds(2000));
}

TEST(SimKeyer, CharactersItKeys)
{
    // A std::string built from the literal stops before its terminating NUL, so NUL is tested only
    // in the refused list.
    for (char c : std::string("AZaz09 /?.,-=+@'():;\"!&_$"))
        EXPECT_TRUE(civsim::isCwCharacter(c)) << c;
    // Covers NUL, control bytes, DEL and 0xFF besides punctuation. The failure message streams the
    // byte as a number so that unprintable ones show.
    for (char c : {'#', '%', '*', '<', '>', '[', ']', '^', '~', '\0', '\x01', '\x7F', '\xFF'})
        EXPECT_FALSE(civsim::isCwCharacter(c)) << int(quint8(c));
}

// Waits until the keying ends; how long it took.
qint64 waitForKeyingEnd(const SimulatedTransceiver& sim, SteadyClock::time_point since, int timeoutMs)
{
    // Polls every 5 ms. If the timeout comes first while keying still runs, the result is at least
    // timeoutMs and the caller's sendingCW check fails.
    while (sim.sendingCW() && msSince(since) < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return msSince(since);
}

TEST_F(SimTest, CwTakesItsKeyingTimeOnTheAirThenEnds)
{
    // CW text is refused outside modes 03 and 07, as the CW scripts show, so the mode is set
    // first.
    sim->setMode(0x03, 0x01);
    // Keyer level 255 gives 48 wpm, which is 250 ms a character.
    ASSERT_EQ(line->exchange("FEFE94E0140C0255FD", 6), kAccepted);  // 48 wpm: 250 ms a character
    const auto start = SteadyClock::now();
    // Seven characters at 250 ms set a floor of 1750 ms on the time before keying can end.
    ASSERT_EQ(line->exchange("FEFE94E01743512054455354FD", 6), kAccepted);  // "CQ TEST", 7 characters
    EXPECT_TRUE(sim->sendingCW());
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_EQ(sim->cwText(), QStringLiteral("CQ TEST"));
    // Keying puts the set on the air itself, and Po reads 0213, the full-power reading of
    // powerMeterReading(255).
    EXPECT_EQ(line->exchange("FEFE94E01511FD", 9), fromHex("FEFEE09415110213FD"));
    EXPECT_EQ(line->exchange("FEFE94E01C00FD", 8), fromHex("FEFEE0941C0001FD"));
    // Ten seconds is far above the expected 1750 ms; it only bounds the wait if keying never ends.
    const qint64 took = waitForKeyingEnd(*sim, start, 10000);
    EXPECT_FALSE(sim->sendingCW());
    EXPECT_GE(took, 7 * 250);
    // Off the air again by itself.
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(line->exchange("FEFE94E01511FD", 9), fromHex("FEFEE09415110000FD"));
    EXPECT_EQ(line->exchange("FEFE94E01C00FD", 8), fromHex("FEFEE0941C0000FD"));
}

TEST_F(SimTest, CwAtTheSlowestSpeedKeysOnUntilStopped)
{
    sim->setMode(0x07, 0x01);
    // At 6 wpm two characters take 4 s, so keying is sure to still run at the 500 ms check.
    ASSERT_EQ(line->exchange("FEFE94E0140C0000FD", 6), kAccepted);  // 6 wpm: 2 s a character
    ASSERT_EQ(line->exchange("FEFE94E0174545FD", 6), kAccepted);
    // A text that comes meanwhile follows the first.
    ASSERT_EQ(line->exchange("FEFE94E01754FD", 6), kAccepted);
    EXPECT_EQ(sim->cwText(), QStringLiteral("EET"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(sim->sendingCW());
    // 17 FF stops keying at once and also ends transmit, without waiting for the queued text.
    ASSERT_EQ(line->exchange("FEFE94E017FFFD", 6), kAccepted);
    EXPECT_FALSE(sim->sendingCW());
    EXPECT_FALSE(sim->isTransmitting());
}

TEST_F(SimTest, ReceiveEndsCwKeying)
{
    sim->setMode(0x03, 0x01);
    // The slowest speed keeps keying running long enough for the receive command to be what ends
    // it.
    sim->setKeyerLevel(0);
    EXPECT_EQ(sim->keyerWordsPerMinute(), 6);
    ASSERT_EQ(line->exchange("FEFE94E0174545FD", 6), kAccepted);
    ASSERT_TRUE(sim->sendingCW());
    // 1C 00 00 puts the set on receive, which must also end keying.
    ASSERT_EQ(line->exchange("FEFE94E01C0000FD", 6), kAccepted);
    EXPECT_FALSE(sim->sendingCW());
}

TEST_F(SimTest, CwTextOfThirtyCharactersIsAccepted)
{
    // Thirty characters is the most a frame carries; CwTextRefused shows 31 refused.
    sim->setMode(0x03, 0x01);
    sim->setKeyerLevel(255);
    const QByteArray text = "CQ CQ DE TEST TEST/P 599 73 K?";
    ASSERT_EQ(text.size(), 30);
    // The text is raw ASCII, not hex, so the frame is built as bytes and written directly instead
    // of going through exchange.
    ASSERT_TRUE(line->write(fromHex("FEFE94E017") + text + fromHex("FD")));
    EXPECT_EQ(line->read(6), kAccepted);
    EXPECT_EQ(sim->cwText(), QString::fromLatin1(text));
    // Stops keying that would otherwise run on for about 7.5 s at 48 wpm.
    ASSERT_EQ(line->exchange("FEFE94E017FFFD", 6), kAccepted);
}

TEST_F(SimTest, SwitchingOffEndsKeying)
{
    sim->setMode(0x03, 0x01);
    sim->setKeyerLevel(0);
    ASSERT_EQ(line->exchange("FEFE94E0174545FD", 6), kAccepted);
    // 18 00 switches the set off, and that must end both keying and transmit.
    ASSERT_EQ(line->exchange("FEFE94E01800FD", 6), kAccepted);
    EXPECT_FALSE(sim->sendingCW());
    EXPECT_FALSE(sim->isTransmitting());
}

// ---- band registers -------------------------------------------------------------------

TEST(SimBandRegister, DataAndToneBytes)
{
    // The first byte carries data mode and tone type as two nibbles, 1 and 2 giving 0x12. Each
    // tone takes three packed-decimal bytes: 885 becomes 00 08 85 and 1318 becomes 00 13 18.
    const auto bytes = BandRegister::dataAndTone(1, 2, 885, 1318);
    EXPECT_EQ(bytes, (std::array<quint8, 7>{0x12, 0x00, 0x08, 0x85, 0x00, 0x13, 0x18}));
    const BandRegister r{7074000, 0x01, 0x01, bytes};
    EXPECT_EQ(r.dataMode(), 1);
    EXPECT_EQ(r.toneType(), 2);
    EXPECT_EQ(r.repeaterToneDeciHz(), 885);
    EXPECT_EQ(r.squelchToneDeciHz(), 1318);
    // A 0x0A nibble is not a decimal digit, so the repeater tone reads as -1. The all-zero squelch
    // bytes read as 0.
    const BandRegister junk{7074000, 0x01, 0x01, {0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}};
    EXPECT_EQ(junk.repeaterToneDeciHz(), -1);
    EXPECT_EQ(junk.squelchToneDeciHz(), 0);
}

TEST_F(SimTest, RegisterWriteStoresDataAndToneAsSent)
{
    // Data on, tone squelch, 100.0 Hz repeater tone, 131.8 Hz squelch tone.
    ASSERT_EQ(line->exchange("FEFE94E01A010301"
                             "0040070700"
                             "0102"
                             "12001000001318"
                             "FD",
                             6),
              kAccepted);
    // The frequency part 0040070700 is 7074000 Hz when read least significant pair first.
    const BandRegister r = sim->bandRegister(3, 1);
    EXPECT_EQ(r.frequencyHz, 7074000);
    EXPECT_EQ(r.dataMode(), 1);
    EXPECT_EQ(r.toneType(), 2);
    EXPECT_EQ(r.repeaterToneDeciHz(), 1000);
    EXPECT_EQ(r.squelchToneDeciHz(), 1318);
    // Reading the register back returns the same bytes that were written, 23 in all.
    EXPECT_EQ(line->exchange("FEFE94E01A010301FD", 23), fromHex("FEFEE0941A010301"
                                                                "0040070700"
                                                                "0102"
                                                                "12001000001318"
                                                                "FD"));
    // Refused writes leave it so.
    for (const char* refused : {"FEFE94E01A010301"
                                "0000004501"
                                "0102"
                                "00000885000885"
                                "FD",
                                "FEFE94E01A010301"
                                "0040070700"
                                "0602"
                                "00000885000885"
                                "FD"}) {
        // Each refused write must leave the register equal to r, so a partial store would fail
        // here.
        ASSERT_EQ(line->exchange(refused, 6), kRefused) << refused;
        EXPECT_EQ(sim->bandRegister(3, 1), r);
    }
}

// ---- the frequency range --------------------------------------------------------------

TEST_F(SimTest, AWiderRangeMakesItKinder)
{
    // Widening the range lets 1.296 GHz and 144.174 MHz through; neither is accepted under the
    // default range, as the scripts refuse out-of-range values.
    sim->setFrequencyRange(30'000, 9'999'999'999);
    EXPECT_EQ(line->exchange("FEFE94E0050000009612FD", 6), kAccepted);
    EXPECT_EQ(sim->frequencyHz(), 1'296'000'000);
    EXPECT_EQ(line->exchange("FEFE94E0250100401744"
                             "01FD",
                             6),
              kAccepted);
    EXPECT_EQ(sim->unselectedFrequencyHz(), 144'174'000);
    // After narrowing to 1.8–2 MHz, the starting 14.074 MHz is refused. 0000840100 read backwards
    // is 1840000 Hz, which is inside the range and accepted.
    sim->setFrequencyRange(1'800'000, 2'000'000);
    EXPECT_EQ(line->exchange("FEFE94E0050040071400FD", 6), kRefused);
    EXPECT_EQ(line->exchange("FEFE94E0050000840100FD", 6), kAccepted);
}

// ---- transceive -----------------------------------------------------------------------

struct PanelCase {
    const char* name;
    // Acts on the simulator as a front-panel change would, as opposed to a command from the
    // controller.
    std::function<void(SimulatedTransceiver&)> change;
    // Hex of the one frame every listener should get unasked after the change.
    const char* broadcast;
};

const PanelCase kPanel[] = {
    {"Frequency", [](SimulatedTransceiver& s) { s.setFrequencyFromPanel(7023550); }, "FEFE0094005035020700FD"},
    {"FrequencyToTheHertz", [](SimulatedTransceiver& s) { s.setFrequencyFromPanel(29450158); },
     "FEFE0094005801452900FD"},
    {"Mode", [](SimulatedTransceiver& s) { s.setModeFromPanel(0x03, 0x02); }, "FEFE0094010302FD"},
    {"ModeCwR", [](SimulatedTransceiver& s) { s.setModeFromPanel(0x07, 0x01); }, "FEFE0094010701FD"},
};

class PanelTest : public SimTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, IsToldToEveryListenerAtOnce)
{
    // Transceive broadcasts are on unless turned off.
    EXPECT_TRUE(sim->transceiveBroadcasts());
    GetParam().change(*sim);
    const QByteArray expected = fromHex(GetParam().broadcast);
    EXPECT_EQ(line->read(int(expected.size())).toHex().toUpper(), expected.toHex().toUpper());
    // Exactly one frame: the line must then stay quiet for kQuietMs.
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
}

TEST_P(PanelTest, TransceiveOffTellsNothingButChangesAll)
{
    sim->setTransceiveBroadcasts(false);
    EXPECT_FALSE(sim->transceiveBroadcasts());
    const qint64 hz = sim->frequencyHz();
    const quint8 mode = sim->mode();
    GetParam().change(*sim);
    // Each change moves either the frequency or the mode, so one of the two must differ even
    // though nothing is sent.
    EXPECT_TRUE(sim->frequencyHz() != hz || sim->mode() != mode);
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
}

TEST_P(PanelTest, SwitchedOffOrSilentTellsNothing)
{
    // The first pass switches the set off, the second injects the Silence fault. Both are undone
    // after each pass, so the second pass starts from a working set.
    for (bool off : {true, false}) {
        if (off)
            sim->setOn(false);
        else
            sim->setFault(Fault::Silence, true);
        GetParam().change(*sim);
        EXPECT_TRUE(line->readFor(kQuietMs).isEmpty()) << off;
        sim->setOn(true);
        sim->clearFaults();
    }
}

INSTANTIATE_TEST_SUITE_P(Transceive, PanelTest, ::testing::ValuesIn(kPanel), RowName{});

TEST(SimTransceive, OffFromTheStartWithTheOption)
{
    // The option sets transceive off from construction, before start, instead of through the
    // setter.
    Options options;
    options.transceive = false;
    SimulatedTransceiver sim(options);
    // The line is opened on portPath() only after start() succeeds.
    ASSERT_TRUE(sim.start());
    RawSlave line(sim.portPath());
    EXPECT_FALSE(sim.transceiveBroadcasts());
    sim.setFrequencyFromPanel(7074000);
    EXPECT_TRUE(line.readFor(kQuietMs).isEmpty());
    // The panel change takes effect even though no broadcast went out.
    EXPECT_EQ(sim.frequencyHz(), 7074000);
}

// What the controller changed itself is not told back to it.
const char* const kControllerSets[] = {
    "FEFE94E0055035020700FD",
    "FEFE94E0060302FD",
    "FEFE94E00605FD",
    "FEFE94E00701FD",
    "FEFE94E007B0FD",
    "FEFE94E00F01FD",
    "FEFE94E025005035020700FD",
    "FEFE94E025015035020700FD",
    "FEFE94E0260003"
    "0002FD",
    "FEFE94E01A060102FD",
    "FEFE94E0140A0128FD",
    "FEFE94E01A010301"
    "5035020700"
    "0302"
    "00000885000885"
    "FD",
};

class ControllerSetTest : public SimTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ControllerSetTest, IsNotToldBack)
{
    // The controller gets only its reply and no broadcast echoing its own change.
    EXPECT_EQ(line->exchange(GetParam(), 6), kAccepted);
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Transceive, ControllerSetTest, ::testing::ValuesIn(kControllerSets));

TEST_F(SimTest, DirectSettersTellNothing)
{
    // Direct setters change state without the panel path, so they send nothing.
    sim->setFrequencyHz(7074000);
    sim->setMode(0x00, 0x01);
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
}

// Each step of the dial is told; with transceive off it turns all the same, silently.
TEST_F(SimTest, DialStepsAreToldOneByOne)
{
    sim->setFrequencyHz(7074000);
    // Starts the dial turning; it keeps stepping until setDial(0).
    sim->setDial(50);
    // Twenty steps: twenty frequencies, and the mode after the tenth and the twentieth.
    constexpr int kLength = 20 * 11 + 2 * 8;
    const QByteArray got = line->read(kLength, 5000);
    // The dial is stopped before the size assertion, so a failure does not leave it turning.
    sim->setDial(0);
    ASSERT_EQ(got.size(), kLength);
    int modes = 0;
    qint64 last = 7074000;
    int frequencies = 0;
    for (int at = 0; at < got.size();) {
        ASSERT_EQ(got.mid(at, 4), fromHex("FEFE0094")) << at;
        // Command byte 0x01 marks a mode frame; it must come only when the frequency count is a
        // multiple of ten.
        if (quint8(got[at + 4]) == 0x01) {
            EXPECT_EQ(got.mid(at, 8), fromHex("FEFE0094010101FD"));
            EXPECT_EQ(frequencies % 10, 0) << frequencies;
            ++modes;
            at += 8;
            continue;
        }
        ASSERT_EQ(quint8(got[at + 4]), 0x00);
        qint64 hz = 0;
        // Reads the five frequency bytes from the last to the first, each byte's hex digits taken
        // as two decimal digits. 50 35 02 07 00 therefore gives 7023550.
        for (int i = 4; i >= 0; --i)
            hz = hz * 100 + got.mid(at + 5 + i, 1).toHex().toInt();
        // Each told frequency is exactly one kDialStepHz above the previous one, starting from
        // 7074000, so no step may be skipped or merged.
        EXPECT_EQ(hz, last + SimulatedTransceiver::kDialStepHz);
        last = hz;
        ++frequencies;
        at += 11;
    }
    EXPECT_EQ(frequencies, 20);
    EXPECT_EQ(modes, 2);

    // Drains anything the dial sent after the 236 bytes were read, so it does not count against
    // the silent part.
    line->readFor(50);
    sim->setTransceiveBroadcasts(false);
    const qint64 before = sim->frequencyHz();
    sim->setDial(50);
    EXPECT_TRUE(line->readFor(300).isEmpty());
    sim->setDial(0);
    // With transceive off the dial still moves the frequency, only silently.
    EXPECT_GT(sim->frequencyHz(), before);
}

TEST_F(SimTest, TheFaultBroadcastsEvenWithTransceiveOff)
{
    sim->setTransceiveBroadcasts(false);
    // The Broadcast fault sends the current 14.074 MHz frame even with transceive off.
    sim->setFault(Fault::Broadcast, true);
    EXPECT_EQ(line->read(11, 3000), fromHex("FEFE0094000040071400FD"));
}

// ---- waking up ------------------------------------------------------------------------

struct WakeCase {
    const char* name;
    int bitsPerSecond;
    // The fewest FE bytes before a frame that wake a set that is switched off.
    int run;  // FE bytes it needs
};

// The run grows with the rate; an unpaced line (0) needs the same 13 as 9600.
const WakeCase kWake[] = {
    {"At4800", 4800, 7},    {"At9600", 9600, 13},      {"At19200", 19200, 25}, {"At38400", 38400, 50},
    {"At57600", 57600, 75}, {"At115200", 115200, 150}, {"Unpaced", 0, 13},
};

QByteArray switchOn(int run)
{
    // A run of FE bytes followed by the rest of an 18 01 switch-on frame.
    return QByteArray(run, char(0xFE)) + fromHex("94E01801FD");
}

class WakeTest : public SimTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakeTest, OneShortSleepsOnTheRunWakes)
{
    const WakeCase& c = GetParam();
    sim->setBitsPerSecond(c.bitsPerSecond);
    EXPECT_EQ(sim->wakeUpPreamble(), c.run);
    EXPECT_EQ(civsim::wakeUpPreamble(c.bitsPerSecond), c.run);
    // Switches the set off first, with 5 s allowed for the reply.
    ASSERT_EQ(line->exchange("FEFE94E01800FD", 6, 5000), kAccepted);
    ASSERT_FALSE(sim->isOn());

    // One FE short of the run: no reply, and the set stays off.
    ASSERT_TRUE(line->write(switchOn(c.run - 1)));
    // The extra 150 ms gives slow rates time to deliver the whole run before silence is judged.
    EXPECT_TRUE(line->readFor(kQuietMs + 150).isEmpty());
    EXPECT_FALSE(sim->isOn());

    ASSERT_TRUE(line->write(switchOn(c.run)));
    EXPECT_EQ(line->read(6, 5000), kAccepted);
    EXPECT_TRUE(sim->isOn());
    // Waking keeps the state: the frequency still reads 14.074 MHz.
    EXPECT_EQ(line->exchange("FEFE94E003FD", 11, 5000), fromHex("FEFEE094030040071400FD"));
}

INSTANTIATE_TEST_SUITE_P(Wake, WakeTest, ::testing::ValuesIn(kWake), RowName{});

// The link has always sent sixteen at 9600; that must go on working.
TEST_F(SimTest, SixteenAt9600Wakes)
{
    sim->setBitsPerSecond(9600);
    sim->setOn(false);
    // Sixteen is more than the 13 needed at 9600, so a longer run must also wake the set.
    ASSERT_TRUE(line->write(switchOn(16)));
    EXPECT_EQ(line->read(6, 5000), kAccepted);
    EXPECT_TRUE(sim->isOn());
}

TEST(SimWakeUp, OtherRatesNeedTheSameTimeOfFe)
{
    // Rates below 4800 need no fewer than 7, while 230400 needs 300, twice the 150 at 115200.
    EXPECT_EQ(civsim::wakeUpPreamble(1200), 7);
    EXPECT_EQ(civsim::wakeUpPreamble(2400), 7);
    EXPECT_EQ(civsim::wakeUpPreamble(230400), 300);
}

}  // namespace
