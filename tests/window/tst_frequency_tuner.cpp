// SPDX-License-Identifier: GPL-3.0-or-later
// The tuner over a radio whose line is scripted: how steps become sets, the range, a set
// that fails, a tuning given up, and where a step starts from.
#include "window/FrequencyTuner.h"

#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "radio/Radio.h"
#include "tests/support/BorrowedLine.h"
#include "tests/support/FakeSerialLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using civtest::FakeSerialLine;
using civtest::ReadGate;

namespace {
const QString kPort = QStringLiteral("/dev/ttyTUNE0");
const QString kAccepted = QStringLiteral("FEFEE094FBFD");
const QString kRefused = QStringLiteral("FEFEE094FAFD");

// The five frequency bytes, lowest pair first, as hex text.
QString Field(qint64 hz)
{
    QString field;
    for (int i = 0; i < 5; ++i, hz /= 100)
        field += QStringLiteral("%1").arg(hz % 100, 2, 10, QLatin1Char('0'));
    return field;
}
QString FrequencyReply(qint64 hz)
{
    return QStringLiteral("FEFEE09403") + Field(hz) + QStringLiteral("FD");
}
QString SetFrame(qint64 hz)
{
    return QStringLiteral("FEFE94E005") + Field(hz) + QStringLiteral("FD");
}

bool WaitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return done();
}

QList<qint64> Told(const QSignalSpy& spy)
{
    QList<qint64> told;
    for (const QList<QVariant>& args : spy)
        told << args.at(0).toLongLong();
    return told;
}

// A radio on the scripted line, its port open, and a tuner on it.
struct Rig {
    FakeSerialLine line;
    ReadGate gate;
    std::unique_ptr<TRadio> radio;
    std::unique_ptr<TFrequencyTuner> tuner;
    std::unique_ptr<QSignalSpy> targets, settled, failed;

    // startHz > 0: the radio has read that frequency.
    bool start(qint64 startHz)
    {
        radio = std::make_unique<TRadio>(
            nullptr, [this] { return std::make_unique<civtest::GatedLine>(line, gate); },
            std::make_shared<ListPortRegistry>(QStringList{kPort}));
        auto opened = radio->Submit([](TQVCIVPort& p) { return p.OpenComFile(kPort) && p.SetupSerialPort(); });
        opened.waitForFinished();
        if (!opened.result())
            return false;
        if (startHz > 0) {
            line.queueReply(FrequencyReply(startHz));
            auto read = radio->GetFrequency();
            read.waitForFinished();
        }
        if (!WaitUntil([this] { return !radio->Busy(); }))
            return false;
        line.clearCalls();
        tuner = std::make_unique<TFrequencyTuner>(*radio);
        targets = std::make_unique<QSignalSpy>(tuner.get(), &TFrequencyTuner::targetChanged);
        settled = std::make_unique<QSignalSpy>(tuner.get(), &TFrequencyTuner::settled);
        failed = std::make_unique<QSignalSpy>(tuner.get(), &TFrequencyTuner::failed);
        return true;
    }
    bool over()
    {
        return WaitUntil([this] { return !tuner->Tuning() && !radio->Busy(); });
    }
    // The set frames written, in order.
    QStringList sets() const
    {
        QStringList sets;
        for (const QString& w : line.writes())
            if (w.startsWith(QStringLiteral("FEFE94E005")))
                sets << w;
        return sets;
    }
    ~Rig()
    {
        tuner.reset();
        radio.reset();
    }
};
}  // namespace

class TestFrequencyTuner : public QObject {
    Q_OBJECT

private slots:
    void quickStepsCoalesce();
    void stepsWhileASetRunsGoInOneMore();
    void range_data();
    void range();
    void failedSet_data();
    void failedSet();
    void droppedTuning();
    void nextTuningStartsFromTheLastSet();
    void noFrequencyKnown();
};

void TestFrequencyTuner::quickStepsCoalesce()
{
    Rig rig;
    QVERIFY(rig.start(14074000));
    rig.line.queueReply(kAccepted);
    rig.line.queueReply(kAccepted);
    QList<qint64> expected;
    for (int i = 1; i <= 10; ++i) {
        QVERIFY(rig.tuner->Step(100));
        expected << 14074000 + 100 * i;
    }
    // Each target is told at once, before any set has ended.
    QCOMPARE(Told(*rig.targets), expected);
    QVERIFY(rig.tuner->Tuning());
    QCOMPARE(rig.tuner->Target(), qint64(14075000));
    QVERIFY(rig.over());
    // The first step's set, then the newest target once it ended.
    QCOMPARE(rig.sets(), (QStringList{SetFrame(14074100), SetFrame(14075000)}));
    QCOMPARE(rig.tuner->SetsAsked(), quint64(2));
    QCOMPARE(rig.radio->SetsAsked(TRadio::Value::Frequency), quint64(2));
    QCOMPARE(Told(*rig.settled), QList<qint64>{14075000});
    QCOMPARE(rig.failed->size(), 0);
}

void TestFrequencyTuner::stepsWhileASetRunsGoInOneMore()
{
    Rig rig;
    QVERIFY(rig.start(7074000));
    rig.gate.close();
    rig.line.queueReply(kAccepted);
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(-1000));
    // The first set is on the line, waiting for its reply; more steps meanwhile wait too.
    QVERIFY(rig.gate.waitForHeldRead(5000));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(rig.tuner->Step(-10));
        QCoreApplication::processEvents();
    }
    QCOMPARE(rig.tuner->SetsAsked(), quint64(1));
    QVERIFY(rig.radio->Last(TRadio::Value::FrequencyHz).stale);
    rig.gate.open();
    QVERIFY(rig.over());
    QCOMPARE(rig.sets(), (QStringList{SetFrame(7073000), SetFrame(7072950)}));
    QCOMPARE(Told(*rig.settled), QList<qint64>{7072950});
}

void TestFrequencyTuner::range_data()
{
    QTest::addColumn<qint64>("startHz");
    QTest::addColumn<qint64>("deltaHz");
    QTest::addColumn<qint64>("targetHz");  // -1: no step, nothing sent

    QTest::newRow("within the range") << qint64(14074000) << qint64(-10000000) << qint64(4074000);
    QTest::newRow("below the bottom: the bottom") << qint64(50000) << qint64(-100000) << TFrequencyTuner::kLowestHz;
    QTest::newRow("above the top: the top") << qint64(74000000) << qint64(10000000) << TFrequencyTuner::kHighestHz;
    QTest::newRow("at the bottom, further down") << TFrequencyTuner::kLowestHz << qint64(-10) << qint64(-1);
    QTest::newRow("at the top, further up") << TFrequencyTuner::kHighestHz << qint64(1000) << qint64(-1);
    QTest::newRow("at the top, down") << TFrequencyTuner::kHighestHz << qint64(-10) << qint64(74799990);
    QTest::newRow("the 1 Hz digit kept") << qint64(14074123) << qint64(100) << qint64(14074223);
}

void TestFrequencyTuner::range()
{
    QFETCH(qint64, startHz);
    QFETCH(qint64, deltaHz);
    QFETCH(qint64, targetHz);

    Rig rig;
    QVERIFY(rig.start(startHz));
    rig.line.queueReply(kAccepted);
    QCOMPARE(rig.tuner->Step(deltaHz), targetHz >= 0);
    QVERIFY(rig.over());
    if (targetHz < 0) {
        QVERIFY(rig.targets->isEmpty());
        QVERIFY(rig.sets().isEmpty());
    } else {
        QCOMPARE(Told(*rig.targets), QList<qint64>{targetHz});
        QCOMPARE(rig.sets(), QStringList{SetFrame(targetHz)});
        QCOMPARE(Told(*rig.settled), QList<qint64>{targetHz});
    }
}

void TestFrequencyTuner::failedSet_data()
{
    QTest::addColumn<QStringList>("replies");  // to the sets in turn; "" no answer
    QTest::addColumn<int>("sets");

    QTest::newRow("refused") << QStringList{kRefused} << 1;
    QTest::newRow("no answer") << QStringList{QString()} << 1;
    QTest::newRow("taken, then the newest refused") << QStringList{kAccepted, kRefused} << 2;
}

void TestFrequencyTuner::failedSet()
{
    QFETCH(QStringList, replies);
    QFETCH(int, sets);

    Rig rig;
    QVERIFY(rig.start(14074000));
    for (const QString& r : replies) {
        if (r.isEmpty())
            rig.line.queueSilence(TQVCIVPort::kAttempts);
        else
            rig.line.queueReply(r);
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.tuner->Step(1000));
    QVERIFY(rig.over());
    // Frames, not attempts: a silent transceiver is asked again with the same frame.
    QStringList frames = rig.sets();
    frames.removeDuplicates();
    QCOMPARE(frames.size(), sets);
    // One failure for the tuning, however many steps it had; it is over.
    QCOMPARE(rig.failed->size(), 1);
    QVERIFY(rig.settled->isEmpty());
    QVERIFY(!rig.tuner->Tuning());
    QCOMPARE(rig.tuner->Target(), qint64(-1));
    // The next step starts from where the transceiver last was known to be, not the target
    // that failed.
    const qint64 known = sets == 2 ? 14075000 : 14074000;
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(10));
    QCOMPARE(rig.tuner->Target(), known + 10);
    QVERIFY(rig.over());
}

void TestFrequencyTuner::droppedTuning()
{
    Rig rig;
    QVERIFY(rig.start(14074000));
    rig.gate.close();
    rig.line.queueReply(kAccepted);
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(1000));
    QVERIFY(rig.gate.waitForHeldRead(5000));
    QVERIFY(rig.tuner->Step(1000));
    rig.tuner->Drop();
    QVERIFY(!rig.tuner->Tuning());
    // A tuning begun now waits for the set still on the line, then goes on from what the
    // window shows, its own.
    QVERIFY(rig.tuner->Step(-10, 14074000));
    QCOMPARE(rig.tuner->Target(), qint64(14073990));
    QCOMPARE(rig.tuner->SetsAsked(), quint64(1));
    rig.gate.open();
    QVERIFY(rig.over());
    QCOMPARE(rig.sets(), (QStringList{SetFrame(14075000), SetFrame(14073990)}));
    // Nothing told of the tuning given up.
    QCOMPARE(Told(*rig.settled), QList<qint64>{14073990});
    QCOMPARE(rig.failed->size(), 0);

    // Given up with nothing after it: its set ends unheard.
    rig.settled->clear();
    rig.gate.close();
    rig.line.queueReply(kRefused);
    QVERIFY(rig.tuner->Step(1000));
    QVERIFY(rig.gate.waitForHeldRead(5000));
    rig.tuner->Drop();
    rig.gate.open();
    QVERIFY(rig.over());
    QVERIFY(rig.settled->isEmpty());
    QCOMPARE(rig.failed->size(), 0);
}

void TestFrequencyTuner::nextTuningStartsFromTheLastSet()
{
    Rig rig;
    QVERIFY(rig.start(14074000));
    rig.line.queueReply(kAccepted);
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(100));
    QVERIFY(rig.over());
    // The radio's reading is from before the set; the set tells more.
    QVERIFY(rig.radio->Last(TRadio::Value::FrequencyHz).stale);
    QVERIFY(rig.tuner->Step(100, 14074000));
    QCOMPARE(rig.tuner->Target(), qint64(14074200));
    QVERIFY(rig.over());

    // A reading made after the set tells most: the dial moved since.
    rig.line.queueReply(FrequencyReply(14100000));
    auto read = rig.radio->GetFrequency();
    QVERIFY(WaitUntil([&] { return read.isFinished(); }));
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(100));
    QCOMPARE(rig.tuner->Target(), qint64(14100100));
    QVERIFY(rig.over());

    // Another set of the frequency since ours (the band buttons, a network client): what the
    // window shows, which has followed it.
    auto other = rig.radio->SubmitSet({TRadio::Value::Frequency}, [](TQVCIVPort&) { return true; });
    QVERIFY(WaitUntil([&] { return other.isFinished(); }));
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(100, 7000000));
    QCOMPARE(rig.tuner->Target(), qint64(7000100));
    QVERIFY(rig.over());
}

void TestFrequencyTuner::noFrequencyKnown()
{
    Rig rig;
    QVERIFY(rig.start(0));
    QVERIFY(!rig.tuner->Step(1000));
    QVERIFY(rig.targets->isEmpty());
    QVERIFY(!rig.tuner->Tuning());
    QVERIFY(rig.over());
    QVERIFY(rig.line.writes().isEmpty());
    // What the window shows will do.
    rig.line.queueReply(kAccepted);
    QVERIFY(rig.tuner->Step(1000, 3573000));
    QVERIFY(rig.over());
    QCOMPARE(rig.sets(), QStringList{SetFrame(3574000)});
}

QTEST_GUILESS_MAIN(TestFrequencyTuner)
#include "tst_frequency_tuner.moc"
