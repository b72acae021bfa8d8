// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A radio connected to the simulator in CW, for the tests of keying and its ways out: the
// guard, and where a frame stands in what the simulator was sent since the fixture was ready.
#include "radio/Radio.h"
#include "radio/TransmitGuard.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/radio/SimRadioFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace civtest {

template <class Base = ::testing::Test>
class KeyingSimTest : public Base {
protected:
    void SetUp() override
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        sim->setMode(0x03, 1);  // CW, so the keyer takes text
        radio = std::make_unique<TRadio>();
        auto connected = radio->Connect(sim->portPath(), QStringLiteral("COM3;9600;8;0;0;25"));
        ASSERT_TRUE(civtest::waitUntil([&] { return connected.isFinished(); }));
        ASSERT_EQ(connected.result().value.stage, TConnectResult::Stage::Open);
        // The port's opening is told to the guard by an event of its own: let it come first.
        civtest::waitUntil([] { return false; }, 50);
        ASSERT_TRUE(civtest::waitUntil([&] { return !radio->Busy(); }));
        sim->clearLog();
    }
    void TearDown() override { radio.reset(); }

    TTransmitGuard& guard() { return radio->Transmitter(); }
    qsizetype indexOf(const QString& frame) const { return sim->frameLog().indexOf(frame); }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TRadio> radio;
};

}  // namespace civtest
