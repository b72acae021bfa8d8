// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/Radio.h"

#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "tests/radio/SeenValues.h"
#include "tests/support/BorrowedLine.h"
#include "tests/support/FakeSerialLine.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QSignalSpy>
#include <QThread>

#include <QCoroFuture>
#include <QCoroTask>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using civtest::FakeSerialLine;
using civtest::ReadGate;

namespace {
using civtest::PrintTo;

const QString kPort = QStringLiteral("/dev/ttyRADIO0");

// Waits, with Qt's events running, until `done` holds or `ms` passed.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    // The deadline counts from here, and each pass hands Qt at most 10 ms so the radio's queued
    // signals and callbacks are delivered in the meantime. Passing a condition that is never true
    // makes this an idle wait of `ms` while events still run.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is checked once more after the loop, so one that became true during the last
    // pass of events still counts as done.
    return done();
}

// Waits, with Qt's events running, until the future has finished.
template <class T>
bool settle(const QFuture<T>& future, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more pass after the finish delivers events already posted by then, so a test that checks
    // the radio's signals or callbacks right after settling sees them.
    QCoreApplication::processEvents();
    return future.isFinished();
}

// Each test builds its own radio. The radio is a local in the test body, so it is destroyed before
// the fixture's line and gate that its lines borrow.
class RadioTest : public testing::Test {
protected:
    // The radio's line is the fake behind a gate; the test keeps and scripts the fake
    // while no job runs.
    std::unique_ptr<TRadio> makeRadio()
    {
        // The factory captures `this`. Every line the radio makes wraps the same fixture-owned
        // fake and gate, so replies queued on `line` reach whichever line the radio has open. The
        // registry lists only kPort.
        return std::make_unique<TRadio>(
            nullptr, [this] { return std::make_unique<civtest::GatedLine>(line, gate); },
            std::make_shared<ListPortRegistry>(QStringList{kPort}));
    }
    // Opens the port through an ordinary job and waits until the radio is idle. It then clears the
    // fake's record, so a test's writes() count holds only the frames it caused itself.
    // RadioReadOutTest compares that count against a fixed number.
    std::unique_ptr<TRadio> makeOpenRadio()
    {
        auto radio = makeRadio();
        // Both steps run in one job on the radio's thread; && skips the serial setup when opening
        // fails.
        auto opened = radio->Submit([](TQVCIVPort& p) { return p.OpenComFile(kPort) && p.SetupSerialPort(); });
        EXPECT_TRUE(settle(opened));
        EXPECT_TRUE(opened.result());
        // Let the radio tell that it is idle again before a test watches it.
        EXPECT_TRUE(waitUntil([&] { return !radio->Busy(); }));
        QCoreApplication::processEvents();
        line.clearCalls();
        return radio;
    }

    // The scripted transceiver: it plays queued replies, silences and hang-ups in order, and
    // records every frame written.
    FakeSerialLine line;
    // While closed it holds the radio thread inside its next read. This lets a test catch a job
    // mid-exchange and queue or drop jobs behind it.
    ReadGate gate;
};

TEST_F(RadioTest, RunsJobsInOrderOnItsOwnThread)
{
    auto radio = makeRadio();
    QList<int> order;
    QList<QThread*> threads;
    QFuture<void> last;
    // Only the last future is kept. Jobs run one after another, so its end implies the four before
    // it have ended.
    for (int i = 0; i < 5; ++i)
        last = radio->Submit([&, i](TQVCIVPort&) {
            // Both lists are filled on the radio's thread and read here only after the last job
            // has finished.
            order << i;
            threads << QThread::currentThread();
        });
    ASSERT_TRUE(settle(last));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    // One shared thread for all five jobs, and never the test's thread, shows the radio runs its
    // jobs on a single worker of its own.
    for (QThread* t : threads) {
        EXPECT_EQ(t, threads.first());
        EXPECT_NE(t, QThread::currentThread());
    }
}

TEST_F(RadioTest, AnExceptionOfAJobTravelsInItsFuture)
{
    auto radio = makeRadio();
    // Nothing is open: the link refuses the exchange.
    auto f = radio->Submit([](TQVCIVPort& p) { return p.SendReceive(QStringLiteral("FEFE94E003FD"), 11); });
    ASSERT_TRUE(settle(f));
    try {
        // QFuture::result() rethrows the exception the job stored, so the catch below sees the
        // link's own message.
        f.result();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Communication is not open"));
    }
    // The radio goes on with the next job.
    auto next = radio->Submit([](TQVCIVPort& p) { return p.PortCount(); });
    ASSERT_TRUE(settle(next));
    EXPECT_EQ(next.result(), 1);
}

TEST_F(RadioTest, BusyWhileAJobRunsOrWaitsAndDroppedJobsEndCancelled)
{
    auto radio = makeOpenRadio();
    QSignalSpy busySpy(radio.get(), &TRadio::BusyChanged);
    EXPECT_FALSE(radio->Busy());

    // The gate is closed before the read is asked, so the frequency job blocks in its read with
    // the reply already queued.
    gate.close();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    auto running = radio->GetFrequency();
    // Once the read is held, the first job is surely running, so the two jobs asked next can only
    // be waiting behind it.
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    // Exactly one BusyChanged so far: the change to busy.
    EXPECT_TRUE(waitUntil([&] { return busySpy.size() == 1; }));
    bool secondRan = false;
    auto queued = radio->Submit([&](TQVCIVPort&) { secondRan = true; });
    auto queuedRead = radio->GetCurrentMode();
    EXPECT_TRUE(radio->Busy());

    // Only waiting jobs are dropped. The plain job ends cancelled, and the typed read ends
    // cancelled too, but its result() throws TRadioDropped.
    radio->DropQueued();
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_TRUE(queuedRead.isCanceled());
    EXPECT_THROW(queuedRead.result(), TRadioDropped);
    EXPECT_TRUE(radio->Busy()) << "the running job is not dropped";

    // Releasing the gate lets the held read take its queued reply and finish.
    gate.open();
    ASSERT_TRUE(settle(running));
    EXPECT_EQ(running.result(), QStringLiteral("1407400"));
    EXPECT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    EXPECT_FALSE(secondRan);
    // Two signals in all, busy and then idle, so dropping jobs does not add a change of its own.
    EXPECT_TRUE(waitUntil([&] { return busySpy.size() == 2; })) << busySpy.size();
    EXPECT_TRUE(busySpy.at(0).at(0).toBool());
    EXPECT_FALSE(busySpy.at(1).at(0).toBool());
}

// Stretches of work, each a run of jobs of these lengths queued at once, with idle time
// between the stretches; what BusyChanged tells.
struct WorkCase {
    // Printed as the row's name through the name generator below.
    const char* name;
    std::vector<std::vector<int>> stretches;  // job lengths in ms
    // The bool argument of each BusyChanged in order; empty means the radio never reported busy.
    QList<bool> told;
};

class LongWorkTest : public RadioTest, public testing::WithParamInterface<WorkCase> {};

// A stretch that runs without a gap long enough is reported as busy and then idle. Shorter work is
// never reported, however many jobs it holds.
TEST_P(LongWorkTest, OnlyWorkWithoutABreakOfTheLongWorkTimeIsTold)
{
    auto radio = makeOpenRadio();
    QSignalSpy busySpy(radio.get(), &TRadio::BusyChanged);
    for (const std::vector<int>& stretch : GetParam().stretches) {
        QFuture<void> last;
        for (int ms : stretch)
            last = radio->Submit([ms](TQVCIVPort&) { QThread::msleep(static_cast<unsigned long>(ms)); });
        ASSERT_TRUE(settle(last));
        // Waiting for idle after the last future ensures the stretch's trailing signals, if any,
        // have been sent before the idle wait starts.
        ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
        // Idle for longer than a look takes, so a stretch never runs into the next.
        waitUntil([] { return false; }, TRadio::kLongWorkMs + 100);
    }
    QList<bool> told;
    // Only the spy's first argument, the busy flag, is compared.
    for (const QList<QVariant>& signal : busySpy)
        told << signal.at(0).toBool();
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, LongWorkTest,
    testing::Values(WorkCase{"many_short_jobs", {{0, 0, 0, 0, 0, 0, 0, 0}}, {}},
                    WorkCase{"short_stretches_apart", {{150}, {150}, {150}}, {}},
                    WorkCase{"one_long_job", {{450}}, {true, false}},
                    WorkCase{"short_jobs_back_to_back", {{80, 80, 80, 80, 80, 80}}, {true, false}},
                    WorkCase{"two_long_stretches", {{400}, {100, 100, 100, 100}}, {true, false, true, false}}),
    [](const testing::TestParamInfo<WorkCase>& row) { return std::string(row.param.name); });

// What a typed read returns and remembers, for a good and a failed reply.
struct TypedRead {
    const char* name;
    // Calls the typed read under test on the radio, so one body serves frequency, mode and power.
    std::function<QFuture<QString>(TRadio&)> read;
    // The remembered value the read should update, checked with Last().
    TRadio::Value value;
    QString reply;  // empty: the transceiver stays silent
    // Text the future returns. A silent read returns the value's failure text: "Error" for
    // frequency, empty for mode and power in these rows.
    QString expected;
    QString hz = {};  // a frequency read keeps the frequency in hertz too, from the same field
};

class RadioTypedReadTest : public RadioTest, public testing::WithParamInterface<TypedRead> {};

TEST_P(RadioTypedReadTest, ReturnsAndRemembers)
{
    const TypedRead& c = GetParam();
    auto radio = makeOpenRadio();
    // Collects what the radio reports about values during the test; it is queried by size, by
    // last(value) and by count.
    SeenValues seen(*radio);
    if (c.reply.isEmpty())
        line.queueSilence(TQVCIVPort::kAttempts);
    else
        line.queueReply(c.reply);
    auto f = c.read(*radio);
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.result(), c.expected);
    const TRadioReading last = radio->Last(c.value);
    if (c.reply.isEmpty()) {
        // A negative age marks a value never read. The failed read must not leave one behind.
        EXPECT_LT(last.ageMs, 0) << "a failed read is not remembered";
        EXPECT_FALSE(last.freshWithin(1000));
        EXPECT_EQ(seen.size(), 0);
    } else {
        EXPECT_EQ(last.value, c.expected);
        EXPECT_TRUE(last.freshWithin(60000));
        // A successful frequency read reports two values, Frequency and FrequencyHz. Every other
        // row reports one.
        const qsizetype told = c.hz.isEmpty() ? 1 : 2;
        // Reports may arrive through the event loop after the future ends, so the count is awaited
        // rather than read at once.
        EXPECT_TRUE(waitUntil([&] { return seen.size() == told; })) << seen.size();
        EXPECT_EQ(seen.last(c.value), c.expected);
        if (!c.hz.isEmpty()) {
            // In the frequency row, the single reply gives both 1407400 as the frequency and
            // 14074005 in hertz.
            EXPECT_EQ(seen.last(TRadio::Value::FrequencyHz), c.hz);
            EXPECT_EQ(radio->Last(TRadio::Value::FrequencyHz).value, c.hz);
        }
    }
}

// These adapters let each row name the typed read it calls.
const auto freq = [](TRadio& r) { return r.GetFrequency(); };
const auto mode = [](TRadio& r) { return r.GetCurrentMode(); };
const auto power = [](TRadio& r) { return r.GetPowerSetting(); };

INSTANTIATE_TEST_SUITE_P(
    Reads, RadioTypedReadTest,
    testing::Values(
        TypedRead{"frequency", freq, TRadio::Value::Frequency, QStringLiteral("FEFEE094030540071400FD"),
                  QStringLiteral("1407400"), QStringLiteral("14074005")},
        TypedRead{"frequency silent", freq, TRadio::Value::Frequency, {}, QStringLiteral("Error")},
        TypedRead{"mode", mode, TRadio::Value::Mode, QStringLiteral("FEFEE094040301FD"), QStringLiteral("0301")},
        TypedRead{"mode silent", mode, TRadio::Value::Mode, {}, QString()},
        TypedRead{"power", power, TRadio::Value::Power, QStringLiteral("FEFEE094140A0128FD"), QStringLiteral("0128")},
        TypedRead{"power silent", power, TRadio::Value::Power, {}, QString()}),
    RowName());

// Read(Value) of every value the radio remembers: its text, a refusal told apart from
// silence, and the reading kept only when the read did not fail.
struct ValueRead {
    // Printed as the test name through RowName().
    const char* name;
    // Read(value) is asked with this, and Last(value) is then checked.
    TRadio::Value value;
    QString reply;  // empty: the transceiver stays silent
    // The text in the returned result. For a refused or silent read it is the value's failure
    // text, "Error" for frequency and empty for the others in these rows.
    QString text;
    // True only when the transceiver answered with a refusal; silence leaves it false, which lets
    // a caller tell the two failures apart.
    bool refused;
};

class RadioValueReadTest : public RadioTest, public testing::WithParamInterface<ValueRead> {};

TEST_P(RadioValueReadTest, ReadsRemembersAndTellsARefusal)
{
    const ValueRead& c = GetParam();
    auto radio = makeOpenRadio();
    if (c.reply.isEmpty())
        line.queueSilence(TQVCIVPort::kAttempts);
    else
        line.queueReply(c.reply);
    auto f = radio->Read(c.value);
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.result().text, c.text);
    EXPECT_EQ(f.result().refused, c.refused);
    // The row's expected text decides whether the read failed, by comparing it with FailureText
    // for the value.
    const bool failed = c.text == TRadio::FailureText(c.value);
    const TRadioReading last = radio->Last(c.value);
    // A failed read, refused or silent, leaves no fresh reading; any other read must be remembered
    // as fresh.
    EXPECT_EQ(last.freshWithin(60000), !failed);
    if (!failed) {
        EXPECT_EQ(last.value, c.text);
    }
}

using V = TRadio::Value;
// One refusal frame serves every refused row, whatever value was asked.
const QString kRefusal = QStringLiteral("FEFEE094FAFD");

INSTANTIATE_TEST_SUITE_P(
    Values, RadioValueReadTest,
    testing::Values(
        ValueRead{"frequency", V::Frequency, QStringLiteral("FEFEE094030040071400FD"), QStringLiteral("1407400"),
                  false},
        ValueRead{"frequency refused", V::Frequency, kRefusal, QStringLiteral("Error"), true},
        ValueRead{"mode", V::Mode, QStringLiteral("FEFEE094040301FD"), QStringLiteral("0301"), false},
        ValueRead{"data mode", V::DataMode, QStringLiteral("FEFEE0941A060101FD"), QStringLiteral("0101"), false},
        ValueRead{"data mode refused", V::DataMode, kRefusal, QString(), true},
        ValueRead{"power", V::Power, QStringLiteral("FEFEE094140A0128FD"), QStringLiteral("0128"), false},
        ValueRead{"transmit", V::Transmit, QStringLiteral("FEFEE0941C0001FD"), QStringLiteral("01"), false},
        ValueRead{"transmit silent", V::Transmit, {}, QString(), false},
        ValueRead{"meter", V::SMeter, QStringLiteral("FEFEE09415020120FD"), QStringLiteral("0120"), false},
        ValueRead{"meter silent", V::SMeter, {}, QString(), false},
        ValueRead{"frequency to 1 Hz", V::FrequencyHz, QStringLiteral("FEFEE094035841071400FD"),
                  QStringLiteral("14074158"), false},
        ValueRead{"frequency to 1 Hz refused", V::FrequencyHz, kRefusal, QString(), true},
        ValueRead{"split on", V::Split, QStringLiteral("FEFEE0940F01FD"), QStringLiteral("01"), false},
        ValueRead{"split off", V::Split, QStringLiteral("FEFEE0940F00FD"), QStringLiteral("00"), false},
        ValueRead{"split silent", V::Split, {}, QString(), false},
        ValueRead{"unselected VFO frequency", V::TxFrequencyHz, QStringLiteral("FEFEE09425010050071400FD"),
                  QStringLiteral("14075000"), false},
        ValueRead{"unselected VFO mode", V::TxMode, QStringLiteral("FEFEE0942601010102FD"), QStringLiteral("010102"),
                  false},
        ValueRead{"Po meter", V::PoMeter, QStringLiteral("FEFEE09415110143FD"), QStringLiteral("143"), false},
        ValueRead{"SWR meter", V::SwrMeter, QStringLiteral("FEFEE09415120048FD"), QStringLiteral("48"), false},
        ValueRead{"ALC meter", V::AlcMeter, QStringLiteral("FEFEE09415130120FD"), QStringLiteral("120"), false},
        ValueRead{"ALC meter refused", V::AlcMeter, kRefusal, QString(), true}),
    RowName());

const QString kFreqReply = QStringLiteral("FEFEE094030040071400FD");
// The acknowledgement a set job waits for.
const QString kAccepted = QStringLiteral("FEFEE094FBFD");
// A set job for the tests below. Its result is true only when the set was accepted.
const auto setFrequency = [](TQVCIVPort& p) { return p.SetFrequency(QStringLiteral("707400")); };

// A set marks each value it names as stale from the moment it is asked until a reading made after
// it has ended. Values it does not name stay as they were.
TEST_F(RadioTest, ASetMakesItsValuesStaleUntilAReadingMadeAfterIt)
{
    auto radio = makeOpenRadio();
    // Two good reads first give both values fresh readings, so the test can watch the set spoil
    // only one of them.
    line.queueReply(kFreqReply);
    line.queueReply(QStringLiteral("FEFEE094040301FD"));
    ASSERT_TRUE(settle(radio->GetFrequency()));
    ASSERT_TRUE(settle(radio->GetCurrentMode()));
    ASSERT_TRUE(radio->Last(V::Frequency).freshWithin(60000));

    // Closing the gate holds the set inside its exchange, so staleness can be checked while it is
    // queued and while it runs.
    gate.close();
    line.queueReply(kAccepted);
    // The first argument names the values the set will change; only those are marked.
    auto set = radio->SubmitSet({V::Frequency}, setFrequency);
    EXPECT_TRUE(radio->Last(V::Frequency).stale) << "stale from its asking";
    // SetsAsked counts the sets asked per value: one here for Frequency, none for Mode.
    EXPECT_EQ(radio->SetsAsked(V::Frequency), 1u);
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    EXPECT_TRUE(radio->Last(V::Frequency).stale) << "and while it runs";
    EXPECT_FALSE(radio->Last(V::Mode).stale) << "only what it names";
    EXPECT_EQ(radio->SetsAsked(V::Mode), 0u);
    gate.open();
    ASSERT_TRUE(settle(set));
    ASSERT_TRUE(set.result());
    // The old reading keeps its value but stays stale after the set ends, and a stale reading is
    // never fresh, whatever its age.
    const TRadioReading before = radio->Last(V::Frequency);
    EXPECT_TRUE(before.stale) << "a reading from before it tells it no more";
    EXPECT_EQ(before.value, QStringLiteral("1407400"));
    EXPECT_FALSE(before.freshWithin(60000));

    // A read made after the set clears the mark and replaces the value.
    line.queueReply(QStringLiteral("FEFEE094030040070700FD"));
    ASSERT_TRUE(settle(radio->GetFrequency()));
    const TRadioReading after = radio->Last(V::Frequency);
    EXPECT_EQ(after.value, QStringLiteral("707400"));
    EXPECT_TRUE(after.freshWithin(60000)) << "a reading made after it";
}

// A value that arrives while a set is still waiting for its answer is taken, but counted as older
// than the set, so it stays stale.
TEST_F(RadioTest, ABroadcastDuringASetIsFromBeforeItsEnd)
{
    auto radio = makeOpenRadio();
    // The dial's broadcast comes in while the set waits for its FB.
    line.queueReply(QStringLiteral("FEFE0094000050071400FD") + kAccepted);
    auto set = radio->SubmitSet({V::Frequency}, setFrequency);
    ASSERT_TRUE(settle(set));
    ASSERT_TRUE(set.result());
    const TRadioReading seen = radio->Last(V::Frequency);
    // The broadcast's value is kept even though it is marked stale.
    EXPECT_EQ(seen.value, QStringLiteral("1407500"));
    EXPECT_TRUE(seen.stale);
}

// Both a set dropped before it ran and a set whose job threw must clear their stale mark, or the
// named value would never read as fresh again.
TEST_F(RadioTest, ADroppedSetAndAFailedSetEndTheirMark)
{
    auto radio = makeOpenRadio();
    gate.close();
    line.queueReply(kFreqReply);
    // The held read occupies the radio thread, so the power set stays queued and DropQueued can
    // cancel it.
    auto held = radio->GetFrequency();
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    auto dropped = radio->SubmitSet({V::Power}, [](TQVCIVPort& p) { return p.SetPower(QStringLiteral("0128")); });
    radio->DropQueued();
    EXPECT_TRUE(dropped.isCanceled());
    gate.open();
    ASSERT_TRUE(settle(held));
    // A set whose job throws ends its mark too.
    auto threw = radio->SubmitSet({V::Mode}, [](TQVCIVPort&) -> bool { throw Exception(QStringLiteral("no")); });
    ASSERT_TRUE(settle(threw));

    // The replies are queued in the order of the two reads below.
    line.queueReply(QStringLiteral("FEFEE094140A0128FD"));
    line.queueReply(QStringLiteral("FEFEE094040301FD"));
    ASSERT_TRUE(settle(radio->GetPowerSetting()));
    ASSERT_TRUE(settle(radio->GetCurrentMode()));
    EXPECT_TRUE(radio->Last(V::Power).freshWithin(60000)) << "not stale for ever";
    EXPECT_TRUE(radio->Last(V::Mode).freshWithin(60000));
}

// A read-out asked for ahead: its two conditions are looked at when their turn comes.
struct ReadOutCase {
    const char* name;
    // The condition the read-out checks starts opposite to this and is only set by the job queued
    // ahead of it. A read-out that checked at ask time would therefore see the wrong answer.
    bool go;     // decided by the job before it, after the read-out was asked for
    // Returned by the judge, which is given the frequency text. False means the power is not read.
    bool shows;  // what the asker makes of the frequency read
    // Expected results of the frequency and power futures; empty power means no power read was
    // made.
    QString freq, power;
    // Frames written during the test, counted from the fixture's cleared record.
    int sent;
};

class RadioReadOutTest : public RadioTest, public testing::WithParamInterface<ReadOutCase> {};

TEST_P(RadioReadOutTest, LooksAtItsConditionsWhenTheirTurnComes)
{
    const ReadOutCase& c = GetParam();
    auto radio = makeOpenRadio();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    line.queueReply(QStringLiteral("FEFEE094140A0128FD"));
    // Shared by pointer, because the job runs on the radio thread and the condition is checked
    // there, after this scope has moved on.
    auto decided = std::make_shared<std::atomic<bool>>(!c.go);
    // This job runs first and settles the condition before the read-out's turn comes.
    radio->Submit([decided, go = c.go](TQVCIVPort&) { *decided = go; });
    QString seen;
    // A zero pause, so the read-out starts as soon as the job ahead of it ends.
    const TRadio::ReadOutFutures f = radio->ReadOut(
        0, [decided] { return decided->load(); },
        [&seen, shows = c.shows](const QString& read) {
            seen = read;
            return shows;
        });
    // The power future is settled and the frequency future must already be finished: the frequency
    // is always resolved first.
    ASSERT_TRUE(settle(f.power));
    ASSERT_TRUE(f.frequency.isFinished());
    EXPECT_EQ(f.frequency.result(), c.freq);
    EXPECT_EQ(f.power.result(), c.power);
    EXPECT_EQ(line.writes().size(), c.sent) << line.writes().join(u' ').toStdString();
    if (c.go) {
        // When the read-out goes, the judge receives the frequency text just read.
        EXPECT_EQ(seen, QStringLiteral("1407400")) << "the power read is judged by the frequency read";
    }
    ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    // If the power is never read, the remembered power stays empty. Any queued power reply is left
    // unused.
    EXPECT_EQ(radio->Last(TRadio::Value::Power).value.isEmpty(), c.power.isEmpty()) << "a read not sent leaves it";
}

INSTANTIATE_TEST_SUITE_P(
    Radio, RadioReadOutTest,
    testing::Values(ReadOutCase{"both_read", true, true, QStringLiteral("1407400"), QStringLiteral("0128"), 2},
                    ReadOutCase{"frequency_does_not_show", true, false, QStringLiteral("1407400"), QString(), 1},
                    ReadOutCase{"ended_before_its_turn", false, true, QStringLiteral("Error"), QString(), 0}),
    [](const testing::TestParamInfo<ReadOutCase>& row) { return std::string(row.param.name); });

// The panel's settings after the extra values: each by its quick read, a failed read
// kept with no value, and none read when the frequency does not show.
TEST_F(RadioTest, AReadOutReadsItsSettingsAfterTheExtraValues)
{
    using S = TRadio::SettingRead;
    auto radio = makeOpenRadio();
    // The showing pass runs first and uses all seven replies. The other pass writes one frame, and
    // the six replies it leaves behind are never read by a later pass.
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "shows" : "does not show");
        // Writes are counted from here, since this pass does not clear the record.
        const auto before = line.writes().size();
        line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
        line.queueReply(QStringLiteral("FEFEE094140A0128FD"));
        line.queueReply(QStringLiteral("FEFEE09415020120FD"));
        line.queueReply(QStringLiteral("FEFEE094160202FD"));      // preamp 2
        line.queueReply(QStringLiteral("FEFEE0941A0309FD"));      // width index 9
        line.queueReply(QStringLiteral("FEFEE0942100500201FD"));  // -250 Hz
        line.queueReply(QStringLiteral("FEFEE094FAFD"));          // the attenuator refused
        // Four settings of three kinds: two controls, the filter width index and the RIT offset.
        // They are asked in this order, which is also the order of the frames and of the results.
        const std::vector<S> asked{S{S::Kind::Control, rig::TControl::Preamp, {}}, S{S::Kind::FilterWidthIndex, {}, {}},
                                   S{S::Kind::RitOffsetHz, {}, {}}, S{S::Kind::Control, rig::TControl::Attenuator, {}}};
        // No condition and no pause. The judge decides from the frequency, SMeter is the one extra
        // value, and the last argument is the settings to read.
        const TRadio::ReadOutFutures f = radio->ReadOut(
            0, {}, [shows](const QString&) { return shows; }, {TRadio::Value::SMeter}, asked);
        ASSERT_TRUE(settle(f.power));
        // Frames go out as frequency, power, S meter, then the four settings. The power future
        // still ends last, so the settings are complete by the time it settles.
        ASSERT_TRUE(f.settings.isFinished()) << "before the power";
        const std::vector<S> read = f.settings.result();
        const QStringList sent = line.writes().mid(before);
        if (shows) {
            // Seven frames: frequency, power, the extra S meter and the four settings.
            ASSERT_EQ(sent.size(), 7) << sent.join(u' ').toStdString();
            EXPECT_TRUE(sent.at(3).contains(QStringLiteral("1602"))) << sent.at(3).toStdString();
            EXPECT_TRUE(sent.at(4).contains(QStringLiteral("1A03"))) << sent.at(4).toStdString();
            EXPECT_TRUE(sent.at(5).contains(QStringLiteral("2100"))) << sent.at(5).toStdString();
            EXPECT_TRUE(sent.at(6).contains(QStringLiteral("E011FD"))) << sent.at(6).toStdString();
            ASSERT_EQ(read.size(), 4u);
            EXPECT_EQ(read[0].value, std::optional<int>(2));
            EXPECT_EQ(read[1].value, std::optional<int>(9));
            EXPECT_EQ(read[2].value, std::optional<int>(-250));
            // The refused attenuator read is kept as an entry with no value, not left out, so the
            // results still line up with the settings asked.
            EXPECT_EQ(read[3].value, std::nullopt);
        } else {
            EXPECT_EQ(sent.size(), 1) << sent.join(u' ').toStdString();
            // When the frequency does not show, only the frequency frame is sent and no setting is
            // read.
            EXPECT_TRUE(read.empty());
        }
        ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    }
}

TEST_F(RadioTest, AReadOutReadsItsExtraValuesAfterThePowerOnlyWhenTheFrequencyShows)
{
    auto radio = makeOpenRadio();
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "shows" : "does not show");
        const auto before = line.writes().size();
        line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
        line.queueReply(QStringLiteral("FEFEE094140A0128FD"));
        line.queueReply(QStringLiteral("FEFEE09415020120FD"));
        line.queueReply(QStringLiteral("FEFEE0940F01FD"));
        // Two extras: the S meter and Split, read after the power in the order given.
        const TRadio::ReadOutFutures f = radio->ReadOut(0, {}, [shows](const QString&) { return shows; },
                                                        {TRadio::Value::SMeter, TRadio::Value::Split});
        ASSERT_TRUE(settle(f.power));
        const QStringList sent = line.writes().mid(before);
        if (shows) {
            // Traced: frequency, power, S meter, Split, which are four frames when the frequency
            // shows.
            ASSERT_EQ(sent.size(), 4) << sent.join(u' ').toStdString();
            EXPECT_TRUE(sent.at(2).contains(QStringLiteral("1502"))) << sent.at(2).toStdString();
            EXPECT_TRUE(sent.at(3).contains(QStringLiteral("0F"))) << sent.at(3).toStdString();
            EXPECT_EQ(f.power.result(), QStringLiteral("0128")) << "the power is still the future's value";
            // The extras update the remembered values, even though no future of their own returns
            // them.
            EXPECT_EQ(radio->Last(TRadio::Value::SMeter).value, QStringLiteral("0120"));
            EXPECT_EQ(radio->Last(TRadio::Value::Split).value, QStringLiteral("01"));
        } else {
            EXPECT_EQ(sent.size(), 1) << "no power read and no extra: " << sent.join(u' ').toStdString();
        }
        ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    }
}

TEST_F(RadioTest, APacedReadWaitsItsPauseLetsWhatIsAskedMeanwhileGoFirstAndThenLooksAtItsCondition)
{
    // The pause is 300 ms. The test looks at half of it, 150 ms, both to change the condition and
    // to bound the plain job's start.
    constexpr int kPauseMs = 300;
    auto radio = makeOpenRadio();
    for (const bool go : {true, false}) {
        SCOPED_TRACE(go ? "holds" : "fails");
        const auto before = line.writes().size();
        line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
        QElapsedTimer asked;
        asked.start();
        // The condition starts opposite to the row, so only a check made after the change below
        // gives the row's answer.
        auto decided = std::make_shared<std::atomic<bool>>(!go);
        // A read with a condition and a pause: it waits the pause, then checks the condition, and
        // sends only if it holds.
        auto f = radio->GetFrequency([decided] { return decided->load(); }, kPauseMs);
        qint64 afterRanAt = -1;
        // Asked after the paced read, yet it must run during the pause rather than after it.
        auto after = radio->Submit([&](TQVCIVPort&) { afterRanAt = asked.elapsed(); });
        // Decided during the pause, after the read was asked for.
        waitUntil([] { return false; }, kPauseMs / 2);
        EXPECT_EQ(line.writes().size(), before) << "sent before its pause was over";
        // The radio reports busy while the paced read is pausing, even though nothing has been
        // sent.
        EXPECT_TRUE(radio->Busy());
        *decided = go;
        ASSERT_TRUE(settle(f));
        ASSERT_TRUE(settle(after));
        EXPECT_EQ(f.result(), go ? QStringLiteral("1407400") : QStringLiteral("Error"));
        // One frame when the condition held, none when it failed; the failed read returns "Error".
        EXPECT_EQ(line.writes().size() - before, go ? 1 : 0) << line.writes().join(u' ').toStdString();
        EXPECT_LT(afterRanAt, kPauseMs / 2) << "a job asked during the pause waited for it";
        // The 2 ms slack allows for timer rounding.
        EXPECT_GE(asked.elapsed(), kPauseMs - 2);
        ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    }
}

TEST_F(RadioTest, AfterAPacedReadOutWhatIsAskedNextKeepsItsOwnTime)
{
    // A paced read-out ends; the radio then expects the next one a pause later. Neither a
    // plain job nor a read with a shorter pause may wait for that.
    constexpr int kPauseMs = 600;
    auto radio = makeOpenRadio();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    line.queueReply(QStringLiteral("FEFEE094140A0128FD"));
    // No condition and no judge, yet the power is read as well, so an empty judge does not stop
    // the power read.
    const TRadio::ReadOutFutures readOut = radio->ReadOut(kPauseMs, {}, {});
    ASSERT_TRUE(settle(readOut.power));
    ASSERT_EQ(readOut.frequency.result(), QStringLiteral("1407400"));
    ASSERT_EQ(readOut.power.result(), QStringLiteral("0128"));

    QElapsedTimer asked;
    asked.start();
    // The job returns how long after its asking it began, measured on the radio thread.
    auto plain = radio->Submit([&](TQVCIVPort&) { return asked.elapsed(); });
    ASSERT_TRUE(settle(plain));
    EXPECT_LT(plain.result(), kPauseMs / 3);

    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    asked.restart();
    // A paced read of its own 100 ms. It waits that long, and not the remainder of the read-out's
    // 600 ms.
    auto shorter = radio->GetFrequency({}, kPauseMs / 6);
    ASSERT_TRUE(settle(shorter));
    EXPECT_EQ(shorter.result(), QStringLiteral("1407400"));
    EXPECT_GE(asked.elapsed(), kPauseMs / 6 - 2);
    EXPECT_LT(asked.elapsed(), kPauseMs / 2);
}

TEST_F(RadioTest, AHangUpIsToldOnceWithThePortAndThePortIsGivenBack)
{
    auto radio = makeOpenRadio();
    QSignalSpy hungUp(radio.get(), &TRadio::HungUp);
    // The next read meets a hang-up instead of a reply.
    line.queueHangUp();
    auto f = radio->GetFrequency();
    ASSERT_TRUE(settle(f));
    // A typed read turns the hang-up into its failure text rather than an exception.
    EXPECT_EQ(f.result(), QStringLiteral("Error"));
    EXPECT_TRUE(waitUntil([&] { return hungUp.size() == 1; })) << hungUp.size();
    // HungUp carries the port's name, which is kPort from the registry.
    EXPECT_EQ(hungUp.at(0).at(0).toString(), kPort);

    // The port is closed; further jobs meet a closed port and no second report.
    auto open = radio->Submit([](TQVCIVPort& p) { return p.IsOpen(); });
    ASSERT_TRUE(settle(open));
    EXPECT_FALSE(open.result());
    // A port-level read on the closed port throws, unlike the typed read above.
    auto again = radio->Submit([](TQVCIVPort& p) { return p.GetFrequency(); });
    ASSERT_TRUE(settle(again));
    EXPECT_THROW(again.result(), Exception);
    // Events are processed before counting, so a second HungUp delivered through the loop would
    // already show.
    QCoreApplication::processEvents();
    EXPECT_EQ(hungUp.size(), 1);

    // Once the device is back, the port opens again.
    auto reopened = radio->Submit([](TQVCIVPort& p) { return p.OpenComFile(kPort) && p.SetupSerialPort(); });
    ASSERT_TRUE(settle(reopened));
    EXPECT_TRUE(reopened.result());
}

TEST_F(RadioTest, ClosingLetsTheRunningExchangeEndSendsNothingMoreAndGivesThePortBack)
{
    auto radio = makeOpenRadio();
    gate.close();
    // Silence on every attempt, so once the gate opens the held read ends without a reply.
    line.queueSilence(TQVCIVPort::kAttempts);
    auto running = radio->Submit([](TQVCIVPort& p) {
        // Two commands in one job: the second must not go out once the radio closes.
        p.GetFrequency();
        return p.SetFrequency(QStringLiteral("1407400"));
    });
    // Still queued when the radio is destroyed, so it must end cancelled and never run.
    auto queued = radio->Submit([](TQVCIVPort& p) { return p.RigOFF(); });
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    // Frames written up to the held read. Nothing later may be written successfully.
    const int writesBefore = static_cast<int>(line.writes().size());

    // The test thread is blocked inside the radio's destructor below, so only another thread can
    // open the gate and let the held exchange end.
    std::thread opener([this] {
        QThread::msleep(50);
        gate.open();
    });
    // Destroying the radio waits for the running job, cancels the queued one and closes the line.
    radio.reset();
    opener.join();

    EXPECT_TRUE(queued.isCanceled());
    ASSERT_TRUE(running.isFinished());
    // The job's second command, the set, does not go out after closing, so the job returns false.
    EXPECT_FALSE(running.result());
    // Only successful writes are compared; attempts made while closing may be recorded but must
    // not have succeeded.
    EXPECT_EQ(line.writesThatSucceeded().size(), writesBefore) << line.writes().join(u' ').toStdString();
    EXPECT_FALSE(line.isOpen());
}

// A caller awaits a job and carries on where it left off, on its own thread.
QCoro::Task<QString> readTwice(TRadio& radio, QThread*& resumedOn)
{
    // Named, not temporaries of the co_await: the compiler we build with destroys some of those twice.
    auto freqRead = radio.GetFrequency();
    // Each read is asked only after the one before it has resumed this coroutine, so the two jobs
    // run in turn.
    const QString first = co_await freqRead;
    auto modeRead = radio.GetCurrentMode();
    const QString second = co_await modeRead;
    // Recorded after both awaits, to show the coroutine is still on the thread that started it.
    resumedOn = QThread::currentThread();
    co_return first + QLatin1Char('/') + second;
}

TEST_F(RadioTest, ACoroutineAwaitsJobsInTurn)
{
    auto radio = makeOpenRadio();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    line.queueReply(QStringLiteral("FEFEE094040301FD"));
    QThread* resumedOn = nullptr;
    QString result;
    bool done = false;
    // The continuation runs through the event loop, which waitUntil keeps turning.
    readTwice(*radio, resumedOn).then([&](const QString& r) {
        result = r;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(result, QStringLiteral("1407400/0301"));
    // The coroutine resumed on the test's thread and not on the radio's.
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

// --- hearing that a job is over ---

// Each waiter is told once, from the event loop, whether it came before the job ended or
// after; a waiter whose context is gone hears nothing.
TEST_F(RadioTest, EveryWaiterHearsTheEndOnceWhenItComesBeforeOrAfter)
{
    auto radio = makeOpenRadio();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    QObject context;
    int before = 0, after = 0, gone = 0;
    // Closing the gate holds the read, so the first two waiters attach before it ends.
    gate.close();
    auto read = radio->GetFrequency();
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    // The callback receives the job's own future, already finished.
    read.OnFinished(&context, [&](const QFuture<QString>& f) {
        EXPECT_EQ(f.result(), QStringLiteral("1407400"));
        ++before;
    });
    auto goneContext = std::make_unique<QObject>();
    // This context is destroyed before the job ends, so its callback must never run.
    read.OnFinished(goneContext.get(), [&](const QFuture<QString>&) { ++gone; });
    goneContext.reset();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return before == 1; }));
    // Attached after the end; it is still told, but later, through the event loop.
    read.OnFinished(&context, [&](const QFuture<QString>&) { ++after; });
    EXPECT_EQ(after, 0);  // never from inside the call
    ASSERT_TRUE(waitUntil([&] { return after == 1; }));
    // A further 100 ms of events would reveal a waiter being told twice.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(gone, 0);
}

// With no port every job ends at once, while its asker attaches: each is told once.
TEST_F(RadioTest, JobsThatEndAtOnceAreEachToldOnce)
{
    // No port is opened, so each job throws at once and may end before or while OnFinished
    // attaches.
    auto radio = makeRadio();
    QObject context;
    // Three thousand jobs make it likely that some end while their waiter is still attaching.
    constexpr int kJobs = 3000;
    int told = 0, failed = 0;
    for (int i = 0; i < kJobs; ++i) {
        auto job = radio->Submit([](TQVCIVPort& p) { return p.GetFrequency(); });
        job.OnFinished(&context, [&](QFuture<QString> f) {
            ++told;
            try {
                // The stored exception is rethrown here, so every callback counts one failure.
                f.waitForFinished();
            } catch (const Exception&) {
                ++failed;  // "Communication is not open"
            }
        });
    }
    // 20 seconds, since many jobs are involved.
    ASSERT_TRUE(waitUntil([&] { return told == kJobs; }, 20000));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(told, kJobs);
    EXPECT_EQ(failed, kJobs);
}

// A job dropped before it started tells its waiters too, with the drop; so does the
// frequency of a read-out that never ran.
TEST_F(RadioTest, ADroppedJobTellsItsWaiters)
{
    auto radio = makeOpenRadio();
    line.queueReply(QStringLiteral("FEFEE094030040071400FD"));
    QObject context;
    gate.close();
    // The held read keeps the radio busy, so the mode read and the read-out wait behind it.
    auto running = radio->GetFrequency();
    ASSERT_TRUE(gate.waitForHeldRead(5000));
    auto dropped = radio->GetCurrentMode();
    auto readOut = radio->ReadOut(0, {}, {});
    QStringList heard;
    // Sorts each ending by how the future finished: a normal end, or TRadioDropped.
    const auto listen = [&](const TRadioFuture<QString>& f, const QString& name) {
        f.OnFinished(&context, [&heard, name](QFuture<QString> done) {
            try {
                done.waitForFinished();
                heard << name + QStringLiteral(" ended");
            } catch (const TRadioDropped&) {
                heard << name + QStringLiteral(" dropped");
            }
        });
    };
    listen(dropped, QStringLiteral("mode"));
    listen(readOut.frequency, QStringLiteral("read-out frequency"));
    // The power future of a read-out that never ran reports the drop as well.
    listen(readOut.power, QStringLiteral("read-out power"));
    radio->DropQueued();
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 3; }));
    // Sorted because the test does not depend on the order in which the waiters are told.
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"mode dropped", "read-out frequency dropped", "read-out power dropped"}));
    // The running read is not dropped and finishes once the gate opens.
    EXPECT_TRUE(settle(running));
}

// A coroutine awaits a job's future directly, and goes on on its own thread.
QCoro::Task<QString> awaitRead(TRadio& radio)
{
    auto read = radio.GetFrequency();
    // A closed port makes the read throw, and co_await passes that exception on to the awaiting
    // coroutine.
    co_return co_await read;
}

TEST_F(RadioTest, ACoroutineAwaitsAJobOfAClosedPort)
{
    auto radio = makeRadio();
    bool threw = false;
    bool done = false;
    // The flags come in as parameters and not captures. The lambda is a temporary, so its captures
    // would be gone once the coroutine suspends, while parameters are copied into the coroutine
    // frame.
    [](TRadio& r, bool& hasThrown, bool& hasEnded) -> QCoro::Task<> {
        try {
            co_await awaitRead(r);
        } catch (const Exception&) {
            hasThrown = true;
        }
        // Set whether or not the await threw, so the wait below ends in either case.
        hasEnded = true;
    }(*radio, threw, done);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(threw);
}

}  // namespace

namespace {

// What the transceiver tells every listener, met in the middle of another read.
struct Broadcast {
    const char* name;
    // Calls the read during which the broadcast arrives.
    std::function<QFuture<QString>(TRadio&)> read;
    QString replyBytes;  // the broadcast, then the answer to the read
    // The value the broadcast carries, which differs from the one the read asks for.
    TRadio::Value value;
    QString expected;
};

class RadioBroadcastTest : public RadioTest, public testing::WithParamInterface<Broadcast> {};

TEST_P(RadioBroadcastTest, RefreshesTheRememberedValueAndTellsIt)
{
    const Broadcast& c = GetParam();
    auto radio = makeOpenRadio();
    SeenValues seen(*radio);
    // One reply holds both frames, so the broadcast comes in before the read's answer within the
    // same exchange.
    line.queueReply(c.replyBytes);
    auto f = c.read(*radio);
    ASSERT_TRUE(settle(f));
    const TRadioReading last = radio->Last(c.value);
    EXPECT_EQ(last.value, c.expected);
    EXPECT_TRUE(last.freshWithin(60000));
    // The broadcast value must be reported, not only stored.
    EXPECT_TRUE(waitUntil([&] { return seen.count(c.value, c.expected) > 0; })) << seen.size();
}

INSTANTIATE_TEST_SUITE_P(
    Broadcasts, RadioBroadcastTest,
    testing::Values(Broadcast{"frequency during a mode read", [](TRadio& r) { return r.GetCurrentMode(); },
                              QStringLiteral("FEFE0094000050071400FD") + QStringLiteral("FEFEE094040301FD"),
                              TRadio::Value::Frequency, QStringLiteral("1407500")},
                    Broadcast{"mode during a frequency read", [](TRadio& r) { return r.GetFrequency(); },
                              QStringLiteral("FEFE0094010201FD") + QStringLiteral("FEFEE094030040071400FD"),
                              TRadio::Value::Mode, QStringLiteral("0201")}),
    RowName());

// What a job left of the transmitter when the radio goes.
struct LeftKeyed {
    const char* name;
    // Runs in a plain job; only the transmitter state it leaves matters.
    std::function<void(TQVCIVPort&)> job;
    // Queued in order, so the extra kOk in the keyed row answers the release sent while the radio
    // goes.
    QStringList replies;  // to the job's frames, then to a release
    bool released;        // the radio sends 1C 00 00 as it goes
};

class RadioReleaseTest : public RadioTest, public testing::WithParamInterface<LeftKeyed> {};

// Destroying the radio sends the release frame only if the last job left the transmitter keyed,
// and it closes the line in every row.
TEST_P(RadioReleaseTest, ReleasesOnlyATransmitterLeftKeyed)
{
    const LeftKeyed& c = GetParam();
    auto radio = makeOpenRadio();
    for (const QString& r : c.replies)
        line.queueReply(r);
    // Wrapped so the job's void result suits Submit.
    auto job = radio->Submit([j = c.job](TQVCIVPort& p) { j(p); });
    ASSERT_TRUE(settle(job));
    ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    // Counted after the radio is idle, so only frames written while destroying it are compared.
    const int before = static_cast<int>(line.writes().size());
    radio.reset();
    const QStringList after = line.writes().mid(before);
    const QString release = QStringLiteral("FEFE94E01C0000FD");
    if (c.released)
        EXPECT_EQ(after, QStringList{release});
    else
        EXPECT_TRUE(after.isEmpty()) << after.join(u' ').toStdString();
    EXPECT_FALSE(line.isOpen());
}

const QString kOk = QStringLiteral("FEFEE094FBFD");

INSTANTIATE_TEST_SUITE_P(
    Transmitter, RadioReleaseTest,
    testing::Values(LeftKeyed{"keyed", [](TQVCIVPort& p) { p.SetTransmit(true); }, {kOk, kOk}, true},
                    LeftKeyed{"keyed and released",
                              [](TQVCIVPort& p) {
                                  p.SetTransmit(true);
                                  p.ReleaseTransmit();
                              },
                              {kOk, kOk},
                              false},
                    LeftKeyed{"never keyed",
                              [](TQVCIVPort& p) { p.GetFrequency(); },
                              {QStringLiteral("FEFEE094030040071400FD")},
                              false}),
    RowName());

}  // namespace
