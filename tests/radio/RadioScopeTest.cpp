// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's scope against the simulated transceiver: a slow observer gets the newest
// sweep and no queue, the output goes off at every way out and is left as it was found,
// and the settings go by value or are refused before anything is sent.
#include "radio/Radio.h"

#include "tests/radio/SimRadioFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

using civsim::SimulatedTransceiver;

namespace {
using civtest::PrintTo;
using civtest::settled;
using civtest::SimRadioTest;
using civtest::waitUntil;

// Unlike waitUntil, runs the event loop for the whole time. That gives queued deliveries and
// commands time to show up, or to show they never come.
void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The same line settings go to the fixture and to Connect on reconnect, so both ends agree.
const QString kSettings = QStringLiteral("COM3;115200;8;0;0;0");

// The timestamps of the sweeps an observer was given, from any thread.
struct Seen {
    mutable QMutex mutex;
    std::vector<qint64> stamps;
    void add(qint64 ns)
    {
        QMutexLocker lock(&mutex);
        stamps.push_back(ns);
    }
    size_t count() const
    {
        QMutexLocker lock(&mutex);
        return stamps.size();
    }
    qint64 last() const
    {
        QMutexLocker lock(&mutex);
        // Gives −1 when nothing was seen yet.
        return stamps.empty() ? -1 : stamps.back();
    }
};

class RadioScopeTest : public SimRadioTest {
protected:
    RadioScopeTest() : SimRadioTest(kSettings) {}

    // An observer on this thread that keeps what it is given.
    int watch(Seen& seen)
    {
        // The lambda holds seen by reference, so seen must outlive the registration. The returned
        // id is what RemoveScopeObserver takes.
        return radio->AddScopeObserver(&context, [&seen](const rig::TScopeSweep& s) { seen.add(s.timestampNs); });
    }

    // Callbacks for watch run on this test thread, during waitUntil or pump.
    QObject context;
};

// ---- Newest only ----

TEST_F(RadioScopeTest, ASlowObserverGetsTheNewestSweepAndNoQueue)
{
    QThread slowThread;
    QObject slowContext;
    // The slow observer's calls run on slowThread's event loop, apart from the test thread.
    slowContext.moveToThread(&slowThread);
    slowThread.start();
    // Starts with no permits, so the first acquire blocks until gate.release.
    QSemaphore gate;
    Seen slow;
    Seen fast;
    // The slow observer's first call holds its thread until the gate opens.
    const int slowId = radio->AddScopeObserver(&slowContext, [&](const rig::TScopeSweep& s) {
        slow.add(s.timestampNs);
        if (slow.count() == 1)
            gate.acquire();
    });
    // The fast observer keeps getting sweeps on the test thread while the slow one is blocked.
    const int fastId = watch(fast);
    ASSERT_TRUE(waitUntil([&] { return slow.count() == 1; }));
    const quint64 atBlock = radio->ScopeSweepsReceived();
    // At least five sweeps arrive while the slow observer is held, enough that a queue would show.
    ASSERT_TRUE(waitUntil([&] { return radio->ScopeSweepsReceived() >= atBlock + 5; }));
    // The flow stops at the transceiver, so the fast observer's last is the newest of all.
    sim->setScope(true, false);
    quint64 before = 0;
    // Loops until no new sweep arrives within 300 ms, so none is still in flight when the newest
    // is taken.
    do {
        before = radio->ScopeSweepsReceived();
        pump(300);
    } while (radio->ScopeSweepsReceived() != before);
    ASSERT_TRUE(waitUntil([&] { return fast.count() > 0; }));
    const qint64 newest = fast.last();

    // Unblocks the slow thread; any sweeps it was owed should collapse into one call.
    gate.release();
    pump(300);
    EXPECT_EQ(slow.count(), 2u) << "one call for the sweeps that came while it was busy";
    // That one call carries the newest timestamp, not the oldest of the backlog.
    EXPECT_EQ(slow.last(), newest);
    // The fast observer may also have skipped sweeps, but never got more than were received.
    EXPECT_LE(fast.count(), radio->ScopeSweepsReceived());
    EXPECT_GE(radio->ScopeSweepsReceived(), atBlock + 5);

    // Removed before the thread stops and the Seen objects go out of scope, since the callbacks
    // reference them.
    radio->RemoveScopeObserver(slowId);
    radio->RemoveScopeObserver(fastId);
    slowThread.quit();
    slowThread.wait();
}

// ---- The output off at every way out ----

enum class WayOut { LastObserverRemoved, Disconnect, RadioDestroyed };

struct WayOutCase {
    const char* name;
    WayOut way;
};

class ScopeWayOutTest : public RadioScopeTest, public testing::WithParamInterface<WayOutCase> {};

TEST_P(ScopeWayOutTest, TheOutputGoesOff)
{
    Seen first;
    Seen second;
    const int a = watch(first);
    const int b = watch(second);
    ASSERT_TRUE(waitUntil([&] { return first.count() >= 2 && second.count() >= 2; }));
    EXPECT_TRUE(sim->scopeOutput());
    EXPECT_TRUE(radio->ScopeOutputOn());
    // One observer of two going keeps the output on.
    radio->RemoveScopeObserver(a);
    const size_t seenBy = second.count();
    ASSERT_TRUE(waitUntil([&] { return second.count() >= seenBy + 2; }));
    EXPECT_TRUE(sim->scopeOutput());

    // Clears the log so the 271100 check below sees only frames sent on the way out.
    sim->clearLog();
    switch (GetParam().way) {
    case WayOut::LastObserverRemoved:
        radio->RemoveScopeObserver(b);
        EXPECT_TRUE(waitUntil([&] { return !sim->scopeOutput(); }));
        break;
    case WayOut::Disconnect: EXPECT_TRUE(settled(radio->Disconnect()).ok()); break;
    // Destroying the radio must still turn the output off.
    case WayOut::RadioDestroyed: radio.reset(); break;
    }
    EXPECT_TRUE(waitUntil([&] { return !sim->scopeOutput(); }));
    // The output-off frame is looked for in the log, whichever way out was taken.
    EXPECT_TRUE(commands().contains(QStringLiteral("271100"))) << commands().join(u' ').toStdString();
    // After RadioDestroyed the radio is gone, so only the simulator can be checked.
    if (radio) {
        EXPECT_TRUE(waitUntil([&] { return !radio->ScopeOutputOn(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ScopeWayOutTest,
                         testing::Values(WayOutCase{"LastObserverRemoved", WayOut::LastObserverRemoved},
                                         WayOutCase{"Disconnect", WayOut::Disconnect},
                                         WayOutCase{"RadioDestroyed", WayOut::RadioDestroyed}),
                         [](const testing::TestParamInfo<WayOutCase>& row) { return row.param.name; });

TEST_F(RadioScopeTest, AnOutputFoundOnIsLeftOn)
{
    // Puts the simulator's output on before any observer exists.
    sim->setScope(true, true);
    Seen seen;
    const int id = watch(seen);
    ASSERT_TRUE(waitUntil([&] { return seen.count() >= 2; }));
    radio->RemoveScopeObserver(id);
    ASSERT_TRUE(waitUntil([&] { return !radio->ScopeOutputOn(); }));
    // Gives time for an off command to reach the log if one were sent.
    pump(100);
    EXPECT_TRUE(sim->scopeOutput());
    // No off frame: an output the radio found on is not turned off when the last observer leaves.
    EXPECT_FALSE(commands().contains(QStringLiteral("271100")));
}

TEST_F(RadioScopeTest, ObserversOutliveAReconnect)
{
    Seen seen;
    // Registered once; the same registration keeps receiving after the reconnect without being
    // added again.
    const int id = watch(seen);
    ASSERT_TRUE(waitUntil([&] { return seen.count() >= 1; }));
    ASSERT_TRUE(settled(radio->Disconnect()).ok());
    // Disconnect turns the output off even with an observer still registered.
    EXPECT_FALSE(sim->scopeOutput());
    ASSERT_TRUE(settled(radio->Connect(sim->portPath(), kSettings)).ok());
    const size_t before = seen.count();
    EXPECT_TRUE(waitUntil([&] { return seen.count() >= before + 2; }));
    // The output comes back on after reconnect because the observer is still there.
    EXPECT_TRUE(sim->scopeOutput());
    radio->RemoveScopeObserver(id);
}

// ---- Settings ----

struct SettingCase {
    const char* name;
    std::function<TRadioFuture<TRadioOutcome>(TRadio&)> set;
    // Reads the setting back from the simulator, so the check shows what the transceiver took, not
    // what the radio remembers.
    std::function<qint64(const SimulatedTransceiver&)> value;
    qint64 expected;
};

class ScopeSettingTest : public RadioScopeTest, public testing::WithParamInterface<SettingCase> {};

TEST_P(ScopeSettingTest, TakesTheValue)
{
    const SettingCase& c = GetParam();
    const TRadioOutcome o = settled(c.set(*radio));
    // On failure, prints the failure's text to show why.
    EXPECT_TRUE(o.ok()) << RadioFailureText(o.failure).toStdString();
    EXPECT_EQ(c.value(*sim), c.expected);
}

// The accepted spans run from 2500 to 500000 Hz, yet 3000 is refused below, so spans are a list of
// choices. The reference goes through as tenths of a dB; accepted values here are multiples of 5
// up to 200.
INSTANTIATE_TEST_SUITE_P(
    Settings, ScopeSettingTest,
    testing::Values(SettingCase{"ModeFixed", [](TRadio& r) { return r.SetScopeMode(1); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeMode()}; }, 1},
                    SettingCase{"SpanWidest", [](TRadio& r) { return r.SetScopeSpan(500'000); },
                                [](const SimulatedTransceiver& s) { return s.scopeSpanHz(); }, 500'000},
                    SettingCase{"SpanNarrowest", [](TRadio& r) { return r.SetScopeSpan(2'500); },
                                [](const SimulatedTransceiver& s) { return s.scopeSpanHz(); }, 2'500},
                    SettingCase{"SpeedSlow", [](TRadio& r) { return r.SetScopeSpeed(2); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeSpeed()}; }, 2},
                    SettingCase{"HoldOn", [](TRadio& r) { return r.SetScopeHold(true); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeHold()}; }, 1},
                    SettingCase{"ReferenceBelowZero", [](TRadio& r) { return r.SetScopeReferenceLevel(-105); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeReferenceTenthsDb()}; }, -105},
                    SettingCase{"ReferenceHighest", [](TRadio& r) { return r.SetScopeReferenceLevel(200); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeReferenceTenthsDb()}; }, 200},
                    SettingCase{"FixedEdgeFour", [](TRadio& r) { return r.SetScopeFixedEdge(4); },
                                [](const SimulatedTransceiver& s) { return qint64{s.scopeFixedEdge()}; }, 4}),
    [](const testing::TestParamInfo<SettingCase>& row) { return row.param.name; });

struct RefusedCase {
    const char* name;
    std::function<TRadioFuture<TRadioOutcome>(TRadio&)> set;
};

class ScopeRefusedTest : public RadioScopeTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(ScopeRefusedTest, IsInvalidAndNothingIsSent)
{
    const TRadioOutcome o = settled(GetParam().set(*radio));
    EXPECT_EQ(o.failure, TRadioFailure::Invalid);
    // Lets any frame that would have been sent reach the log before checking it is empty.
    pump(50);
    EXPECT_TRUE(commands().isEmpty()) << commands().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ScopeRefusedTest,
    testing::Values(RefusedCase{"ModeBeyondScrollFixed", [](TRadio& r) { return r.SetScopeMode(4); }},
                    RefusedCase{"ModeNegative", [](TRadio& r) { return r.SetScopeMode(-1); }},
                    RefusedCase{"SpanNotOffered", [](TRadio& r) { return r.SetScopeSpan(3'000); }},
                    RefusedCase{"SpanZero", [](TRadio& r) { return r.SetScopeSpan(0); }},
                    RefusedCase{"SpeedBeyondSlow", [](TRadio& r) { return r.SetScopeSpeed(3); }},
                    RefusedCase{"ReferenceOffStep", [](TRadio& r) { return r.SetScopeReferenceLevel(7); }},
                    RefusedCase{"ReferenceAboveRange", [](TRadio& r) { return r.SetScopeReferenceLevel(205); }},
                    RefusedCase{"FixedEdgeZero", [](TRadio& r) { return r.SetScopeFixedEdge(0); }},
                    RefusedCase{"FixedEdgeFive", [](TRadio& r) { return r.SetScopeFixedEdge(5); }}),
    [](const testing::TestParamInfo<RefusedCase>& row) { return row.param.name; });

// Several settings are set one after another, then each is read back separately, so one setting is
// not lost to another.
TEST_F(RadioScopeTest, ReadsGiveWhatWasSet)
{
    ASSERT_TRUE(settled(radio->SetScopeSpan(25'000)).ok());
    ASSERT_TRUE(settled(radio->SetScopeReferenceLevel(-55)).ok());
    ASSERT_TRUE(settled(radio->SetScopeSpeed(1)).ok());
    const TRadioResult<qint64> span = settled(radio->ReadScopeSpan());
    EXPECT_TRUE(span.ok());
    EXPECT_EQ(span.value, 25'000);
    const TRadioResult<int> level = settled(radio->ReadScopeReferenceLevel());
    EXPECT_TRUE(level.ok());
    EXPECT_EQ(level.value, -55);
    const TRadioResult<int> speed = settled(radio->ReadScopeSpeed());
    EXPECT_TRUE(speed.ok());
    EXPECT_EQ(speed.value, 1);
}

TEST_F(RadioScopeTest, SettingsWithNoPortAreNotConnected)
{
    // With no port, both a set and a read fail as NotConnected rather than Invalid.
    ASSERT_TRUE(settled(radio->Disconnect()).ok());
    EXPECT_EQ(settled(radio->SetScopeSpan(25'000)).failure, TRadioFailure::NotConnected);
    EXPECT_EQ(settled(radio->ReadScopeMode()).failure, TRadioFailure::NotConnected);
}

}  // namespace
