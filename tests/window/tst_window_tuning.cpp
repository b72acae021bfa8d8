// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning through the window's widgets against the simulated transceiver: the wheel and the
// keys over the frequency read-out, what it shows and announces, and the read-out's ticks
// beside a tuning.
#include "window/FrequencyReadout.h"
#include "window/FrequencyTuner.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/ScreenReader.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

namespace {
// The names the frequency and band read-outs took, in order, as a screen reader hears them.
struct Heard {
    QPointer<QObject> object;
    QString name;
};
QList<Heard>& HeardNames()
{
    static QList<Heard> heard;
    return heard;
}
void RecordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::NameChanged)
        if (auto* w = qobject_cast<QWidget*>(event->object()))
            HeardNames().append({w, w->accessibleName()});
}
QStringList NamesOf(QObject* label)
{
    QStringList names;
    for (const Heard& h : HeardNames())
        if (h.object == label)
            names << h.name;
    return names;
}

TFrequencyReadout* Readout(const SimWindow& t)
{
    return t.child<TFrequencyReadout>("FrequencyLbl");
}
// One turn of the wheel over digit `index` of the read-out, as the mouse sends it.
void Wheel(TFrequencyReadout& r, int index, int angle = TFrequencyReadout::kNotch)
{
    const QPoint at = r.DigitRect(index).center();
    QWheelEvent e(QPointF(at), QPointF(r.mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&r, &e);
}
bool TuningOver(const SimWindow& t)
{
    const QDeadlineTimer deadline(10000);
    while ((t.window->FrequencyTuner()->Tuning() || t.window->Radio()->Busy()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return !t.window->FrequencyTuner()->Tuning();
}
QStringList SetFrames(const SimWindow& t)
{
    QStringList sets;
    for (const QString& f : t.frames())
        if (f.startsWith(QStringLiteral("FEFE94E005")))
            sets << f;
    return sets;
}
}  // namespace

class TestWindowTuning : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void wheelTunes_data();
    void wheelTunes();
    void quickWheelTurnsSendFewSets();
    void notConnectedNothingHappens();
    void readoutNeverShowsAnOlderFrequency_data();
    void readoutNeverShowsAnOlderFrequency();
    void automaticReadoutEndsOnTheTarget();
    void refusedTuningTellsOnceAndTheReadoutShowsTheTruth();
    void silentTransceiver_data();
    void silentTransceiver();
    void shortcutFocusesTheReadoutForTheKeys();

private:
    void showActive(QWidget& w);
};

void TestWindowTuning::initTestCase()
{
    QVERIFY(ListenAsAScreenReader(RecordEvent));
}

void TestWindowTuning::init()
{
    HeardNames().clear();
}

void TestWindowTuning::showActive(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void TestWindowTuning::wheelTunes_data()
{
    QTest::addColumn<qint64>("startHz");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("angle");
    QTest::addColumn<qint64>("tunedHz");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("bands");  // the band read-out's names heard

    QTest::newRow("kHz up") << qint64(14074000) << 4 << 120 << qint64(14075000) << "14.075.00" << QStringList{};
    QTest::newRow("10 Hz down, one digit fewer")
        << qint64(7074000) << 5 << -120 << qint64(7073990) << "7.073.99" << QStringList{};
    QTest::newRow("100 kHz up, out of the band")
        << qint64(14350000) << 2 << 240 << qint64(14550000) << "14.550.00" << QStringList{"Band BC"};
    QTest::newRow("MHz down into 160 m") << qint64(2900000) << 0 << -120 << qint64(1900000) << "1.900.00"
                                         << QStringList{"Band 160M"};
}

void TestWindowTuning::wheelTunes()
{
    QFETCH(qint64, startHz);
    QFETCH(int, digit);
    QFETCH(int, angle);
    QFETCH(qint64, tunedHz);
    QFETCH(QString, shown);
    QFETCH(QStringList, bands);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFrequencyHz(startHz);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    t.sim.clearLog();
    HeardNames().clear();
    TFrequencyReadout* r = Readout(t);

    Wheel(*r, digit, angle);
    // Shown at once, before the transceiver has it.
    QCOMPARE(r->text(), shown);
    QVERIFY(TuningOver(t));
    QCOMPARE(t.sim.frequencyHz(), tunedHz);
    QCOMPARE(SetFrames(t).size(), 1);
    QCOMPARE(r->text(), shown);
    // The name still says what it is; the new value is heard once, and the band only when it changed.
    QCOMPARE(r->accessibleName(), QStringLiteral("Frequency ") + shown);
    QCOMPARE(NamesOf(r), QStringList{QStringLiteral("Frequency ") + shown});
    QCOMPARE(NamesOf(t.child<QLabel>("BandLbl")), bands);
    // The read-out after it says the same, and nothing new.
    HeardNames().clear();
    Finish(t.window->RefreshDisplay());
    QCOMPARE(r->text(), shown);
    QVERIFY(NamesOf(r).isEmpty());
    QVERIFY(t.boxes->none());
}

void TestWindowTuning::quickWheelTurnsSendFewSets()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    t.sim.clearLog();
    TFrequencyReadout* r = Readout(t);
    // Ten notches of the 100 Hz digit as fast as the events come.
    for (int i = 0; i < 10; ++i) {
        Wheel(*r, 5);
        QCoreApplication::processEvents();
    }
    QCOMPARE(r->text(), QStringLiteral("14.075.00"));
    QVERIFY(TuningOver(t));
    QCOMPARE(t.sim.frequencyHz(), qint64(14075000));
    const QStringList sets = SetFrames(t);
    QVERIFY2(!sets.isEmpty() && sets.size() <= 4, qPrintable(sets.join(u' ')));
    QCOMPARE(sets.last(), Frame(QStringLiteral("050050071400")));
    QVERIFY(t.boxes->none());
}

void TestWindowTuning::notConnectedNothingHappens()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    t.click("CloseBtn");
    QVERIFY(!t.window->IAmConnected());
    t.sim.clearLog();
    HeardNames().clear();
    TFrequencyReadout* r = Readout(t);
    const QString before = r->text();
    Wheel(*r, 4);
    QTest::keyClick(r, Qt::Key_PageUp);
    QCoreApplication::processEvents();
    QCOMPARE(r->text(), before);
    QVERIFY(!t.window->FrequencyTuner()->Tuning());
    QVERIFY(NamesOf(r).isEmpty());
    QVERIFY(t.sim.frameLog().isEmpty());
    QVERIFY(t.boxes->none());
}

void TestWindowTuning::readoutNeverShowsAnOlderFrequency_data()
{
    QTest::addColumn<int>("notchesBefore");  // turned before the read-out is asked for
    QTest::addColumn<int>("notchesDuring");  // turned while its read waits or runs

    QTest::newRow("a step while the read-out's read is out") << 0 << 1;
    QTest::newRow("a read-out asked while a tuning goes on") << 1 << 1;
    QTest::newRow("many steps around it") << 3 << 4;
}

void TestWindowTuning::readoutNeverShowsAnOlderFrequency()
{
    QFETCH(int, notchesBefore);
    QFETCH(int, notchesDuring);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    HeardNames().clear();
    TFrequencyReadout* r = Readout(t);
    for (int i = 0; i < notchesBefore; ++i)
        Wheel(*r, 5);
    // The read-out's read is asked for now, ahead of the sets of the steps after it.
    QCoro::Task<> readout = t.window->RefreshDisplay();
    for (int i = 0; i < notchesDuring; ++i)
        Wheel(*r, 5);
    Finish(std::move(readout));
    const int notches = notchesBefore + notchesDuring;
    const auto shown = [](int n) { return TQVCIVPort::FormatFreqStr(QString::number((14074000 + 100 * n) / 10)); };
    QCOMPARE(r->text(), shown(notches));
    QVERIFY(TuningOver(t));
    QCOMPARE(t.sim.frequencyHz(), qint64(14074000 + 100 * notches));
    // A read-out after the tuning shows the transceiver, where the target was.
    Finish(t.window->RefreshDisplay());
    QCOMPARE(r->text(), shown(notches));
    // Each step heard once, in order, and nothing from before a step in between.
    QStringList expected;
    for (int n = 1; n <= notches; ++n)
        expected << QStringLiteral("Frequency ") + shown(n);
    QCOMPARE(NamesOf(r), expected);
    QVERIFY(t.boxes->none());
}

void TestWindowTuning::automaticReadoutEndsOnTheTarget()
{
    // Paced as a real line, the ticks and the sets taking turns on it.
    civsim::Options options;
    options.bitsPerSecond = 9600;
    SimWindow t(options);
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.click("StartBtn");
    QVERIFY(t.timerOn());
    TFrequencyReadout* r = Readout(t);
    QTRY_COMPARE(r->text(), QStringLiteral("14.074.00"));
    for (int i = 0; i < 20; ++i) {
        Wheel(*r, 4, i < 10 ? TFrequencyReadout::kNotch : -TFrequencyReadout::kNotch);
        QTest::qWait(i % 3 == 0 ? 40 : 5);
    }
    Wheel(*r, 4);
    QVERIFY(TuningOver(t));
    // The ticks go on after the tuning, and show where it ended.
    t.sim.clearLog();
    QTRY_VERIFY(t.sim.frameLog().size() >= 2);
    t.window->SetTimer(false);
    QVERIFY(Settle(*t.window));
    QCOMPARE(t.sim.frequencyHz(), qint64(14075000));
    QCOMPARE(r->text(), QStringLiteral("14.075.00"));
    QCOMPARE(r->accessibleName(), QStringLiteral("Frequency 14.075.00"));
    QVERIFY(t.boxes->none());
}

void TestWindowTuning::refusedTuningTellsOnceAndTheReadoutShowsTheTruth()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // A transceiver that tunes less than the tuner allows refuses the step beyond its top.
    t.sim.setFrequencyRange(14000000, 14350000);
    t.sim.setFrequencyHz(14300000);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    TFrequencyReadout* r = Readout(t);
    for (int i = 0; i < 5; ++i)
        Wheel(*r, 2);
    QCOMPARE(r->text(), QStringLiteral("14.800.00"));
    QVERIFY(TuningOver(t));
    QCOMPARE(t.boxes->errorBoxes, QStringList{QStringLiteral("Frequency Did not Update")});
    QCOMPARE(t.sim.frequencyHz(), qint64(14300000));
    Finish(t.window->RefreshDisplay());
    QCOMPARE(r->text(), QStringLiteral("14.300.00"));
}

void TestWindowTuning::silentTransceiver_data()
{
    QTest::addColumn<bool>("disconnect");  // Disconnect clicked while the set waits for its answer
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("left alone: one box for the tuning") << false << QStringList{"Frequency Did not Update"};
    QTest::newRow("disconnected meanwhile: nothing for a tuning given up") << true << QStringList{};
}

void TestWindowTuning::silentTransceiver()
{
    QFETCH(bool, disconnect);
    QFETCH(QStringList, boxes);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    t.sim.setFault(civsim::Fault::Silence, true);
    TFrequencyReadout* r = Readout(t);
    for (int i = 0; i < 3; ++i)
        Wheel(*r, 4);
    QCOMPARE(r->text(), QStringLiteral("14.077.00"));
    if (disconnect) {
        t.click("CloseBtn");
        QVERIFY(!t.window->IAmConnected());
    }
    QVERIFY(TuningOver(t));
    QVERIFY(Settle(*t.window));
    QCOMPARE(t.boxes->errorBoxes, boxes);
    QVERIFY(t.boxes->reports.isEmpty());
    // One set only: the steps after it waited, and the failure ended them.
    QStringList sets = SetFrames(t);
    sets.removeDuplicates();
    QCOMPARE(sets, QStringList{Frame(QStringLiteral("050050071400"))});
    QCOMPARE(t.sim.frequencyHz(), qint64(14074000));
}

void TestWindowTuning::shortcutFocusesTheReadoutForTheKeys()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    showActive(*t.window);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    auto* start = t.window->findChild<QWidget*>(QStringLiteral("Button5"));
    start->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    TFrequencyReadout* r = Readout(t);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(r));
    QVERIFY(r->accessibleDescription().contains(QStringLiteral("Ctrl+Shift+F")));
    QTest::keyClick(r, Qt::Key_Left);
    QTest::keyClick(r, Qt::Key_Up);
    QCOMPARE(r->text(), QStringLiteral("14.084.00"));
    QVERIFY(TuningOver(t));
    QTest::keyClick(r, Qt::Key_PageDown);
    QVERIFY(TuningOver(t));
    QCOMPARE(t.sim.frequencyHz(), qint64(14083000));
    QCOMPARE(r->text(), QStringLiteral("14.083.00"));
    // Tab leaves it for the next control, and never comes back to it.
    QTest::keyClick(r, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != r);
    QVERIFY(t.boxes->none());
}

QTEST_MAIN(TestWindowTuning)
#include "tst_window_tuning.moc"
