// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's transmitter guard against the simulator: every way of keying (PTT, CW text,
// the tuner)
// ends, on every way out (the time limit, the keying client gone, the program's end, which
// a quit signal takes too, Disconnect), with the release on the line, and CW text stopped
// before it.
#include "radio/Radio.h"
#include "radio/TransmitGuard.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/radio/KeyingSimFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <string>

namespace {

// The frame the guard must leave on the line at every way out; indexOf gives its place in the
// simulator's log, or -1 before it is sent.
const QString kRelease = QStringLiteral("FEFE94E01C0000FD");
// When CW text keys, this frame must come before the release in the log, so the keyer stops
// sending before the carrier drops.
const QString kStopCW = QStringLiteral("FEFE94E017FFFD");
// Longer on the air at the keyer's 20 words a minute than any way out takes to come.
const QString kLongText = QStringLiteral("CQ CQ CQ DE TEST TEST TEST K");

// Runs the event loop in 5 ms slices until `done` holds or `ms` passes, then checks `done` once
// more so that a result landing at the deadline still counts.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

enum class Keying { Ptt, CW, Tuner };
// End stands for ReleaseAndWait, the path that a quit signal takes too.
enum class WayOut { TimeLimit, ClientGone, End, Disconnect };

struct GuardCase {
    const char* name;
    Keying keying;
    WayOut way;
    // Client is the default; Timeout rows test a keying that survives its client's going and ends
    // only at the time limit.
    TPttRelease release = TPttRelease::Client;
};

class GuardWayOutTest : public civtest::KeyingSimTest<::testing::TestWithParam<GuardCase>> {};

TEST_P(GuardWayOutTest, EndsWithTheReleaseOnTheLine)
{
    const GuardCase& c = GetParam();
    // A tuning takes the simulator two seconds: its time limit falls due before it ends.
    const int limit = c.keying == Keying::Tuner ? 1 : 2;
    // The short limit applies only where the time limit is meant to end the keying; otherwise 180
    // s keeps it from firing during the test. For example, a tuner row with a Timeout release gets
    // a 1 s limit, which falls before the simulator's 2 s tuning ends.
    guard().SetMaxTxSeconds(c.way == WayOut::TimeLimit || c.release == TPttRelease::Timeout ? limit : 180);
    guard().SetPttRelease(c.release);
    auto client = std::make_unique<QObject>();
    bool answered = false;
    // Starts as a failure, so a callback that never runs cannot pass as a success.
    TRadioOutcome keyed{TRadioFailure::NoAnswer};
    auto done = [&](TRadioOutcome o) {
        keyed = o;
        answered = true;
    };
    switch (c.keying) {
    case Keying::Ptt: guard().Key(client.get(), done); break;
    case Keying::CW: guard().SendCW(client.get(), kLongText, done); break;
    case Keying::Tuner: guard().StartTuning(client.get(), done); break;
    }
    // StartTuning answers only when the tuning is over, so the test waits for the carrier instead
    // of the answer and checks that the client is recorded as the keyer.
    if (c.keying == Keying::Tuner) {
        // Answered when the tuning is over: keyed meanwhile.
        ASSERT_TRUE(waitUntil([&] { return sim->isTransmitting(); }));
        EXPECT_FALSE(answered);
        EXPECT_EQ(guard().Keyers(), QList<QObject*>{client.get()});
    } else {
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_TRUE(keyed.ok());
    }
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_TRUE(guard().MayBeTransmitting());
    EXPECT_EQ(guard().SendingCW(), c.keying == Keying::CW);
    // Nothing has released yet, so any release seen later was caused by the way out.
    EXPECT_EQ(indexOf(kRelease), -1);

    switch (c.way) {
    case WayOut::TimeLimit: break;
    case WayOut::ClientGone:
        guard().ClientGone(client.get());
        client.reset();
        // With a Timeout release, ClientGone must not release; the never-true wait just runs the
        // event loop for 300 ms before checking that the carrier is still up.
        if (c.release == TPttRelease::Timeout) {
            // Kept keyed for a release from anyone, or the time limit.
            waitUntil([] { return false; }, 300);
            EXPECT_TRUE(sim->isTransmitting());
            EXPECT_EQ(indexOf(kRelease), -1);
        }
        break;
    case WayOut::End: EXPECT_TRUE(guard().ReleaseAndWait()); break;
    case WayOut::Disconnect: {
        auto closed = radio->Disconnect();
        ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
        EXPECT_TRUE(closed.result().ok());
        break;
    }
    }
    // A Disconnect waits for the tuning's end, which takes the carrier down by itself.
    const bool tuningEndsItself = c.keying == Keying::Tuner && c.way == WayOut::Disconnect;
    // A tuning ended by Disconnect drops the carrier without a release frame, so there is no
    // release to wait for here.
    if (!tuningEndsItself) {
        ASSERT_TRUE(waitUntil([&] { return indexOf(kRelease) >= 0; }, 8000));
    }
    // Both must settle: the simulator off the air, and the guard no longer reporting that it may
    // be transmitting.
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting() && !guard().MayBeTransmitting(); }));
    EXPECT_FALSE(guard().SendingCW());
    if (c.keying == Keying::CW) {
        const qsizetype stop = indexOf(kStopCW);
        EXPECT_GE(stop, 0);
        EXPECT_LT(stop, indexOf(kRelease));
    }
    // By now the tuning has ended, so its answer must have come; the tuning frame went out only
    // once, and no keyer is left.
    if (c.keying == Keying::Tuner) {
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        EXPECT_EQ(sim->frameLog().count(QStringLiteral("FEFE94E01C0102FD")), 1);
        EXPECT_TRUE(guard().Keyers().isEmpty());
    }
    // Released once.
    EXPECT_EQ(sim->frameLog().count(kRelease), tuningEndsItself ? 0 : 1);
}

// The row's name becomes the test name, so each name must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(WaysOut, GuardWayOutTest,
                         ::testing::Values(GuardCase{"ptt_time_limit", Keying::Ptt, WayOut::TimeLimit},
                                           GuardCase{"ptt_client_gone", Keying::Ptt, WayOut::ClientGone},
                                           GuardCase{"ptt_client_gone_kept_for_the_time_limit", Keying::Ptt,
                                                     WayOut::ClientGone, TPttRelease::Timeout},
                                           GuardCase{"ptt_end_or_a_quit_signal", Keying::Ptt, WayOut::End},
                                           GuardCase{"ptt_disconnect", Keying::Ptt, WayOut::Disconnect},
                                           GuardCase{"cw_time_limit", Keying::CW, WayOut::TimeLimit},
                                           GuardCase{"cw_client_gone", Keying::CW, WayOut::ClientGone},
                                           GuardCase{"cw_client_gone_kept_for_the_time_limit", Keying::CW,
                                                     WayOut::ClientGone, TPttRelease::Timeout},
                                           GuardCase{"cw_end_or_a_quit_signal", Keying::CW, WayOut::End},
                                           GuardCase{"cw_disconnect", Keying::CW, WayOut::Disconnect},
                                           GuardCase{"tuner_time_limit", Keying::Tuner, WayOut::TimeLimit},
                                           GuardCase{"tuner_client_gone", Keying::Tuner, WayOut::ClientGone},
                                           GuardCase{"tuner_client_gone_kept_for_the_time_limit", Keying::Tuner,
                                                     WayOut::ClientGone, TPttRelease::Timeout},
                                           GuardCase{"tuner_end_or_a_quit_signal", Keying::Tuner, WayOut::End},
                                           GuardCase{"tuner_disconnect", Keying::Tuner, WayOut::Disconnect}),
                         [](const ::testing::TestParamInfo<GuardCase>& row) { return std::string(row.param.name); });

// ParsePttRelease accepts only the exact lowercase words client and timeout. PttReleaseConflict
// returns an empty string unless a Timeout release comes with a time limit of 0.
TEST(PttReleaseArgumentTest, ParsedAndRefusedWithoutATimeLimit)
{
    TPttRelease r = TPttRelease::Timeout;
    QString error;
    ASSERT_TRUE(ParsePttRelease(QStringLiteral("client"), &r, &error));
    EXPECT_EQ(r, TPttRelease::Client);
    ASSERT_TRUE(ParsePttRelease(QStringLiteral("timeout"), &r, &error));
    EXPECT_EQ(r, TPttRelease::Timeout);
    // Matching is case-sensitive: "Timeout" fails, and the error quotes the input as given.
    EXPECT_FALSE(ParsePttRelease(QStringLiteral("Timeout"), &r, &error));
    EXPECT_EQ(error, QStringLiteral("'Timeout' is neither client nor timeout"));
    EXPECT_EQ(PttReleaseConflict(TPttRelease::Client, 0), QString());
    EXPECT_EQ(PttReleaseConflict(TPttRelease::Timeout, 1), QString());
    // Timeout with a time limit of 0 would never release, so the message names the --max-tx 0
    // setting that causes the conflict.
    EXPECT_TRUE(PttReleaseConflict(TPttRelease::Timeout, 0).contains(QStringLiteral("--max-tx 0")));
}

}  // namespace
