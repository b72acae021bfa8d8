// SPDX-License-Identifier: GPL-3.0-or-later
// The controls over the real serial line against the simulated transceiver: each value
// set arrives and reads back, the filter keeps its mode, RIT leaves the VFO alone, and
// the tuning goes out once even when its answer is lost.
#include "tests/e2e/PtyLinkFixture.h"

#include "rig/Capabilities.h"
#include "sim/Controls.h"
#include "tests/support/TestPrinters.h"

namespace {
using civtest::PrintTo;

using civsim::Fault;
using rig::TControl;

// One control: the value to set, and the command and sub-command bytes under which the simulator
// holds it, so the test can check the radio's side directly.
struct RoundTrip {
    const char* name;
    TControl control;
    int value;
    quint8 command;
    quint8 sub;
};

class LinkControlTest : public PtyLinkTest, public ::testing::WithParamInterface<RoundTrip> {};

// The starting value must differ, or a set that did nothing would still pass. The read back then
// checks the link's read path on its own.
TEST_P(LinkControlTest, SetArrivesAndReadsBack)
{
    const RoundTrip& c = GetParam();
    ASSERT_NE(sim->control(c.command, c.sub), c.value) << "the value must be a change";
    ASSERT_TRUE(port->SetControl(c.control, c.value));
    EXPECT_EQ(sim->control(c.command, c.sub), c.value);
    EXPECT_EQ(port->ReadControl(c.control), c.value);
}

// Levels go up to 255 under command 14. Switches and steps such as attenuator 20 and AGC 3 use
// commands 11, 16 and 21.
INSTANTIATE_TEST_SUITE_P(Controls, LinkControlTest,
                         ::testing::Values(RoundTrip{"af", TControl::AfGain, 200, 0x14, 0x01},
                                           RoundTrip{"nb level", TControl::NbLevel, 7, 0x14, 0x12},
                                           RoundTrip{"pbt outer", TControl::PbtOuter, 255, 0x14, 0x08},
                                           RoundTrip{"attenuator", TControl::Attenuator, 20, 0x11, 0x00},
                                           RoundTrip{"preamp", TControl::Preamp, 2, 0x16, 0x02},
                                           RoundTrip{"agc", TControl::Agc, 3, 0x16, 0x12},
                                           RoundTrip{"break-in", TControl::BreakIn, 1, 0x16, 0x47},
                                           RoundTrip{"vox", TControl::Vox, 1, 0x16, 0x46},
                                           RoundTrip{"xit", TControl::XitOn, 1, 0x21, 0x02}),
                         RowName{});

// In CW, filter 2 takes 300 Hz as width index 5, while FIL1 keeps index 16. In FM the transceiver
// refuses both the read, which gives -1, and the set.
TEST_F(PtyLinkTest, FilterAndWidthKeepTheMode)
{
    sim->setMode(0x03, 0x01);  // CW
    ASSERT_TRUE(port->SetFilter(2));
    EXPECT_EQ(sim->mode(), 0x03);
    EXPECT_EQ(sim->filter(), 0x02);
    ASSERT_TRUE(port->SetFilterWidthHz(300));
    EXPECT_EQ(sim->filterWidthIndex(0x03, 2), 5);
    EXPECT_EQ(sim->filterWidthIndex(0x03, 1), 16);  // FIL1 untouched
    EXPECT_EQ(port->GetFilterWidthHz(), 300);
    // FM: the width is fixed, the transceiver refuses it.
    sim->setMode(0x05, 0x01);
    EXPECT_EQ(port->GetFilterWidthIndex(), -1);
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_FALSE(port->SetFilterWidthIndex(10));
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_FALSE(port->SetFilterWidthHz(3000));
}

// A -1234 Hz offset puts the receiver at 14,072,766 Hz, while the VFO read stays at 14,074,000. An
// offset of 10,000 Hz is refused.
TEST_F(PtyLinkTest, RitMovesTheReceiverNotTheVfo)
{
    ASSERT_TRUE(port->SetRitOffsetHz(-1234));
    ASSERT_TRUE(port->SetControl(TControl::RitOn, 1));
    EXPECT_EQ(port->GetRitOffsetHz(), std::optional<int>(-1234));
    EXPECT_EQ(sim->receiveFrequencyHz(), 14074000 - 1234);
    EXPECT_EQ(port->GetFrequencyHz(), 14074000);
    EXPECT_FALSE(port->SetRitOffsetHz(10000));
}

// The log is cleared so that the tuning frame 1C 01 02 comes first. StartTuning returns true only
// once the simulator has finished, with no transmit left pending.
TEST_F(PtyLinkTest, TuningIsAnsweredWhenDone)
{
    sim->clearLog();
    EXPECT_TRUE(port->StartTuning());
    EXPECT_FALSE(port->TransmitMayBeOn());
    EXPECT_FALSE(sim->tuning());
    EXPECT_EQ(sim->swrReading(), civsim::kTunedSwr);
    EXPECT_EQ(port->ReadControl(TControl::Tuner), 1);
    EXPECT_EQ(sim->frameLog().first(), QStringLiteral("FEFE94E01C0102FD"));
}

// One way the tuning answer is lost, and how long the simulator waits before any reply.
struct LostAnswer {
    const char* name;
    Fault fault;
    int lateReplyMs;
};

class LinkTuningFault : public PtyLinkTest, public ::testing::WithParamInterface<LostAnswer> {};

// A second carrier is never asked for; the release ends whatever the first left.
TEST_P(LinkTuningFault, SendsOnceAndLeavesTheReleaseToTheCaller)
{
    // The simulator is rebuilt with this delay. The port is dropped first so it is not left on the
    // old device, and the fault is set only after connecting.
    const LostAnswer& c = GetParam();
    civsim::Options options;
    options.lateReplyMs = c.lateReplyMs;
    port.reset();
    sim = std::make_unique<civsim::SimulatedTransceiver>(options);
    ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
    port = std::make_unique<TQVCIVPort>(nullptr);
    ASSERT_TRUE(connect());
    sim->setFault(c.fault, true);

    // The tuning frame goes out once and is not retried. The outcome is unclear, so transmit
    // counts as possibly on until it is released.
    EXPECT_FALSE(port->StartTuning());
    EXPECT_TRUE(port->LastReplyUnclear());
    EXPECT_TRUE(port->TransmitMayBeOn());
    EXPECT_EQ(sim->frameLog(), QStringList{QStringLiteral("FEFE94E01C0102FD")});

    // The release must end the transmit without sending the tuning frame again.
    sim->clearFaults();
    EXPECT_TRUE(port->ReleaseTransmit());
    EXPECT_FALSE(port->TransmitMayBeOn());
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(sim->frameLog().filter(QStringLiteral("1C0102")).size(), 1);
}

// The collision breaks the answer when it comes; the late one comes past the wait.
INSTANTIATE_TEST_SUITE_P(Faults, LinkTuningFault,
                         ::testing::Values(LostAnswer{"collision", Fault::Collision, 1300},
                                           LostAnswer{"late", Fault::LateReply,
                                                      rig::Transceiver().controls.tuningLongestMs}),
                         RowName{});

}  // namespace
