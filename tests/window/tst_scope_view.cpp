// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view alone, fed sweeps made here: the waterfall's order and bounded history, the
// colour map, a click and the wheel as tuning, the strongest signals as told to a screen
// reader, Ctrl+Shift+N's order and the scope's accessible name.
#include "tests/window/ScreenReader.h"
#include "window/ScopeColours.h"
#include "window/ScopeSignals.h"
#include "window/ScopeView.h"
#include "window/Waterfall.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {
using Peaks = std::vector<std::pair<int, int>>;  // point, level

// Points 100 Hz apart from 14.050.000: point i is at 14.050.000 + 100 i.
rig::TScopeSweep MakeSweep(int floor, const Peaks& peaks)
{
    rig::TScopeSweep s;
    s.lowHz = 14'050'000;
    s.highHz = s.lowHz + 100 * static_cast<qint64>(rig::kScopePoints - 1);
    s.amplitudes.fill(static_cast<quint8>(floor));
    for (const auto& [point, level] : peaks)
        s.amplitudes[static_cast<std::size_t>(point)] = static_cast<quint8>(level);
    return s;
}

int DescriptionEvents = 0;
QPointer<QObject> Watched;
void RecordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::DescriptionChanged && event->object() == Watched)
        ++DescriptionEvents;
}
}  // namespace

Q_DECLARE_METATYPE(Peaks)

class TestScopeView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void waterfallNewestOnTop_data();
    void waterfallNewestOnTop();
    void waterfallPaintsNewestAtTop();
    void colourMapEnds();
    void colourMapLightnessRises();
    void clickTunes_data();
    void clickTunes();
    void wheelSteps_data();
    void wheelSteps();
    void strongestText_data();
    void strongestText();
    void nextStrongestOrder();
    void accessibleNameAndAnnouncement();
};

void TestScopeView::initTestCase()
{
    QVERIFY(ListenAsAScreenReader(RecordEvent));
}

void TestScopeView::waterfallNewestOnTop_data()
{
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("sweeps");
    QTest::newRow("one sweep") << 4 << 1;
    QTest::newRow("history just full") << 4 << 4;
    QTest::newRow("past the history") << 4 << 11;
    QTest::newRow("default history overrun") << TWaterfall::kDefaultHistory << TWaterfall::kDefaultHistory + 37;
}

void TestScopeView::waterfallNewestOnTop()
{
    QFETCH(int, history);
    QFETCH(int, sweeps);
    TWaterfall w(history);
    // Sweep k is all at level k % 160, so that its row says which sweep it is.
    for (int k = 0; k < sweeps; ++k)
        w.AddSweep(MakeSweep(k % 160, {}));
    QCOMPARE(w.History(), history);
    QCOMPARE(w.Lines(), std::min(sweeps, history));
    for (int age = 0; age < w.Lines(); ++age)
        QCOMPARE(w.Pixel(7, age), ScopeColour((sweeps - 1 - age) % 160));
    // Older than the history holds: nothing.
    QCOMPARE(w.Pixel(7, w.Lines()), ScopeColour(0));
}

void TestScopeView::waterfallPaintsNewestAtTop()
{
    TWaterfall w(5);
    for (int level : {10, 50, 90, 130, 150, 160, 20})
        w.AddSweep(MakeSweep(level, {}));
    QImage out(static_cast<int>(rig::kScopePoints), 5, QImage::Format_RGB32);
    out.fill(Qt::red);
    {
        QPainter p(&out);
        w.Paint(p, out.rect());
    }
    const std::array<int, 5> newestFirst{20, 160, 150, 130, 90};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(out.pixel(3, row), ScopeColour(newestFirst[static_cast<std::size_t>(row)]));
}

void TestScopeView::colourMapEnds()
{
    QCOMPARE(ScopeColour(0), qRgb(68, 1, 84));
    QCOMPARE(ScopeColour(rig::kScopeAmplitudeMax), qRgb(253, 231, 37));
    QCOMPARE(ScopeColour(rig::kScopeAmplitudeMax + 40), ScopeColour(rig::kScopeAmplitudeMax));
    QVERIFY(ScopeLuminance(ScopeColour(0)) < 0.05);
    QVERIFY(ScopeLuminance(ScopeColour(rig::kScopeAmplitudeMax)) > 0.7);
}

void TestScopeView::colourMapLightnessRises()
{
    for (int level = 1; level <= rig::kScopeAmplitudeMax; ++level) {
        const double before = ScopeLuminance(ScopeColour(level - 1));
        const double now = ScopeLuminance(ScopeColour(level));
        if (!(now > before))
            QFAIL(qPrintable(QStringLiteral("lightness falls or stays at level %1").arg(level)));
    }
}

void TestScopeView::clickTunes_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("hz");
    // 950 pixels over 14.050.000..14.097.400: 47400 / 950 Hz a pixel.
    QTest::newRow("left edge") << 0 << qint64{14'050'000};
    QTest::newRow("rounded down") << 100 << qint64{14'054'990};  // 14.054.989,5
    QTest::newRow("rounded up") << 101 << qint64{14'055'040};    // 14.055.039,4
    QTest::newRow("middle") << 475 << qint64{14'073'700};
}

void TestScopeView::clickTunes()
{
    QFETCH(int, x);
    QFETCH(qint64, hz);
    TScopeWidget scope;
    scope.resize(950, 500);
    scope.setSweep(MakeSweep(20, {}));
    QSignalSpy tuned(&scope, &TScopeWidget::tuneRequested);
    QTest::mouseClick(&scope, Qt::LeftButton, {}, QPoint(x, 20));
    QCOMPARE(tuned.size(), 1);
    QCOMPARE(tuned.at(0).at(0).value<qint64>(), hz);
}

void TestScopeView::wheelSteps_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<qint64>>("steps");
    QTest::newRow("one notch up") << 120 << false << QList<qint64>{100};
    QTest::newRow("one notch down") << -120 << false << QList<qint64>{-100};
    QTest::newRow("shift up") << 120 << true << QList<qint64>{1000};
    QTest::newRow("shift, two notches down") << -240 << true << QList<qint64>{-2000};
    QTest::newRow("half a notch: nothing yet") << 60 << false << QList<qint64>{};
}

void TestScopeView::wheelSteps()
{
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(QList<qint64>, steps);
    TScopeWidget scope;
    scope.resize(950, 500);
    scope.setSweep(MakeSweep(20, {}));
    QSignalSpy stepped(&scope, &TScopeWidget::stepRequested);
    const QPointF at(300, 40);
    QWheelEvent wheel(at, scope.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&scope, &wheel);
    QList<qint64> seen;
    for (const auto& args : stepped)
        seen.append(args.at(0).value<qint64>());
    QCOMPARE(seen, steps);
}

void TestScopeView::strongestText_data()
{
    QTest::addColumn<int>("floor");
    QTest::addColumn<Peaks>("peaks");
    QTest::addColumn<QString>("text");
    QTest::newRow("two signals") << 20 << Peaks{{251, 44}, {243, 60}}
                                 << "Strongest: 14.074.300, 20 dB over the floor; 14.075.100, 12 dB";
    QTest::newRow("a wide signal is one")
        << 30 << Peaks{{99, 60}, {100, 70}, {101, 62}} << "Strongest: 14.060.000, 20 dB over the floor";
    QTest::newRow("equal ones lowest first")
        << 10 << Peaks{{400, 50}, {10, 50}} << "Strongest: 14.051.000, 20 dB over the floor; 14.090.000, 20 dB";
    QTest::newRow("under 6 dB is no signal") << 20 << Peaks{{200, 31}} << "No signal over the floor";
    QTest::newRow("a flat sweep") << 0 << Peaks{} << "No signal over the floor";
}

void TestScopeView::strongestText()
{
    QFETCH(int, floor);
    QFETCH(Peaks, peaks);
    QFETCH(QString, text);
    const rig::TScopeSweep sweep = MakeSweep(floor, peaks);
    QCOMPARE(ScopeFloor(sweep), floor);
    QCOMPARE(StrongestText(StrongestSignals(sweep)), text);
    TScopeWidget scope;
    scope.setSweep(sweep);
    QCOMPARE(scope.Description(), text);
}

void TestScopeView::nextStrongestOrder()
{
    TScopeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setSweep(MakeSweep(20, {{100, 50}, {300, 70}, {200, 60}}));
    QSignalSpy tuned(&view, &TScopeView::tuneRequested);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QList<qint64> seen;
    for (const auto& args : tuned)
        seen.append(args.at(0).value<qint64>());
    QCOMPARE(seen, (QList<qint64>{14'080'000, 14'070'000, 14'060'000, 14'080'000}));
}

void TestScopeView::accessibleNameAndAnnouncement()
{
    TScopeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Watched = view.Scope();
    DescriptionEvents = 0;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.Scope());
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Spectrum scope"));
    const rig::TScopeSweep sweep = MakeSweep(20, {{243, 60}});
    for (int i = 0; i < 20; ++i)
        view.setSweep(sweep);
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Strongest: 14.074.300, 20 dB over the floor"));
    // Sweeps alone tell the screen reader nothing; Ctrl+Shift+L does.
    QCOMPARE(DescriptionEvents, 0);
    QTest::keyClick(&view, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(DescriptionEvents, 1);
}

QTEST_MAIN(TestScopeView)
#include "tst_scope_view.moc"
