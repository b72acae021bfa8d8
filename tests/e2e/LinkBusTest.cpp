// SPDX-License-Identifier: GPL-3.0-or-later
// Every command over the real line against the simulated transceiver on a busy bus:
// echo, noise, dial-turn broadcasts, a second device, collisions, refusals and
// frequencies above 100 MHz.
#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <functional>
#include <tuple>
#include <vector>

namespace {
using civtest::PrintTo;

using civsim::Fault;

struct Command {
    std::string name;
    std::function<QString(TQVCIVPort&)> run;
    QString frame;   // what the transceiver receives
    QString result;  // on a quiet bus, from the simulator's start-up state
    QString failed;  // the failure value
};

const std::vector<Command> kCommands = {
    {"GetFrequency", [](TQVCIVPort& p) { return p.GetFrequency(); }, "FEFE94E003FD", "1407400", "Error"},
    {"GetCurrentMode", [](TQVCIVPort& p) { return p.GetCurrentMode(); }, "FEFE94E004FD", "0101", ""},
    {"GetPowerSetting", [](TQVCIVPort& p) { return p.GetPowerSetting(); }, "FEFE94E0140AFD", "0255", ""},
    {"ReadSMeter", [](TQVCIVPort& p) { return QString::number(p.ReadSMeter()); }, "FEFE94E01502FD", "120", "0"},
    {"SetFrequency", [](TQVCIVPort& p) { return p.SetFrequency("702350") ? "true" : "false"; },
     "FEFE94E0050035020700FD", "true", "false"},
    {"SetCurrentMode", [](TQVCIVPort& p) { return p.SetCurrentMode("0302") ? "true" : "false"; }, "FEFE94E0060302FD",
     "true", "false"},
};

struct Condition {
    std::string name;
    std::function<void(civsim::SimulatedTransceiver&)> set;
    bool answered;
    int frames;  // that reached the transceiver
};

const std::vector<Condition> kConditions = {
    {"quiet", [](civsim::SimulatedTransceiver&) {}, true, 1},
    {"echo", [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::Echo, true); }, true, 1},
    {"noise", [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::Noise, true); }, true, 1},
    // Frequency and mode broadcasts before, between and after the exchanges.
    {"transceive",
     [](civsim::SimulatedTransceiver& s) {
         s.setBitsPerSecond(9600);
         s.setTransceive(100);
     },
     true, 1},
    {"second_device", [](civsim::SimulatedTransceiver& s) { s.setSecondDevice(0x98); }, true, 1},
    {"echo_and_second_device",
     [](civsim::SimulatedTransceiver& s) {
         s.setFault(Fault::Echo, true);
         s.setSecondDevice(0x98);
     },
     true, 1},
    // The first reply breaks off; the second attempt gets it.
    {"collision", [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::Collision, true); }, true, 2},
    {"refused", [](civsim::SimulatedTransceiver& s) { s.setFault(Fault::RefuseAll, true); }, false, 1},
};

class LinkBusTest : public PtyLinkTest, public ::testing::WithParamInterface<std::tuple<Command, Condition>> {};

TEST_P(LinkBusTest, ResultAndFrames)
{
    const auto& [command, condition] = GetParam();
    condition.set(*sim);
    const QString result = command.run(*port);
    const bool dialTurns = condition.name == "transceive" && command.name == "GetFrequency";
    if (dialTurns && condition.answered) {
        // The dial moved on: any frequency it passed through is right.
        const qint64 hz = result.toLongLong() * 10;
        EXPECT_GE(hz, 14074000) << result.toStdString();
        EXPECT_LE(hz, sim->frequencyHz()) << result.toStdString();
    } else {
        EXPECT_EQ(result, condition.answered ? command.result : command.failed);
    }
    EXPECT_EQ(sim->frameLog(), QStringList(condition.frames, command.frame));
}

INSTANTIATE_TEST_SUITE_P(Bus, LinkBusTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kConditions)),
                         [](const auto& row) {
                             return std::get<0>(row.param).name + "_" + std::get<1>(row.param).name;
                         });

TEST_F(PtyLinkTest, FrequenciesAbove100MHzIncludingTheRegisters)
{
    sim->setFrequencyRange(30000, 9999999999);  // the whole five-byte field, beyond what it tunes
    sim->setFrequencyHz(1296000000);
    EXPECT_EQ(TQVCIVPort::FormatFreqStr(port->GetFrequency()), "1296.000.00");
    ASSERT_TRUE(port->UpdateBandStack("10", "01", "144.174.00", "0101"));
    EXPECT_EQ(sim->bandRegister(10, 1).frequencyHz, 144174000);
    ASSERT_TRUE(port->ChangeBand("10", "01"));
    EXPECT_EQ(sim->frequencyHz(), 144174000);
    EXPECT_EQ(port->GetFrequency(), "14417400");
}

TEST_F(PtyLinkTest, DialTurnBroadcastsReachTheObserverAndCostNoAttempt)
{
    QStringList frequencies;
    QStringList modes;
    port->setBroadcastObserver(
        [&](quint8 command, const QString& text) { (command == 0x00 ? frequencies : modes) << text; });
    // At the line's real pace each exchange spends some milliseconds on the wire, where
    // the broadcasts the link reads through come from.
    sim->setBitsPerSecond(9600);
    sim->setTransceive(50);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(port->GetCurrentMode(), "0101");
    EXPECT_EQ(sim->frameLog().size(), 20);  // one attempt for every read
    ASSERT_FALSE(frequencies.isEmpty()) << sim->frequencyHz();
    for (const QString& m : modes)
        EXPECT_EQ(m, "0101");
    // The dial moves up from the start frequency, ten hertz a step.
    qint64 last = 1407400;
    for (const QString& f : frequencies) {
        EXPECT_GT(f.toLongLong(), last - 1) << f.toStdString();
        last = f.toLongLong();
    }
}

}  // namespace
