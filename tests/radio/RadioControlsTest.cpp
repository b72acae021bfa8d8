// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's control operations against the simulated transceiver: the frames each set
// sends for its value and the value read back; values at and past the edges of the table
// refused with nothing sent; a tuning with its reply broken off released.
#include "radio/TransmitGuard.h"

#include "tests/radio/SimRadioFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using rig::TControl;

namespace {
using civtest::PrintTo;
using civtest::settled;
using civtest::SimRadioTest;
using civtest::waitUntil;

class RadioControlsTest : public SimRadioTest {
protected:
    // Runs before the radio connects, so each test starts with the simulator in this mode and
    // filter. The width tests rely on it being a mode that has widths; FmHasNoWidthToSetOrRead
    // switches to 0x05 to show the opposite.
    void beforeConnect() override { sim->setMode(0x01, 1); }  // USB, FIL1
};

// ---- Sets by value, read back ----

struct ControlSet {
    // Used as the test name's suffix through the instantiation's name lambda.
    const char* name;
    TControl control;
    int value;
    // The single command the set must send, as hex text. The value follows command and subcommand,
    // e.g. AF 255 is 14 01 0255, RF 0 is 14 02 0000, preamp 2 is 16 02 02.
    QString frame;
};

class ControlSetTest : public RadioControlsTest, public testing::WithParamInterface<ControlSet> {};

TEST_P(ControlSetTest, SendsItsFrameAndReadsBack)
{
    const ControlSet& c = GetParam();
    // The set runs before any read, so the log holds only the set's frames.
    ASSERT_TRUE(settled(radio->SetControl(c.control, c.value)).ok());
    // Exactly one frame: the set neither reads first nor repeats itself.
    EXPECT_EQ(commands(), QStringList{c.frame});
    // Reading back shows the simulator kept the value, not just that a frame went out.
    const TRadioResult<int> read = settled(radio->ReadControl(c.control));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, ControlSetTest,
    testing::Values(ControlSet{"af_highest", TControl::AfGain, 255, QStringLiteral("14010255")},
                    ControlSet{"rf_lowest", TControl::RfGain, 0, QStringLiteral("14020000")},
                    ControlSet{"pbt_in_centre", TControl::PbtInner, 128, QStringLiteral("14070128")},
                    ControlSet{"attenuator_20db", TControl::Attenuator, 20, QStringLiteral("1120")},
                    ControlSet{"preamp_2", TControl::Preamp, 2, QStringLiteral("160202")},
                    ControlSet{"agc_slow", TControl::Agc, 3, QStringLiteral("161203")},
                    ControlSet{"nb_on", TControl::NoiseBlanker, 1, QStringLiteral("162201")},
                    ControlSet{"rit_on", TControl::RitOn, 1, QStringLiteral("210101")},
                    ControlSet{"xit_on", TControl::XitOn, 1, QStringLiteral("210201")}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Refusals at the edges: Invalid, and nothing sent ----

struct Refusal {
    const char* name;
    // The call to make on the radio; a lambda so one row can use SetControl, SetRitOffsetHz,
    // SetFilter or SetFilterWidthHz alike.
    std::function<TRadioFuture<TRadioOutcome>(TRadio&)> ask;
    QStringList frames;  // what goes out before the value is found wanting
};

class ControlRefusalTest : public RadioControlsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(ControlRefusalTest, IsInvalidWithNothingSet)
{
    const Refusal& c = GetParam();
    // Each row is just past an accepted value elsewhere in the file, e.g. attenuator 10 against
    // 20, preamp 3 against 2, AGC 0 against 3, offsets ±10000 against ±9999.
    EXPECT_EQ(settled(c.ask(*radio)).failure, TRadioFailure::Invalid);
    // An empty list means the refusal came before anything was sent; the width rows expect only
    // the mode read.
    EXPECT_EQ(commands(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, ControlRefusalTest,
    testing::Values(
        Refusal{"level_past_255", [](TRadio& r) { return r.SetControl(TControl::AfGain, 256); }, {}},
        Refusal{"level_below_0", [](TRadio& r) { return r.SetControl(TControl::Squelch, -1); }, {}},
        Refusal{"attenuator_not_a_choice", [](TRadio& r) { return r.SetControl(TControl::Attenuator, 10); }, {}},
        Refusal{"preamp_3", [](TRadio& r) { return r.SetControl(TControl::Preamp, 3); }, {}},
        Refusal{"agc_0", [](TRadio& r) { return r.SetControl(TControl::Agc, 0); }, {}},
        Refusal{"switch_2", [](TRadio& r) { return r.SetControl(TControl::Vox, 2); }, {}},
        // The tuner's tuning is StartTuning's, under the guard.
        Refusal{"tuner_tuning", [](TRadio& r) { return r.SetControl(TControl::Tuner, 2); }, {}},
        Refusal{"offset_past_9999", [](TRadio& r) { return r.SetRitOffsetHz(10000); }, {}},
        Refusal{"offset_below_minus_9999", [](TRadio& r) { return r.SetRitOffsetHz(-10000); }, {}},
        Refusal{"filter_0", [](TRadio& r) { return r.SetFilter(0); }, {}},
        Refusal{"filter_4", [](TRadio& r) { return r.SetFilter(4); }, {}},
        Refusal{"width_0", [](TRadio& r) { return r.SetFilterWidthHz(0); }, {}},
        // The mode is read first: the widths are the mode's.
        Refusal{"width_off_its_step", [](TRadio& r) { return r.SetFilterWidthHz(2450); }, {QStringLiteral("04")}},
        Refusal{"width_past_3600", [](TRadio& r) { return r.SetFilterWidthHz(3700); }, {QStringLiteral("04")}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Filter, width and offset ----

TEST_F(RadioControlsTest, TheWidthIsTheModesAndTheFilterKeepsTheMode)
{
    // The set reads the mode first (04), then sends the index: 2400 Hz is 18 steps of 100 Hz above
    // 600 Hz, so 10 + 18 = 28, the last byte of 1A0328. By the same count 3600 Hz is index 40 and
    // 2450 Hz falls between steps.
    ASSERT_TRUE(settled(radio->SetFilterWidthHz(2400)).ok());
    // 600 Hz is index 10, then 100 Hz steps.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("04"), QStringLiteral("1A0328")}));
    const TRadioResult<int> width = settled(radio->ReadFilterWidthHz());
    ASSERT_TRUE(width.ok());
    EXPECT_EQ(width.value, 2400);

    // Reading the mode makes the remembered mode fresh, so its going stale after SetFilter can be
    // seen.
    settled(radio->GetCurrentMode());
    ASSERT_FALSE(radio->Last(TRadio::Value::Mode).stale);
    // Clears the log so only SetFilter's frames are compared.
    sim->clearLog();
    ASSERT_TRUE(settled(radio->SetFilter(2)).ok());
    // The filter set sends the mode just read (01) with the new filter (02), so the mode stays
    // USB.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("04"), QStringLiteral("060102")}));
    EXPECT_EQ(sim->filter(), 2);
    // Even though the mode was just read, the filter change marks it stale.
    EXPECT_TRUE(radio->Last(TRadio::Value::Mode).stale);
}

TEST_F(RadioControlsTest, FmHasNoWidthToSetOrRead)
{
    // Changed after connecting, straight in the simulator; the radio only learns of it from its
    // own mode read.
    sim->setMode(0x05, 1);
    EXPECT_EQ(settled(radio->SetFilterWidthHz(2400)).failure, TRadioFailure::Invalid);
    EXPECT_EQ(settled(radio->ReadFilterWidthHz()).failure, TRadioFailure::Invalid);
    // No width read frame 1A03 appears: both refusals come once FM is known.
    EXPECT_FALSE(commands().contains(QStringLiteral("1A03")));
}

struct Offset {
    const char* name;
    int hz;
    QString frame;
};

class RitOffsetTest : public RadioControlsTest, public testing::WithParamInterface<Offset> {};

TEST_P(RitOffsetTest, GoesAsDigitsAndSignAndReadsBack)
{
    const Offset& c = GetParam();
    ASSERT_TRUE(settled(radio->SetRitOffsetHz(c.hz)).ok());
    EXPECT_EQ(commands(), QStringList{c.frame});
    const TRadioResult<int> read = settled(radio->ReadRitOffsetHz());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value, c.hz);
}

// The offset goes as four digits in two pairs, low pair first, then a sign byte, 00 for plus and
// 01 for minus. E.g. −150 is 0150, sent as 50 01, then 01.
INSTANTIATE_TEST_SUITE_P(Radio, RitOffsetTest,
                         testing::Values(Offset{"highest", 9999, QStringLiteral("2100999900")},
                                         Offset{"lowest", -9999, QStringLiteral("2100999901")},
                                         Offset{"minus_150", -150, QStringLiteral("2100500101")},
                                         Offset{"zero", 0, QStringLiteral("2100000000")}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RadioControlsTest, AGainChangeMakesTheSMeterStaleUntilReadAgain)
{
    // Reading first makes the S meter fresh, so each later change can be seen to mark it stale or
    // not.
    ASSERT_TRUE(settled(radio->ReadMeter(rig::Meter::S)).ok());
    ASSERT_FALSE(radio->Last(TRadio::Value::SMeter).stale);
    ASSERT_TRUE(settled(radio->SetControl(TControl::RfGain, 100)).ok());
    EXPECT_FALSE(radio->Last(TRadio::Value::SMeter).stale);  // the RF gain is no gain ahead of the meter here
    ASSERT_TRUE(settled(radio->SetControl(TControl::Preamp, 1)).ok());
    EXPECT_TRUE(radio->Last(TRadio::Value::SMeter).stale);
    ASSERT_TRUE(settled(radio->ReadMeter(rig::Meter::S)).ok());
    EXPECT_FALSE(radio->Last(TRadio::Value::SMeter).stale);
}

// ---- The tuner ----

TEST_F(RadioControlsTest, ATuningWithItsReplyBrokenOffIsUnclearSentOnceAndReleased)
{
    // Breaks off the transceiver's reply to the tuning frame.
    sim->setFault(civsim::Fault::Collision, true);
    QObject client;
    std::optional<TRadioOutcome> tuned;
    // The client object stands for who asked; the callback fills tuned when the outcome is known.
    radio->Transmitter().StartTuning(&client, [&](TRadioOutcome o) { tuned = o; });
    // The guard counts as possibly keyed as soon as tuning starts, before any reply.
    EXPECT_TRUE(radio->Transmitter().MayBeTransmitting());
    ASSERT_TRUE(waitUntil([&] { return tuned.has_value(); }));
    // With the reply lost, the tuning may or may not have started, so the outcome is neither
    // success nor plain failure.
    EXPECT_EQ(tuned->failure, TRadioFailure::Unclear);
    // Sent exactly once: an unclear tuning is not retried.
    EXPECT_EQ(commands().count(QStringLiteral("1C0102")), 1);
    // Because the tuning may be running, a release frame 1C0000 follows.
    ASSERT_TRUE(waitUntil([&] { return commands().contains(QStringLiteral("1C0000")); }));
    EXPECT_TRUE(waitUntil([&] { return !radio->Transmitter().MayBeTransmitting() && !sim->isTransmitting(); }));
}

TEST_F(RadioControlsTest, ATuningAnsweredLeavesNothingKeyed)
{
    QObject client;
    std::optional<TRadioOutcome> tuned;
    radio->Transmitter().StartTuning(&client, [&](TRadioOutcome o) { tuned = o; });
    ASSERT_TRUE(waitUntil([&] { return tuned.has_value(); }));
    EXPECT_TRUE(tuned->ok());
    EXPECT_FALSE(radio->Transmitter().MayBeTransmitting());
    // An answered tuning sends only the tuning frame; no release is owed.
    EXPECT_EQ(commands(), QStringList{QStringLiteral("1C0102")});
    const TRadioResult<int> tuner = settled(radio->ReadControl(TControl::Tuner));
    ASSERT_TRUE(tuner.ok());
    EXPECT_EQ(tuner.value, 1);  // on, the antenna matched
}

}  // namespace
