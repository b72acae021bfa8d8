// SPDX-License-Identifier: GPL-3.0-or-later
// The line hangs up under the link: the exchange fails at once, nothing spins, and the
// same path opens again once the device is back.
#include "tests/e2e/PtyLinkFixture.h"
#include "platform/serial/SerialLine.h"

#include <thread>

namespace {

// A spinning read notifier would use nearly all of the idle time.
constexpr int kIdleMs = 500;
constexpr double kIdleCpuBoundMs = 150;
// Three attempts against a silent line take over three seconds; a hung-up line answers
// in microseconds. One read time-out sits far from both.
constexpr qint64 kFailsAtOnceMs = 1000;

TEST_F(PtyLinkTest, ExchangeAfterHangUpFailsAtOnce)
{
    ASSERT_EQ(port->GetFrequency(), "1407400");
    sim->hangUp(100);  // back up when it returns, as a new device
    sim->clearLog();

    const auto start = SteadyClock::now();
    EXPECT_EQ(port->GetFrequency(), "Error");
    EXPECT_LT(msSince(start), kFailsAtOnceMs);
    auto* line = dynamic_cast<SerialLine*>(&port->Line());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->hungUp());
    EXPECT_TRUE(sim->frameLog().isEmpty());  // nothing went to the new device

    // Noticed once: a second exchange fails as fast, and the idle loop stays idle.
    const auto again = SteadyClock::now();
    EXPECT_EQ(port->GetPowerSetting(), "");
    EXPECT_LT(msSince(again), kFailsAtOnceMs);
    const double cpu = threadCpuMs();
    runEventLoop(kIdleMs);
    EXPECT_LT(threadCpuMs() - cpu, kIdleCpuBoundMs);

    // Closed and opened again on the same path, the link works with the new device.
    port->CloseComFile();
    ASSERT_TRUE(connect());
    EXPECT_EQ(port->GetFrequency(), "1407400");
    EXPECT_EQ(sim->frameLog().last(), "FEFE94E003FD");
}

TEST_F(PtyLinkTest, HangUpUnderARunningEventLoopDoesNotSpin)
{
    ASSERT_EQ(port->GetFrequency(), "1407400");
    // The serial port's own notifier sees the hang-up first, while the loop runs.
    std::thread hangUp([this] { sim->hangUp(200); });
    runEventLoop(100);
    const double cpu = threadCpuMs();
    runEventLoop(kIdleMs);
    const double used = threadCpuMs() - cpu;
    hangUp.join();
    EXPECT_LT(used, kIdleCpuBoundMs);

    const auto start = SteadyClock::now();
    EXPECT_EQ(port->GetFrequency(), "Error");
    EXPECT_LT(msSince(start), kFailsAtOnceMs);

    // Closed and opened again on the same path, the link works with the new device.
    port->CloseComFile();
    ASSERT_TRUE(connect());
    EXPECT_EQ(port->GetFrequency(), "1407400");
    EXPECT_EQ(sim->frameLog().last(), "FEFE94E003FD");
}

TEST_F(PtyLinkTest, OpenWhileDownFailsAndLaterSucceeds)
{
    std::thread hangUp([this] { sim->hangUp(1000); });
    // Wait until the device is gone.
    const auto start = SteadyClock::now();
    while (sim->isPortUp() && msSince(start) < 2000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    port->CloseComFile();
    EXPECT_FALSE(port->OpenComFile(sim->portPath()));
    EXPECT_EQ(port->Line().lastOpenFailure(), OpenFailure::NotFound);
    hangUp.join();
    ASSERT_TRUE(connect());
    EXPECT_EQ(port->GetFrequency(), "1407400");
}

}  // namespace
