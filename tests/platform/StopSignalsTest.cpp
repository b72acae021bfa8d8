// SPDX-License-Identifier: GPL-3.0-or-later
// Stop signals as events: every live listener hears each signal, one that goes leaves
// the others listening, and the program's default comes back with the last of them.
#include "platform/os/StopSignals.h"
#include "tests/support/TestPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace {
using civtest::PrintTo;

// Runs the event loop until `done` or a generous deadline.
template <typename F>
bool waitUntil(F done)
{
    // Waits at most 5000 ms, letting Qt handle events in slices of up to 10 ms so a signal
    // delivered as an event can reach its listeners; `done` is asked once more at the end, so the
    // result holds even if it became true just as the deadline passed.
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The name labels the row; the number is the signal raised at the process.
struct SignalCase {
    std::string name;
    int number;
};

class StopSignalsTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalsTest, EveryListenerHearsIt)
{
    // Two listeners are alive at the same time: both must hear the one raised signal, not only the
    // first or the last made.
    StopSignals first;
    auto second = std::make_unique<StopSignals>();
    ASSERT_TRUE(first.isActive());
    ASSERT_TRUE(second->isActive());
    ::raise(GetParam().number);
    // Both must have heard something before the values are compared, so a signal seen by only one
    // listener fails here rather than hanging.
    EXPECT_TRUE(waitUntil([&] { return first.lastSignal() != 0 && second->lastSignal() != 0; }));
    EXPECT_EQ(first.lastSignal(), GetParam().number);
    EXPECT_EQ(second->lastSignal(), GetParam().number);
}

TEST_P(StopSignalsTest, OneGoingLeavesTheOtherListening)
{
    // `goes` is made and destroyed before the signal is raised: its going must leave the handling
    // in place for `stays`.
    StopSignals stays;
    {
        StopSignals goes;
    }
    int heard = 0;
    // `stays` is heard through its `received` signal, which gives the number of the signal raised.
    QObject::connect(&stays, &StopSignals::received, [&heard](int signal) { heard = signal; });
    ::raise(GetParam().number);
    EXPECT_TRUE(waitUntil([&] { return heard != 0; }));
    EXPECT_EQ(heard, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                           SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGUSR2", SIGUSR2},
                                           SignalCase{"SIGALRM", SIGALRM}),
                         RowName{});

TEST(StopSignalsDefault, ComesBackWithTheLast)
{
    {
        StopSignals a;
        StopSignals b;
    }
    // Both listeners are gone by here; `sigaction` with a null new action only reads SIGTERM's
    // current handler, which must be the default again.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
