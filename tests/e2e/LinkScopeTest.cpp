// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum scope over the real line against the simulated transceiver: its settings
// set and read back, and whole sweeps arriving while ordinary reads still get their
// replies, at the line's pace and unpaced, with and without spoiled sweeps.
#include "link/ScopeAssembler.h"
#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <functional>
#include <vector>

namespace {
using civtest::PrintTo;

using civsim::Fault;

// One row per scope setting: set goes over the line and reports whether the transceiver accepted
// it, read asks for it back over the line, and inSim looks straight into the simulator. The test
// therefore checks the stored value as well as the reply. Booleans are mapped to 1 or 0 so every
// row compares as a qint64 against value.
struct Setting {
    std::string name;
    std::function<bool(TQVCIVPort&)> set;
    std::function<qint64(TQVCIVPort&)> read;
    std::function<qint64(civsim::SimulatedTransceiver&)> inSim;
    qint64 value;
};

// value is what set sends and what both reads must give. The reference level is in tenths of a dB,
// so -105 is the -10.5 dB of the row name. The row names also serve as test names.
const std::vector<Setting> kSettings = {
    {"on", [](TQVCIVPort& p) { return p.SetScopeOn(true); }, [](TQVCIVPort& p) { return p.GetScopeOn(); },
     [](civsim::SimulatedTransceiver& s) { return s.scopeOn() ? 1 : 0; }, 1},
    {"mode_scroll_centre", [](TQVCIVPort& p) { return p.SetScopeMode(2); },
     [](TQVCIVPort& p) { return p.GetScopeMode(); }, [](civsim::SimulatedTransceiver& s) { return s.scopeMode(); }, 2},
    {"span_250kHz", [](TQVCIVPort& p) { return p.SetScopeSpan(250'000); },
     [](TQVCIVPort& p) { return p.GetScopeSpan(); }, [](civsim::SimulatedTransceiver& s) { return s.scopeSpanHz(); },
     250'000},
    {"speed_mid", [](TQVCIVPort& p) { return p.SetScopeSpeed(1); }, [](TQVCIVPort& p) { return p.GetScopeSpeed(); },
     [](civsim::SimulatedTransceiver& s) { return s.scopeSpeed(); }, 1},
    {"hold", [](TQVCIVPort& p) { return p.SetScopeHold(true); }, [](TQVCIVPort& p) { return p.GetScopeHold(); },
     [](civsim::SimulatedTransceiver& s) { return s.scopeHold() ? 1 : 0; }, 1},
    {"reference_minus_10_5dB", [](TQVCIVPort& p) { return p.SetScopeReferenceLevel(-105); },
     [](TQVCIVPort& p) { return p.GetScopeReferenceLevel(); },
     [](civsim::SimulatedTransceiver& s) { return s.scopeReferenceTenthsDb(); }, -105},
    {"fixed_edge_3", [](TQVCIVPort& p) { return p.SetScopeFixedEdge(3); },
     [](TQVCIVPort& p) { return p.GetScopeFixedEdge(); },
     [](civsim::SimulatedTransceiver& s) { return s.scopeFixedEdge(); }, 3},
};

class LinkScopeSettingTest : public PtyLinkTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(LinkScopeSettingTest, SetAndReadBack)
{
    const Setting& c = GetParam();
    // The ASSERT stops the row at once if the set is refused, so the reads never run against a
    // value that was never changed.
    ASSERT_TRUE(c.set(*port));
    EXPECT_EQ(c.read(*port), c.value);
    EXPECT_EQ(c.inSim(*sim), c.value);
}

INSTANTIATE_TEST_SUITE_P(Scope, LinkScopeSettingTest, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& row) { return row.param.name; });

// Refused by the link, so nothing reaches the transceiver.
TEST_F(PtyLinkTest, ScopeValuesRefusedBeforeSending)
{
    EXPECT_FALSE(port->SetScopeSpan(30'000));
    EXPECT_FALSE(port->SetScopeReferenceLevel(3));
    EXPECT_FALSE(port->SetScopeSpeed(5));
    // The empty frame log shows that none of the three refused values reached the simulator. The
    // span still at 25'000 shows that the refused 30'000 left it unchanged.
    EXPECT_TRUE(sim->frameLog().isEmpty());
    EXPECT_EQ(sim->scopeSpanHz(), 25'000);
}

// A stream row: set arms any simulator fault before the scope starts, and spoiled says dropped
// sweeps are expected.
struct Stream {
    std::string name;
    int simBitsPerSecond;  // 0: unpaced
    std::function<void(civsim::SimulatedTransceiver&)> set;
    bool spoiled;  // every other sweep
};

class LinkScopeStreamTest : public PtyLinkTest, public ::testing::WithParamInterface<Stream> {};

// With the output on, sweeps come whole while frequency reads go on between them and get
// their replies, the reply often in the middle of a sweep.
TEST_P(LinkScopeStreamTest, SweepsAndRepliesShareTheLine)
{
    const Stream& c = GetParam();
    sim->setBitsPerSecond(c.simBitsPerSecond);
    sim->addSignal(14'090'000, 130);
    c.set(*sim);
    std::vector<rig::TScopeSweep> sweeps;
    port->setScopeObserver([&sweeps](const rig::TScopeSweep& s) { sweeps.push_back(s); });
    ASSERT_TRUE(port->SetScopeOn(true));
    ASSERT_TRUE(port->SetScopeOutput(true));

    int reads = 0, wrong = 0;
    const auto start = SteadyClock::now();
    // The loop runs until there are at least four sweeps and six reads. It gives up after 20 s, so
    // a stalled stream fails at the size check below instead of hanging.
    while ((sweeps.size() < 4 || reads < 6) && msSince(start) < 20'000) {
        // Every read must give 14'074'000; a reply lost or misread among sweep frames counts as
        // wrong.
        wrong += port->GetFrequencyHz() == 14'074'000 ? 0 : 1;
        ++reads;
        port->ListenUnasked(40);
    }
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
    ASSERT_GE(sweeps.size(), 4u);
    for (const rig::TScopeSweep& s : sweeps) {
        // The expected edges lie 25 kHz either side of 14'074'000, the frequency the reads return.
        EXPECT_EQ(s.mode, rig::ScopeMode::Centre);
        EXPECT_EQ(s.lowHz, 14'049'000);
        EXPECT_EQ(s.highHz, 14'099'000);
        EXPECT_FALSE(s.outOfRange);
        EXPECT_EQ(s.amplitudesClamped, 0);
        // The signal stands out of the noise.
        const auto at = static_cast<std::size_t>((14'090'000 - s.lowHz) * 474 / (s.highHz - s.lowHz));
        EXPECT_GE(s.amplitudes[at], 100);
    }
    if (c.spoiled) {
        // In the spoiled rows the fault hits every other sweep, so dropped sweeps lie between the
        // whole ones gathered. A dropped division is counted as Missing and a spoiled one as
        // BadFrame, and the sum covers both rows.
        EXPECT_GE(port->ScopeSweepsDropped(), 2u);
        EXPECT_GE(port->ScopeFrames().dropped(ScopeAssembler::Drop::Missing) +
                      port->ScopeFrames().dropped(ScopeAssembler::Drop::BadFrame),
                  2u);
    } else {
        EXPECT_EQ(port->ScopeSweepsDropped(), 0u);
    }
    // Turning output off is itself a command that must get its reply while sweeps may still be
    // arriving.
    EXPECT_TRUE(port->SetScopeOutput(false));
}

// A rate of 0 runs unpaced. The broadcasts row adds unasked frames to the line but still expects
// no drops.
INSTANTIATE_TEST_SUITE_P(
    Scope, LinkScopeStreamTest,
    ::testing::Values(Stream{"unpaced", 0, [](civsim::SimulatedTransceiver&) {}, false},
                      Stream{"paced_115200", 115'200, [](civsim::SimulatedTransceiver&) {}, false},
                      Stream{"paced_9600", 9'600, [](civsim::SimulatedTransceiver&) {}, false},
                      Stream{"broadcasts_between", 115'200,
                             [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::Broadcast, true); }, false},
                      Stream{"division_dropped", 115'200,
                             [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::ScopeDropDivision, true); }, true},
                      Stream{"division_spoiled", 115'200,
                             [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::ScopeBadDivision, true); }, true}),
    [](const ::testing::TestParamInfo<Stream>& row) { return row.param.name; });

}  // namespace
