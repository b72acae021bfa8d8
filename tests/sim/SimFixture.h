// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A started simulator and a raw descriptor on its line, shared by the simulator's tests.
#include "tests/sim/RawSlave.h"
#include "sim/SimulatedTransceiver.h"

#include <gtest/gtest.h>

#include <memory>

// Long enough for any reply at full speed to arrive; used where nothing must come.
inline constexpr int kQuietMs = 250;

inline const QByteArray kAccepted = fromHex("FEFEE094FBFD");
inline const QByteArray kRefused = fromHex("FEFEE094FAFD");

class SimTest : public ::testing::Test {
protected:
    void startWith(const civsim::Options& options = {})
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>(options);
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        line = std::make_unique<RawSlave>(sim->portPath());
        ASSERT_TRUE(line->isOpen()) << "errno " << line->openErrno();
    }
    void SetUp() override { startWith(); }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<RawSlave> line;
};
