// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view in the window against the simulated transceiver: on opening, its controls
// show the settings the transceiver holds; the fixed-edge control sets the edge, chosen
// by the mouse or the arrow keys.
#include "tests/window/WindowTestSupport.h"

#include "window/ScopeView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

namespace {
// Waits on the radio future by turning it into a QFuture and blocking on its result, then reports
// whether the outcome was ok. The tests use this to make a setting land before the view opens.
template <class T>
bool Taken(TRadioFuture<T> f)
{
    return QFuture<T>(f).result().ok();
}

// A connected window, shown and active.
struct Shown {
    SimWindow t;
    // Stays false unless the window is running, connected and active. A constructor cannot use
    // QVERIFY, so each test checks this flag first.
    bool ready = false;
    Shown()
    {
        // Returns with ready still false if the simulator does not start or the window does not
        // connect.
        if (!t.started() || !t.connect())
            return;
        t.window->show();
        t.window->activateWindow();
        // ready is true only once the window is active, because open() reaches the view through a
        // key sequence.
        ready = QTest::qWaitForWindowActive(t.window.get());
    }
    TScopeView* open() const
    {
        // Ctrl+Shift+P opens the scope view from the window; the view is then fetched from the
        // window itself.
        QTest::keyClick(t.window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        return t.window->ScopeView();
    }
    template <class W>
    W* control(TScopeView* view, const char* name) const
    {
        // Finds a child of the view by its object name; the result is null if no child has that
        // name.
        return view->findChild<W*>(QString::fromLatin1(name));
    }
};
}  // namespace

class TestWindowScope : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheTransceiversSettings_data();
    void opensWithTheTransceiversSettings();
    void fixedEdgeSetsTheEdge_data();
    void fixedEdgeSetsTheEdge();
    void fixedEdgeByTheArrows();
};

using Setting = std::function<TRadioFuture<TRadioOutcome>(TRadio&)>;
using Shows = std::function<QString(TScopeView&)>;

void TestWindowScope::opensWithTheTransceiversSettings_data()
{
    QTest::addColumn<Setting>("set");
    QTest::addColumn<Shows>("shows");
    QTest::addColumn<QString>("expected");
    const auto combo = [](const char* name) {
        return Shows(
            [name](TScopeView& v) { return v.findChild<QComboBox*>(QString::fromLatin1(name))->currentText(); });
    };
    // Each row sets one scope setting through the radio, then reads the matching control on the
    // view and compares it with the expected text.
    QTest::newRow("mode fixed") << Setting([](TRadio& r) { return r.SetScopeMode(1); }) << combo("ScopeMode")
                                << QStringLiteral("Fixed");
    QTest::newRow("mode scroll centre") << Setting([](TRadio& r) { return r.SetScopeMode(2); }) << combo("ScopeMode")
                                        << QStringLiteral("Scroll centre");
    // The span is given in Hz and shown as plus or minus kHz: 100000 shows as "±100 kHz" and 2500
    // as "±2.5 kHz".
    QTest::newRow("span 100 kHz") << Setting([](TRadio& r) { return r.SetScopeSpan(100'000); }) << combo("ScopeSpan")
                                  << QStringLiteral("±100 kHz");
    QTest::newRow("span 2.5 kHz") << Setting([](TRadio& r) { return r.SetScopeSpan(2'500); }) << combo("ScopeSpan")
                                  << QStringLiteral("±2.5 kHz");
    QTest::newRow("speed slow") << Setting([](TRadio& r) { return r.SetScopeSpeed(2); }) << combo("ScopeSpeed")
                                << QStringLiteral("Slow");
    // The reference level is passed in tenths of a dB, so -75 shows as -7.5 in the spin box.
    QTest::newRow("reference -7.5 dB") << Setting([](TRadio& r) {
        return r.SetScopeReferenceLevel(-75);
    }) << Shows([](TScopeView& v) {
        return QString::number(v.findChild<QDoubleSpinBox*>(QStringLiteral("ScopeReferenceLevel"))->value());
    }) << QStringLiteral("-7.5");
    QTest::newRow("hold on") << Setting([](TRadio& r) { return r.SetScopeHold(true); }) << Shows([](TScopeView& v) {
        return v.findChild<QCheckBox*>(QStringLiteral("ScopeHold"))->isChecked() ? QStringLiteral("on")
                                                                                 : QStringLiteral("off");
    }) << QStringLiteral("on");
    QTest::newRow("fixed edge 3") << Setting([](TRadio& r) { return r.SetScopeFixedEdge(3); })
                                  << combo("ScopeFixedEdge") << QStringLiteral("3");
}

void TestWindowScope::opensWithTheTransceiversSettings()
{
    QFETCH(Setting, set);
    QFETCH(Shows, shows);
    QFETCH(QString, expected);
    Shown s;
    QVERIFY(s.ready);
    // Set behind the window's back, so that only a read can tell the view.
    QVERIFY(Taken(set(*s.t.window->Radio())));
    // Cleared after the setting was taken, so the log holds only frames that came from opening the
    // view.
    s.t.sim.clearLog();
    TScopeView* view = s.open();
    QVERIFY(view);
    // Polls for up to ten seconds while the view reads the setting and shows it.
    QTRY_COMPARE_WITH_TIMEOUT(shows(*view), expected, 10000);
    // Waits for the reads to finish before the frame check. That check lets through any frame with
    // that prefix of 16 characters or fewer, and the two longer prefixes named in it; any other
    // longer frame with the prefix is taken as a setting.
    QVERIFY(Settle(*s.t.window));
    // Read, not set: what the view shows went nowhere.
    for (const QString& f : s.t.frames())
        QVERIFY2(!f.startsWith(QStringLiteral("FEFE94E027")) || f.size() <= 16 ||
                     f.startsWith(QStringLiteral("FEFE94E02710")) || f.startsWith(QStringLiteral("FEFE94E02711")),
                 qPrintable(QStringLiteral("a setting went out: ") + f));
    // The status label stays hidden: opening the view reported nothing.
    QVERIFY(!s.control<QLabel>(view, "ScopeStatus")->isVisible());
    QVERIFY2(s.t.boxes->none(), qPrintable(s.t.boxes->all().join(QLatin1Char('|'))));
}

void TestWindowScope::fixedEdgeSetsTheEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::newRow("first") << 1;
    QTest::newRow("second") << 2;
    QTest::newRow("last") << 4;
}

void TestWindowScope::fixedEdgeSetsTheEdge()
{
    QFETCH(int, edge);
    Shown s;
    QVERIFY(s.ready);
    // The edge starts at one other than the one to be chosen: 2 when edge 1 is chosen, otherwise
    // 1. The choice is therefore always a change.
    QVERIFY(Taken(s.t.window->Radio()->SetScopeFixedEdge(edge == 1 ? 2 : 1)));
    TScopeView* view = s.open();
    QVERIFY(view);
    auto* box = s.control<QComboBox>(view, "ScopeFixedEdge");
    QVERIFY(box);
    // Waits until the view shows the starting edge, so the change below starts from a known item.
    QTRY_COMPARE_WITH_TIMEOUT(box->currentData().toInt(), edge == 1 ? 2 : 1, 10000);
    QVERIFY(Settle(*s.t.window));
    // As the operator chooses it: activated, which alone goes out.
    const int index = box->findData(edge);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
    // Polls until the simulator holds the chosen edge.
    QTRY_COMPARE_WITH_TIMEOUT(s.t.sim.scopeFixedEdge(), edge, 10000);
    QVERIFY(Settle(*s.t.window));
    QVERIFY2(s.t.boxes->none(), qPrintable(s.t.boxes->all().join(QLatin1Char('|'))));
}

void TestWindowScope::fixedEdgeByTheArrows()
{
    Shown s;
    QVERIFY(s.ready);
    TScopeView* view = s.open();
    QVERIFY(view);
    // The view itself must be active for the key presses below to reach its combo box.
    QVERIFY(QTest::qWaitForWindowActive(view));
    auto* box = s.control<QComboBox>(view, "ScopeFixedEdge");
    QVERIFY(box);
    QCOMPARE(box->accessibleName(), QStringLiteral("Fixed edge"));
    // Tab focus is required, so keyboard users can reach the control.
    QVERIFY(box->focusPolicy() & Qt::TabFocus);
    QTRY_COMPARE_WITH_TIMEOUT(box->currentData().toInt(), s.t.sim.scopeFixedEdge(), 10000);
    QVERIFY(Settle(*s.t.window));
    // The arrow on it (Alt+E reaches it, as the view's own test shows): the next edge goes
    // to the transceiver.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    const int before = s.t.sim.scopeFixedEdge();
    // The Down arrow moves the combo box to its next item, and QComboBox emits activated for that
    // key. This is how the next edge reaches the transceiver.
    QTest::keyClick(box, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(s.t.sim.scopeFixedEdge(), before + 1, 10000);
    QVERIFY(Settle(*s.t.window));
}

QTEST_MAIN(TestWindowScope)
#include "tst_window_scope.moc"
