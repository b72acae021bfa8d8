// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's typed operations against the simulated transceiver on a pseudo-terminal:
// a VFO named is the VFO set, whoever selected what meanwhile; what must go once goes
// once; keying of every kind ends with the transmitter released.
#include "radio/TransmitGuard.h"

#include "tests/radio/SimRadioFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using civsim::Fault;

namespace {
using civtest::PrintTo;
using civtest::settled;
using civtest::SimRadioTest;
using civtest::waitUntil;

class RadioOperationsTest : public SimRadioTest {
protected:
    // The frequencies VFO A and B hold, whichever is selected.
    std::pair<qint64, qint64> vfos() const
    {
        const qint64 selected = sim->frequencyHz();
        const qint64 other = sim->unselectedFrequencyHz();
        return sim->vfoBSelected() ? std::pair{other, selected} : std::pair{selected, other};
    }
};

// ---- A VFO by name ----

struct ByName {
    const char* name;
    std::optional<TVfoRef> selectFirst;  // nothing: the selection is not known
    TVfoRef target;
    QStringList frames;  // what the set sends
};

class VfoByNameTest : public RadioOperationsTest, public testing::WithParamInterface<ByName> {};

TEST_P(VfoByNameTest, TheNamedVfoTakesTheFrequency)
{
    const ByName& c = GetParam();
    if (c.selectFirst) {
        ASSERT_TRUE(settled(radio->SelectVfo(*c.selectFirst)).ok());
        sim->clearLog();
    } else {
        EXPECT_EQ(radio->SelectedVfo(), TVfoSelection::Unknown);
    }
    ASSERT_TRUE(settled(radio->SetVfoFrequencyHz(c.target, 7'012'345)).ok());
    EXPECT_EQ(commands(), c.frames);
    const auto [a, b] = vfos();
    EXPECT_EQ(c.target == TVfoRef::A ? a : b, 7'012'345);
    EXPECT_EQ(c.target == TVfoRef::A ? b : a, 14'074'000);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, VfoByNameTest,
    testing::Values(
        ByName{"A_while_A_is_selected", TVfoRef::A, TVfoRef::A, {QStringLiteral("054523010700")}},
        ByName{"B_while_A_is_selected", TVfoRef::A, TVfoRef::B, {QStringLiteral("25014523010700")}},
        ByName{"A_while_B_is_selected", TVfoRef::B, TVfoRef::A, {QStringLiteral("25014523010700")}},
        // Not known: selected in the same job, then the selected VFO is set.
        ByName{"A_not_known", std::nullopt, TVfoRef::A, {QStringLiteral("0700"), QStringLiteral("054523010700")}},
        ByName{"B_not_known", std::nullopt, TVfoRef::B, {QStringLiteral("0701"), QStringLiteral("054523010700")}}),
    [](const auto& row) { return std::string(row.param.name); });

// Two askers, one selecting, one setting each VFO by name: however their jobs fall, every
// frequency lands on the VFO it was meant for.
TEST_F(RadioOperationsTest, SelectionsRacingSetsByNameNeverMoveAFrequency)
{
    for (int i = 0; i < 100; ++i) {
        const qint64 hzA = 7'000'000 + i * 10;
        const qint64 hzB = 7'100'000 + i * 10;
        auto select = radio->SelectVfo(i % 2 ? TVfoRef::B : TVfoRef::A);
        auto setA = radio->SetVfoFrequencyHz(TVfoRef::A, hzA);
        auto setB = radio->SetVfoFrequencyHz(TVfoRef::B, hzB);
        ASSERT_TRUE(settled(select).ok());
        ASSERT_TRUE(settled(setA).ok());
        ASSERT_TRUE(settled(setB).ok());
        ASSERT_EQ(vfos(), (std::pair{hzA, hzB})) << "round " << i;
        ASSERT_EQ(radio->SelectedVfo(), i % 2 ? TVfoSelection::B : TVfoSelection::A);
    }
}

// ---- Sent once ----

TEST_F(RadioOperationsTest, ASwapWithItsReplyBrokenOffGoesOnceAndReadsBothVfosBack)
{
    sim->setUnselectedFrequencyHz(7'074'000);
    sim->setFault(Fault::Collision, true);
    const TRadioOutcome swapped = settled(radio->SwapVfos());
    sim->setFault(Fault::Collision, false);
    EXPECT_EQ(commands().count(QStringLiteral("07B0")), 1);
    // Its reply was the one broken off: it may have been done, and it was.
    EXPECT_EQ(swapped.failure, TRadioFailure::Unclear);
    EXPECT_EQ(sim->frequencyHz(), 7'074'000);
    // The radio tells what the VFOs hold now.
    EXPECT_EQ(radio->Last(TRadio::Value::FrequencyHz).value, QString::number(sim->frequencyHz()));
    EXPECT_FALSE(radio->Last(TRadio::Value::FrequencyHz).stale);
}

// ---- Remembered values after a key change ----

TEST_F(RadioOperationsTest, AKeyChangeMakesTheMetersStaleUntilReadAgain)
{
    ASSERT_TRUE(settled(radio->ReadMeter(rig::Meter::Po)).ok());
    ASSERT_TRUE(settled(radio->ReadTransmitting()).ok());
    ASSERT_FALSE(radio->Last(TRadio::Value::PoMeter).stale);
    TTransmitGuard& guard = radio->Transmitter();
    std::optional<TRadioOutcome> keyed;
    guard.Key(this->radio.get(), [&](TRadioOutcome o) { keyed = o; });
    ASSERT_TRUE(waitUntil([&] { return keyed.has_value(); }));
    EXPECT_TRUE(keyed->ok());
    for (TRadio::Value v : {TRadio::Value::PoMeter, TRadio::Value::Transmit})
        EXPECT_TRUE(radio->Last(v).stale) << static_cast<int>(v);
    const TRadioResult<int> po = settled(radio->ReadMeter(rig::Meter::Po));
    ASSERT_TRUE(po.ok());
    EXPECT_GT(po.value, 0);  // read on the air
    EXPECT_FALSE(radio->Last(TRadio::Value::PoMeter).stale);
    EXPECT_TRUE(guard.ReleaseAndWait());
    EXPECT_FALSE(sim->isTransmitting());
}

// ---- Band recall ----

TEST_F(RadioOperationsTest, ABandRecallKeepsTheOneHertzDigit)
{
    civsim::BandRegister reg = sim->bandRegister(5, 1);
    reg.frequencyHz = 14'074'253;
    sim->setBandRegister(5, 1, reg);
    ASSERT_TRUE(settled(radio->ChangeBand(QStringLiteral("05"), QStringLiteral("01"))).ok());
    EXPECT_EQ(sim->frequencyHz(), 14'074'253);
}

// ---- CW under the guard ----

struct WayOut {
    const char* name;
    std::function<void(TRadio&, TTransmitGuard&, QObject* client)> leave;
};

class CWWayOutTest : public RadioOperationsTest, public testing::WithParamInterface<WayOut> {};

// A long text at the slowest speed keys for minutes: every way out stops the keyer and
// releases the transmitter, in that order.
TEST_P(CWWayOutTest, StopsTheKeyerThenReleases)
{
    sim->setMode(0x03, 0x01);
    ASSERT_TRUE(settled(radio->SetKeyerSpeed(6)).ok());
    TTransmitGuard& guard = radio->Transmitter();
    guard.SetMaxTxSeconds(1);
    QObject client;
    std::optional<TRadioOutcome> sent;
    guard.SendCW(&client, QStringLiteral("CQ CQ CQ DE TEST TEST TEST K"), [&](TRadioOutcome o) { sent = o; });
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
    ASSERT_TRUE(sent->ok());
    EXPECT_TRUE(guard.SendingCW());
    EXPECT_TRUE(sim->sendingCW());
    sim->clearLog();
    GetParam().leave(*radio, guard, &client);
    ASSERT_TRUE(waitUntil([&] { return !sim->sendingCW() && commands().contains(QStringLiteral("1C0000")); }));
    const QStringList frames = commands();
    EXPECT_LT(frames.indexOf(QStringLiteral("17FF")), frames.indexOf(QStringLiteral("1C0000")));
    EXPECT_GE(frames.indexOf(QStringLiteral("17FF")), 0);
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_TRUE(waitUntil([&] { return !guard.SendingCW() && !guard.MayBeTransmitting(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Radio, CWWayOutTest,
    testing::Values(WayOut{"time_limit", [](TRadio&, TTransmitGuard&, QObject*) {}},
                    WayOut{"client_leaves", [](TRadio&, TTransmitGuard& g, QObject* c) { g.ClientGone(c); }},
                    WayOut{"release", [](TRadio&, TTransmitGuard& g, QObject*) { g.Unkey([](TRadioOutcome) {}); }},
                    WayOut{"disconnect", [](TRadio& r, TTransmitGuard&, QObject*) { r.Disconnect(); }},
                    WayOut{"end", [](TRadio&, TTransmitGuard& g, QObject*) { g.ReleaseAndWait(); }}),
    [](const auto& row) { return std::string(row.param.name); });

// A short text is keyed for its keying time, then nothing keys any more.
TEST_F(RadioOperationsTest, CWCountsAsKeyedUntilItsKeyingTimeIsOver)
{
    sim->setMode(0x03, 0x01);
    ASSERT_TRUE(settled(radio->SetKeyerSpeed(48)).ok());
    TTransmitGuard& guard = radio->Transmitter();
    QObject client;
    std::optional<TRadioOutcome> sent;
    guard.SendCW(&client, QStringLiteral("E"), [&](TRadioOutcome o) { sent = o; });
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
    EXPECT_TRUE(guard.SendingCW());
    EXPECT_EQ(guard.Keyers(), QList<QObject*>{&client});
    EXPECT_TRUE(waitUntil([&] { return !guard.SendingCW(); }));
    EXPECT_FALSE(guard.MayBeTransmitting());
    // Its keying time over, nothing is owed at the end.
    sim->clearLog();
    EXPECT_TRUE(guard.ReleaseAndWait());
    EXPECT_FALSE(commands().contains(QStringLiteral("17FF")));
}

}  // namespace
