// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real link over the real serial line on the simulator's pseudo-terminal, with the
// link's defaults (9600 bits per second, 25 ms read wait).
#include "link/CIVPort.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/TestPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

class PtyLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens and sets up the simulator's port; false with a message on failure.
    ::testing::AssertionResult connect();
    // Lets the event loop run, as the window's does between operator actions.
    static void runEventLoop(int ms);
    // CPU time the calling thread used, in milliseconds.
    static double threadCpuMs();

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TQVCIVPort> port;
};

using civtest::msSince;
using civtest::SteadyClock;
