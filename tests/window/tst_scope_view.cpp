// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view alone, fed sweeps made here: the waterfall's order and bounded history, the
// colour map, a click and the wheel as tuning, the strongest signals as told to a screen
// reader, Ctrl+Shift+N's order and the scope's accessible name; the waterfall painted at
// the device's size, the settings shown without a word back, the fixed-edge control.
#include "tests/window/ScreenReader.h"
#include "window/ScopeColours.h"
#include "window/ScopeSignals.h"
#include "window/ScopeView.h"
#include "window/Waterfall.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

namespace {
using Peaks = std::vector<std::pair<int, int>>;  // point, level

// Points 100 Hz apart from 14.050.000: point i is at 14.050.000 + 100 i.
rig::TScopeSweep MakeSweep(int floor, const Peaks& peaks)
{
    // The sweep spans 14.050.000 up to 14.050.000 + 100 (kScopePoints − 1); the qint64 cast makes
    // that product 64-bit before it is added to lowHz.
    rig::TScopeSweep s;
    s.lowHz = 14'050'000;
    s.highHz = s.lowHz + 100 * static_cast<qint64>(rig::kScopePoints - 1);
    // Every point starts at the floor level, so a sweep with no peaks is flat and each row of it
    // has one colour.
    s.amplitudes.fill(static_cast<quint8>(floor));
    // Each peak overwrites one point, so a later entry for the same point wins; the point must lie
    // within the amplitude array, since indexing is unchecked here.
    for (const auto& [point, level] : peaks)
        s.amplitudes[static_cast<std::size_t>(point)] = static_cast<quint8>(level);
    return s;
}

// Counts DescriptionChanged events for the watched object only; a test zeroes it just before the
// span it wants to count.
int DescriptionEvents = 0;
// QPointer clears itself when the widget it holds is destroyed, so an event arriving after a view
// is gone compares against null rather than a dangling address.
QPointer<QObject> Watched;
// Handler given to ListenAsAScreenReader in initTestCase; every event type other than
// DescriptionChanged, and every other object, is ignored.
void RecordEvent(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::DescriptionChanged && event->object() == Watched)
        ++DescriptionEvents;
}
}  // namespace

// Peaks, ShowOn and ReadOff are registered as metatypes so that QTest can store them in data
// columns and QFETCH can read them back.
Q_DECLARE_METATYPE(Peaks)
using ShowOn = std::function<void(TScopeView&)>;
using ReadOff = std::function<QString(TScopeView&)>;
Q_DECLARE_METATYPE(ShowOn)
Q_DECLARE_METATYPE(ReadOff)

class TestScopeView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void waterfallNewestOnTop_data();
    void waterfallNewestOnTop();
    void waterfallPaintsNewestAtTop();
    void waterfallAtDeviceSize_data();
    void waterfallAtDeviceSize();
    void settingsShownSilently_data();
    void settingsShownSilently();
    void fixedEdgeRequests();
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
    // Listening starts once, before any view exists, so events from every later test pass through
    // RecordEvent; if it cannot start, the run stops here.
    QVERIFY(ListenAsAScreenReader(RecordEvent));
}

void TestScopeView::waterfallNewestOnTop_data()
{
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("sweeps");
    QTest::newRow("one sweep") << 4 << 1;
    QTest::newRow("history just full") << 4 << 4;
    QTest::newRow("past the history") << 4 << 11;
    // Running 37 sweeps past the default history checks that the buffer wraps at its real size as
    // well as at the small size of 4.
    QTest::newRow("default history overrun") << TWaterfall::kDefaultHistory << TWaterfall::kDefaultHistory + 37;
}

void TestScopeView::waterfallNewestOnTop()
{
    QFETCH(int, history);
    QFETCH(int, sweeps);
    // Traced for "past the history": with 4 lines and 11 sweeps, the sweeps kept are 7..10, so age
    // 0 is level 10 and age 3 is level 7.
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
    // Seven sweeps into a history of five, so the first two (levels 10 and 50) must be gone and
    // the image's five rows hold the last five, newest first.
    TWaterfall w(5);
    for (int level : {10, 50, 90, 130, 150, 160, 20})
        w.AddSweep(MakeSweep(level, {}));
    // One pixel per scope point and one row per kept sweep, so no row is stretched or skipped.
    QImage out(static_cast<int>(rig::kScopePoints), 5, QImage::Format_RGB32);
    // Red is no ScopeColour, so a row that Paint left untouched makes the comparison fail.
    out.fill(Qt::red);
    {
        // The painter lives only inside this block, so painting has ended before the pixels are
        // read.
        QPainter p(&out);
        w.Paint(p, out.rect());
    }
    const std::array<int, 5> newestFirst{20, 160, 150, 130, 90};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(out.pixel(3, row), ScopeColour(newestFirst[static_cast<std::size_t>(row)]));
}

void TestScopeView::waterfallAtDeviceSize_data()
{
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("height");  // the target's, in its own pixels
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("before");  // sweeps before the first paint
    QTest::addColumn<int>("after");   // and between it and the second
    // Traced: 25 + 57 = 82 sweeps into a history of 40 on 30 rows, so only part of the history
    // fits and the bottom row must still be age 39.
    QTest::newRow("fewer rows than sweeps, 1x") << 40 << 30 << 1.0 << 25 << 57;
    QTest::newRow("more rows than sweeps, 2x") << 40 << 30 << 2.0 << 25 << 57;
    QTest::newRow("a row a sweep, 1x") << 30 << 30 << 1.0 << 10 << 45;
    // 27 logical rows at 1.5x round (lround, half away from zero) to 41 device rows and 50 columns
    // to 75; only 12 of 40 lines are filled, so the bottom is background.
    QTest::newRow("half full, 1.5x") << 40 << 27 << 1.5 << 3 << 9;
    // With none before, the first paint happens while the waterfall is still empty.
    QTest::newRow("nothing before the first paint, 2x") << 12 << 20 << 2.0 << 0 << 30;
}

// A waterfall painted after every sweep shows what one drawn afresh at the end shows: the
// newest on top, the oldest the history holds at the bottom, older ones never above newer.
void TestScopeView::waterfallAtDeviceSize()
{
    QFETCH(int, history);
    QFETCH(int, height);
    QFETCH(qreal, ratio);
    QFETCH(int, before);
    QFETCH(int, after);
    const int width = 50;
    // The image is sized in device pixels and given the ratio, so Paint works in the logical 50 ×
    // height rect and the painting engine scales it onto the device pixels.
    const auto paint = [&](TWaterfall& w) {
        QImage out(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)),
                   QImage::Format_RGB32);
        out.setDevicePixelRatio(ratio);
        out.fill(Qt::red);
        QPainter p(&out);
        w.Paint(p, QRect(0, 0, width, height));
        // Ending the painter before returning means the copy handed back is fully drawn.
        p.end();
        return out;
    };
    // kept is painted mid-run and fresh only at the end; if Paint keeps anything from one call to
    // the next, the two images show it by differing.
    TWaterfall kept(history);
    TWaterfall fresh(history);
    const int sweeps = before + after;
    for (int k = 0; k < sweeps; ++k) {
        // This image is thrown away; only the painting itself, taken before sweep number 'before'
        // is added, matters.
        if (k == before)
            paint(kept);
        // Levels run 1..160 so that no sweep uses level 0, which the checks below take as the
        // background under the sweeps.
        kept.AddSweep(MakeSweep(k % 160 + 1, {}));
        fresh.AddSweep(MakeSweep(k % 160 + 1, {}));
    }
    const QImage a = paint(kept);
    const QImage b = paint(fresh);
    QCOMPARE(a.size(),
             QSize(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio))));
    // Pixel-for-pixel equality, not just matching levels.
    QCOMPARE(a, b);
    // Level of each device row, from the colour at its middle.
    std::vector<int> levels;
    for (int y = 0; y < a.height(); ++y) {
        int level = -1;
        // Each row's level comes from matching its middle pixel against every colour;
        // colourMapLightnessRises makes all colours distinct, so at most one level matches.
        for (int l = 0; l <= rig::kScopeAmplitudeMax; ++l)
            if (ScopeColour(l) == a.pixel(a.width() / 2, y))
                level = l;
        QVERIFY2(level >= 0, qPrintable(QStringLiteral("row %1 is no sweep's colour").arg(y)));
        // Every row across is the same sweep: the sweeps here are flat.
        QCOMPARE(a.pixel(0, y), a.pixel(a.width() - 1, y));
        levels.push_back(level);
    }
    // The top row is the last sweep: with 82 sweeps that is level (81 % 160) + 1 = 82.
    QCOMPARE(levels.front(), (sweeps - 1) % 160 + 1);
    // Down the picture the sweeps only get older (level 0 is the background below them).
    const auto age = [sweeps](int level) { return level == 0 ? sweeps : (sweeps - level) % 160; };
    for (std::size_t y = 1; y < levels.size(); ++y)
        QVERIFY2(age(levels[y]) >= age(levels[y - 1]), qPrintable(QStringLiteral("row %1 is newer").arg(y)));
    // Traced: history 40 with 82 sweeps leaves level 43 at the bottom, and (82 − 43) % 160 = 39 =
    // history − 1.
    if (sweeps >= history)
        QCOMPARE(age(levels.back()), history - 1);
    else
        QCOMPARE(levels.back(), 0);
}

void TestScopeView::settingsShownSilently_data()
{
    QTest::addColumn<ShowOn>("show");
    QTest::addColumn<ReadOff>("read");
    QTest::addColumn<QString>("expected");
    // The helper captures a char pointer; every caller passes a string literal, which lives for
    // the whole run.
    const auto combo = [](const char* name) {
        return ReadOff(
            [name](TScopeView& v) { return v.findChild<QComboBox*>(QString::fromLatin1(name))->currentText(); });
    };
    QTest::newRow("mode") << ShowOn([](TScopeView& v) { v.showScopeMode(rig::ScopeMode::ScrollFixed); })
                          << combo("ScopeMode") << QStringLiteral("Scroll fixed");
    QTest::newRow("span") << ShowOn([](TScopeView& v) { v.showSpan(250'000); }) << combo("ScopeSpan")
                          << QStringLiteral("±250 kHz");
    // 12.345 Hz is not among the spans offered, and the expectation is that the box then shows
    // ±2.5 kHz.
    QTest::newRow("span it does not offer")
        << ShowOn([](TScopeView& v) { v.showSpan(12'345); }) << combo("ScopeSpan") << QStringLiteral("±2.5 kHz");
    QTest::newRow("speed") << ShowOn([](TScopeView& v) { v.showSpeed(rig::ScopeSpeed::Mid); }) << combo("ScopeSpeed")
                           << QStringLiteral("Mid");
    const ReadOff ref = [](TScopeView& v) {
        return QString::number(v.findChild<QDoubleSpinBox*>(QStringLiteral("ScopeReferenceLevel"))->value());
    };
    // The value 155 is expected to appear in the spin box as 15.5, a tenth of the number passed.
    QTest::newRow("reference") << ShowOn([](TScopeView& v) { v.showReferenceLevel(155); }) << ref
                               << QStringLiteral("15.5");
    // A value far below range is expected to leave the spin box at 0.
    QTest::newRow("reference out of range")
        << ShowOn([](TScopeView& v) { v.showReferenceLevel(-500); }) << ref << QStringLiteral("0");
    QTest::newRow("hold") << ShowOn([](TScopeView& v) { v.showHold(true); }) << ReadOff([](TScopeView& v) {
        return v.findChild<QCheckBox*>(QStringLiteral("ScopeHold"))->isChecked() ? QStringLiteral("on")
                                                                                 : QStringLiteral("off");
    }) << QStringLiteral("on");
    QTest::newRow("fixed edge") << ShowOn([](TScopeView& v) { v.showFixedEdge(4); }) << combo("ScopeFixedEdge")
                                << QStringLiteral("4");
    // Edge 5 is not one of the box's edges, and the expectation is that it then shows 1.
    QTest::newRow("fixed edge it does not have")
        << ShowOn([](TScopeView& v) { v.showFixedEdge(5); }) << combo("ScopeFixedEdge") << QStringLiteral("1");
    QTest::newRow("unread settings") << ShowOn([](TScopeView& v) {
        v.showSettingsUnread({QStringLiteral("span"), QStringLiteral("hold")});
    }) << ReadOff([](TScopeView& v) { return v.findChild<QLabel*>(QStringLiteral("ScopeStatus"))->text(); })
                                     << QStringLiteral("Not read from the transceiver: span, hold");
}

// What the transceiver told shows, and nothing goes back to it.
void TestScopeView::settingsShownSilently()
{
    QFETCH(ShowOn, show);
    QFETCH(ReadOff, read);
    QFETCH(QString, expected);
    TScopeView view;
    view.show();
    // The spies start after show(), so only requests caused by the show call under test are
    // counted.
    QSignalSpy mode(&view, &TScopeView::modeRequested);
    QSignalSpy span(&view, &TScopeView::spanRequested);
    QSignalSpy speed(&view, &TScopeView::speedRequested);
    QSignalSpy ref(&view, &TScopeView::referenceLevelRequested);
    QSignalSpy hold(&view, &TScopeView::holdRequested);
    QSignalSpy edge(&view, &TScopeView::fixedEdgeRequested);
    show(view);
    QCOMPARE(read(view), expected);
    // The sum proves that none of the six request signals fired, whichever setting the row showed.
    QCOMPARE(mode.count() + span.count() + speed.count() + ref.count() + hold.count() + edge.count(), 0);
}

void TestScopeView::fixedEdgeRequests()
{
    TScopeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto* box = view.findChild<QComboBox*>(QStringLiteral("ScopeFixedEdge"));
    QVERIFY(box);
    QCOMPARE(box->accessibleName(), QStringLiteral("Fixed edge"));
    // The box offers as many entries as the default Transceiver's scope has fixed edges.
    QCOMPARE(box->count(), rig::Transceiver().scope.fixedEdges);
    QSignalSpy edge(&view, &TScopeView::fixedEdgeRequested);
    // Alt+E reaches it; each arrow down is the next edge, asked for at once.
    QTest::keyClick(&view, Qt::Key_E, Qt::AltModifier);
    // QTRY_VERIFY keeps polling, since focus may arrive only after events are processed.
    QTRY_VERIFY(box->hasFocus());
    for (int i = 1; i < box->count(); ++i)
        QTest::keyClick(box, Qt::Key_Down);
    QList<int> asked;
    for (const QList<QVariant>& args : edge)
        asked.append(args.at(0).toInt());
    // This list holds only if the box starts on edge 1 and has four entries: each Down selects the
    // next one and asks for it at once.
    QCOMPARE(asked, (QList<int>{2, 3, 4}));
}

void TestScopeView::colourMapEnds()
{
    QCOMPARE(ScopeColour(0), qRgb(68, 1, 84));
    QCOMPARE(ScopeColour(rig::kScopeAmplitudeMax), qRgb(253, 231, 37));
    // Levels above the maximum take the colour of the maximum rather than running off the map.
    QCOMPARE(ScopeColour(rig::kScopeAmplitudeMax + 40), ScopeColour(rig::kScopeAmplitudeMax));
    QVERIFY(ScopeLuminance(ScopeColour(0)) < 0.05);
    QVERIFY(ScopeLuminance(ScopeColour(rig::kScopeAmplitudeMax)) > 0.7);
}

void TestScopeView::colourMapLightnessRises()
{
    for (int level = 1; level <= rig::kScopeAmplitudeMax; ++level) {
        const double before = ScopeLuminance(ScopeColour(level - 1));
        const double now = ScopeLuminance(ScopeColour(level));
        // Strictly rising lightness also makes every level's colour distinct, which
        // waterfallAtDeviceSize needs to read levels back from pixels.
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
    // The expected frequencies fall on multiples of 10 Hz; the middle pixel, 475, gives exactly
    // 23.700 Hz over the left edge.
    QTest::newRow("rounded down") << 100 << qint64{14'054'990};  // 14.054.989,5
    QTest::newRow("rounded up") << 101 << qint64{14'055'040};    // 14.055.039,4
    QTest::newRow("middle") << 475 << qint64{14'073'700};
}

void TestScopeView::clickTunes()
{
    QFETCH(int, x);
    QFETCH(qint64, hz);
    TScopeWidget scope;
    // The width fixes Hz per pixel; the sweep sets the frequency range, so a click before setSweep
    // would have no range to map onto.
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
    // 120 is one wheel notch in Qt's angle delta; one notch is 100 Hz, or 1000 Hz with Shift.
    QTest::newRow("one notch up") << 120 << false << QList<qint64>{100};
    QTest::newRow("one notch down") << -120 << false << QList<qint64>{-100};
    QTest::newRow("shift up") << 120 << true << QList<qint64>{1000};
    // Two notches in one event give one request of −2000, not two of −1000.
    QTest::newRow("shift, two notches down") << -240 << true << QList<qint64>{-2000};
    // 60 is half a notch, so nothing is asked for yet.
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
    // Angle delta only (pixel delta empty), vertical, no buttons, no scroll phase, not inverted.
    QWheelEvent wheel(at, scope.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so any stepRequested emission is already in the spy.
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
    // Traced with floor 20: point 243 at 60 is 14.074.300, 40 levels up, shown as 20 dB; point 251
    // at 44 is 14.075.100, 24 up, 12 dB; these rows put two levels to a dB, strongest first.
    QTest::newRow("two signals") << 20 << Peaks{{251, 44}, {243, 60}}
                                 << "Strongest: 14.074.300, 20 dB over the floor; 14.075.100, 12 dB";
    // Adjacent points 99..101 count as one signal, reported at its highest point 100 (14.060.000),
    // 70 − 30 = 40 levels, so 20 dB.
    QTest::newRow("a wide signal is one")
        << 30 << Peaks{{99, 60}, {100, 70}, {101, 62}} << "Strongest: 14.060.000, 20 dB over the floor";
    // Equal strengths are listed lowest frequency first: point 10 (14.051.000) before point 400
    // (14.090.000).
    QTest::newRow("equal ones lowest first")
        << 10 << Peaks{{400, 50}, {10, 50}} << "Strongest: 14.051.000, 20 dB over the floor; 14.090.000, 20 dB";
    // 11 levels over the floor is 5.5 dB, under the 6 dB needed.
    QTest::newRow("under 6 dB is no signal") << 20 << Peaks{{200, 31}} << "No signal over the floor";
    QTest::newRow("a flat sweep") << 0 << Peaks{} << "No signal over the floor";
}

void TestScopeView::strongestText()
{
    QFETCH(int, floor);
    QFETCH(Peaks, peaks);
    QFETCH(QString, text);
    const rig::TScopeSweep sweep = MakeSweep(floor, peaks);
    // With so few peaks, the floor found must equal the level the sweep was filled with.
    QCOMPARE(ScopeFloor(sweep), floor);
    QCOMPARE(StrongestText(StrongestSignals(sweep)), text);
    TScopeWidget scope;
    scope.setSweep(sweep);
    // The widget's description must be the same text the free functions give for the same sweep.
    QCOMPARE(scope.Description(), text);
}

void TestScopeView::nextStrongestOrder()
{
    TScopeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Strength order is point 300 (14.080.000, 50 up), then 200 (14.070.000), then 100
    // (14.060.000), unlike the order given.
    view.setSweep(MakeSweep(20, {{100, 50}, {300, 70}, {200, 60}}));
    QSignalSpy tuned(&view, &TScopeView::tuneRequested);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QList<qint64> seen;
    for (const auto& args : tuned)
        seen.append(args.at(0).value<qint64>());
    // Three presses walk strongest to weakest, and the fourth wraps round to the strongest.
    QCOMPARE(seen, (QList<qint64>{14'080'000, 14'070'000, 14'060'000, 14'080'000}));
}

void TestScopeView::accessibleNameAndAnnouncement()
{
    TScopeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    Watched = view.Scope();
    // Zeroed after the window is shown, so events from showing it are not counted.
    DescriptionEvents = 0;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.Scope());
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Spectrum scope"));
    const rig::TScopeSweep sweep = MakeSweep(20, {{243, 60}});
    // Twenty identical sweeps, each of which could have announced a change.
    for (int i = 0; i < 20; ++i)
        view.setSweep(sweep);
    // Point 243 at 60 over a floor of 20 is 14.074.300, 40 levels, 20 dB.
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Strongest: 14.074.300, 20 dB over the floor"));
    // Sweeps alone tell the screen reader nothing; Ctrl+Shift+L does.
    QCOMPARE(DescriptionEvents, 0);
    QTest::keyClick(&view, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one DescriptionChanged for the key press, none for the twenty sweeps before it.
    QCOMPARE(DescriptionEvents, 1);
}

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestScopeView)
#include "tst_scope_view.moc"
