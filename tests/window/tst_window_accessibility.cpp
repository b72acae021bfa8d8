// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader and a keyboard meet it, through QAccessible: names, roles,
// the read-outs and their change events, the tab chain, Enter in the frequency box, the
// shortcuts, and the contrast of the Auric style's colours.
#include "app/Style.h"
#include "window/WindowFont.h"
#include "tests/window/WindowTestSupport.h"
#include "tests/window/ScreenReader.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {
// One accessibility event as RecordEvent saw it. The object is held in a QPointer, so an object
// deleted after its event reads back as null. A comparison against a live label then simply fails
// to match, instead of reading a freed address.
struct SeenEvent {
    QPointer<QObject> object;
    QAccessible::Event type;
};
// A function-local static list, built on first use, that RecordEvent fills and the tests read.
// init empties it before each test, and changeEvents empties it again just before the tick it
// measures, so only that tick's events are counted.
QList<SeenEvent>& Seen()
{
    static QList<SeenEvent> seen;
    return seen;
}
// The callback that initTestCase hands to ListenAsAScreenReader. It keeps the object and type of
// every event with no filtering; changeEvents later picks out the three read-out labels itself.
void RecordEvent(QAccessibleEvent* event)
{
    Seen().append({event->object(), event->type()});
}

// A null object gives a null interface instead of a query, and every caller checks the result
// before using it.
QAccessibleInterface* Accessible(QObject* o)
{
    return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
}
// The Name of the object's own interface, ignoring any label that names it. A placeholder stands
// in for a missing interface, so a QCOMPARE fails with readable text instead of crashing.
QString AccessibleName(QObject* o)
{
    QAccessibleInterface* a = Accessible(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<not accessible>");
}
// The name a screen reader speaks for a control: the label that names it where there is one
// (on Linux a list's own name is the entry it shows), else its own name.
QString HeardName(QObject* o)
{
    // Null means the object has no accessible interface; the placeholder keeps failure messages
    // readable, as in AccessibleName.
    QAccessibleInterface* a = Accessible(o);
    if (!a)
        return QStringLiteral("<not accessible>");
    // Each relation is a pair of the related interface and its relation flags. Only the first
    // labelling interface is used when several are returned.
    const auto labels = a->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    return a->text(QAccessible::Name);
}

// The operator's controls: everything Tab stops at, and the read-outs.
QList<QWidget*> Controls(const QWidget& window)
{
    // Collects the widgets the operator meets, in the order findChildren returns them, which is
    // not the tab order.
    QList<QWidget*> controls;
    // findChildren walks every descendant, not just direct children. The window() test drops
    // widgets that sit in a separate top-level window. isVisibleTo drops hidden ones. Read-outs
    // enter through their ReadoutName property even though Tab never stops on them; that is where
    // the extra 3 in everyControlNamedOnce comes from.
    for (QWidget* w : window.findChildren<QWidget*>())
        // A closed panel's controls are not there for the operator.
        if (w->window() == &window && w->isVisibleTo(&window) &&
            ((w->focusPolicy() & Qt::TabFocus) || w->property("ReadoutName").isValid()))
            controls.append(w);
    return controls;
}

QWidget* FocusedThroughAccessibility(QWidget& window)
{
    // Asks the window's accessible interface for its focused child, rather than QApplication, so
    // the tests check what a screen reader is told. Returns null when nothing is focused or the
    // focused object is not a widget.
    QAccessibleInterface* focused = Accessible(&window)->focusChild();
    return focused ? qobject_cast<QWidget*>(focused->object()) : nullptr;
}

// Where a control sits for reading order: the left column before the right, then rows top
// to bottom, then left to right within a row.
struct Place {
    // True when the control's centre lies in the right half of the window; r is the control's
    // rectangle in window coordinates.
    bool right;
    QRect r;
};
Place PlaceOf(const QWidget& window, const QWidget& w)
{
    // Maps the control's own top-left corner into the window and keeps its size, so controls
    // nested in panels are compared on one coordinate system.
    const QRect r(w.mapTo(&window, QPoint(0, 0)), w.size());
    // Worked example: in a window 684 wide, a control centred at x 400 is past 342 and counts as
    // the right column. One centred at 300 counts as the left column.
    return {r.center().x() > window.width() / 2, r};
}
bool ComesBefore(const Place& a, const Place& b)
{
    // Column decides first: a left-column control comes before any right-column one, whatever
    // their heights.
    if (a.right != b.right)
        return !a.right;
    // Two controls share a row when their vertical spans overlap. For example, tops and bottoms of
    // 10..30 and 25..45 overlap, so the one further left comes first. Spans of 10..30 and 40..60
    // do not overlap, so the higher one comes first. Equal left edges within a row never count as
    // before.
    const bool sameRow = a.r.top() <= b.r.bottom() && b.r.top() <= a.r.bottom();
    return sameRow ? a.r.left() < b.r.left() : a.r.top() < b.r.top();
}

// WCAG relative luminance and contrast ratio.
double Luminance(const QColor& c)
{
    // The sRGB linearisation of one channel, given from 0 to 1. Small values take the straight
    // segment, larger ones the power curve. For example, 0.5 gives ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights sum to 1, so white has luminance 1 and black 0. Green counts for most of what
    // the eye sees as light.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b)
{
    // The lighter colour always goes on top, so argument order does not matter. The ratio runs
    // from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05).
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The declarations of one rule of a style sheet, found by its exact selector.
QString RuleBody(const QString& sheet, const QString& selector)
{
    QString plain = sheet;
    // Removes comments non-greedily, with DotMatchesEverything, so a comment spanning lines goes
    // as well. Without this, a rule left inside a comment could be found as if it were live.
    plain.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    // The selector must stand at the start of the sheet or right after a closing brace, with only
    // whitespace before its own brace. Without MultilineOption, ^ matches only at the start of the
    // whole sheet. So looking up "QPushButton" never hits "QPushButton:hover {" or the tail of a
    // descendant selector. A selector that appears only inside a comma-separated group is not
    // found. Only the first matching rule counts, and its body ends at the first closing brace.
    const QRegularExpression rule(
        QStringLiteral("(?:^|\\})\\s*%1\\s*\\{([^}]*)\\}").arg(QRegularExpression::escape(selector)));
    const QRegularExpressionMatch m = rule.match(plain);
    // An empty body when no rule matches. Declaration and Colours then yield nothing, and the
    // callers' size checks fail.
    return m.hasMatch() ? m.captured(1) : QString();
}
QString Declaration(const QString& body, const QString& property)
{
    // The property must open the body or follow a semicolon, brace or whitespace. This keeps
    // "color" from matching the tail of "background-color" or "selection-color", where a hyphen
    // precedes it. The value runs up to the next semicolon or the end of the body, and only the
    // first occurrence is taken.
    const QRegularExpression decl(
        QStringLiteral("(?:^|[;{\\s])%1\\s*:\\s*([^;]+)").arg(QRegularExpression::escape(property)));
    const QRegularExpressionMatch m = decl.match(body);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
// Every colour a value names: one for a plain colour, each stop of a gradient.
QList<QColor> Colours(const QString& value)
{
    // Finds colours in order of appearance, so a gradient's stops come back in the order they are
    // written.
    QList<QColor> colours;
    const QRegularExpression colour(
        QStringLiteral("#[0-9a-fA-F]{6}\\b|rgb\\(\\s*\\d+\\s*,\\s*\\d+\\s*,\\s*\\d+\\s*\\)"));
    for (auto it = colour.globalMatch(value); it.hasNext();) {
        const QString c = it.next().captured(0);
        if (c.startsWith(u'#')) {
            colours.append(QColor(c));
        } else {
            // mid(4, size - 5) drops the "rgb(" prefix and the closing parenthesis. For example,
            // "rgb(10, 20, 30)" becomes "10, 20, 30", which splits into three parts that are
            // trimmed and read as integers.
            const QStringList parts = c.mid(4, c.size() - 5).split(u',');
            colours.append(QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt()));
        }
    }
    return colours;
}
QString ColourNames(const QList<QColor>& colours)
{
    // Joins the #rrggbb names of the colours with commas, so a failure message lists every
    // gradient stop at once.
    QStringList names;
    for (const QColor& c : colours)
        names << c.name();
    return names.join(u',');
}
QString AuricSheet()
{
    // The Auric sheet's text as StyleSheet returns it. contrast checks that it is not empty before
    // parsing it.
    return StyleSheet(QStringLiteral("Auric"));
}
}  // namespace

// Each private slot is a test function; every slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TestWindowAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other test function.
    void initTestCase();
    void init();
    void names_data();
    void names();
    void everyControlNamedOnce();
    void readouts_data();
    void readouts();
    void changeEvents_data();
    void changeEvents();
    void tabChain_data();
    void tabChain();
    void tabChainReachesEveryControlInLayoutOrder();
    void enterWritesTheFrequency_data();
    void enterWritesTheFrequency();
    void shortcuts_data();
    void shortcuts();
    void contrast_data();
    void contrast();
    void labelContrast_data();
    void labelContrast();
    void focusFrame_data();
    void focusFrame();
    void moreLooksPressedWhileOpen();
    void textsFit_data();
    void textsFit();

private:
    void showActive(QWidget& w);
};

void TestWindowAccessibility::initTestCase()
{
    // If the listener cannot be installed, no event would ever be recorded, so the whole test case
    // stops here.
    QVERIFY(ListenAsAScreenReader(RecordEvent));
}

// Runs before each test function.
void TestWindowAccessibility::init()
{
    // Drops any style sheet an earlier test selected and did not reset, for example after a failed
    // QVERIFY returned early.
    qApp->setStyleSheet(QString());
    // Starts each test with an empty event record.
    Seen().clear();
}

// Shows the window and waits until it is both exposed and active. Key clicks, shortcuts and focus
// checks rely on an active window.
void TestWindowAccessibility::showActive(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void TestWindowAccessibility::names_data()
{
    // Each row names a control by objectName and gives the role and spoken name expected for it.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");  // a word it holds; empty: not checked

    const int button = QAccessible::Button;
    QTest::newRow("port list") << "PortComboBox" << int(QAccessible::ComboBox) << "Serial port"
                               << "";
    QTest::newRow("Connect") << "OpenBtn" << button << "Connect"
                             << "";
    QTest::newRow("Disconnect") << "CloseBtn" << button << "Disconnect"
                                << "";
    QTest::newRow("Start") << "StartBtn" << button << "Start read-out"
                           << "";
    QTest::newRow("Rig ON") << "ONButton" << button << "Rig ON"
                            << "connects first";
    QTest::newRow("Rig OFF") << "OFFButton" << button << "Rig OFF"
                             << "";
    // Band captions in button order. Each one becomes part of the expected name, for example "Band
    // 1.8 MHz".
    const char* bands[] = {"1.8", "3.5", "7", "10", "14", "18", "21", "24", "28", "50"};
    for (int i = 0; i < 10; ++i) {
        // Band buttons are Button1 to Button10, so i = 0 gives "Button1" with "Band 1.8 MHz", and
        // i = 9 gives "Button10" with "Band 50 MHz".
        const QByteArray b = "Button" + QByteArray::number(i + 1);
        QTest::newRow(("band " + QByteArray(bands[i])).constData())
            << QString::fromLatin1(b) << button << QStringLiteral("Band %1 MHz").arg(QString::fromLatin1(bands[i]))
            << "";
    }
    // Button11 sits between the bands and the power buttons, which is why the power loop starts at
    // 12.
    QTest::newRow("general coverage") << "Button11" << button << "General coverage"
                                      << "";
    QTest::newRow("frequency box") << "FreqDisplay" << int(QAccessible::EditableText) << "Frequency to write"
                                   << "Enter";
    QTest::newRow("frequency Read") << "FreqRead" << button << "Read frequency"
                                    << "";
    QTest::newRow("frequency Write") << "FreqWrite" << button << "Write frequency"
                                     << "";
    QTest::newRow("mode list") << "ModeComboBox" << int(QAccessible::ComboBox) << "Mode"
                               << "";
    QTest::newRow("mode Read") << "ModeReadBtn" << button << "Read mode"
                               << "";
    QTest::newRow("mode Write") << "ModeWriteBtn" << button << "Write mode"
                                << "";
    const char* powers[] = {"10", "25", "50", "90", "100"};
    for (int i = 0; i < 5; ++i) {
        // Power buttons continue from Button12: i = 0 gives Button12, "Power 10 per cent", and i =
        // 4 gives Button16, "Power 100 per cent".
        const QByteArray b = "Button" + QByteArray::number(i + 12);
        QTest::newRow(("power " + QByteArray(powers[i])).constData())
            << QString::fromLatin1(b) << button
            << QStringLiteral("Power %1 per cent").arg(QString::fromLatin1(powers[i])) << "";
    }
    // Tune and Auto are named by their captions, which tell their state.
    QTest::newRow("Tune") << "TuneBtn" << button << "Tune"
                          << "tuning";
    QTest::newRow("Auto") << "TimerBtn" << button << "Auto is OFF"
                          << "automatic read-out";
    QTest::newRow("Close") << "BitBtn1" << button << "Close"
                           << "";
    QTest::newRow("frequency read-out") << "FrequencyLbl" << int(QAccessible::StaticText) << "Frequency"
                                        << "";
    QTest::newRow("band read-out") << "BandLbl" << int(QAccessible::StaticText) << "Band"
                                   << "";
    QTest::newRow("power read-out") << "PowerLbl" << int(QAccessible::StaticText) << "Power"
                                    << "";
}

void TestWindowAccessibility::names()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);

    // One serial port is offered, so the port list has an entry to show.
    auto w = MakeWindow({QStringLiteral("/dev/ttyUSB0")}, std::make_shared<FakeMessageBoxes>());
    auto* c = w->findChild<QWidget*>(control);
    QVERIFY(c);
    QAccessibleInterface* a = Accessible(c);
    QVERIFY(a && a->isValid());
    QCOMPARE(int(a->role()), role);
    QCOMPARE(HeardName(c), name);
    // Only rows with a non-empty description check it. The match is case-insensitive and on a
    // substring, so any wording that holds the word passes.
    if (!description.isEmpty())
        QVERIFY2(a->text(QAccessible::Description).contains(description, Qt::CaseInsensitive),
                 qPrintable(a->text(QAccessible::Description)));
    // The window is where a screen reader finds it.
    QAccessibleInterface* parent = a;
    // Climbs accessible parents until it reaches the window. A chain that ends first leaves parent
    // null, and the next check fails.
    while (parent && parent->object() != w.get())
        parent = parent->parent();
    QVERIFY(parent);
}

void TestWindowAccessibility::everyControlNamedOnce()
{
    auto w = MakeWindow({QStringLiteral("/dev/ttyUSB0")}, std::make_shared<FakeMessageBoxes>());
    const QList<QWidget*> controls = Controls(*w);
    // 32 tab stops, as many as kLayoutOrder lists, plus the three read-out labels.
    QCOMPARE(controls.size(), 32 + 3);
    // Maps each spoken name to the first control that used it, so a duplicate's message can name
    // both controls.
    QHash<QString, QString> owner;
    for (QWidget* c : controls) {
        const QString name = HeardName(c);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(c->objectName()));
        QVERIFY2(!owner.contains(name),
                 qPrintable(QStringLiteral("'%1' names %2 and %3").arg(name, owner.value(name), c->objectName())));
        owner.insert(name, c->objectName());
    }
    // The lists say what they are; their values are the entries they show.
    QCOMPARE(Accessible(w->findChild<QComboBox*>(QStringLiteral("PortComboBox")))->text(QAccessible::Value),
             QStringLiteral("/dev/ttyUSB0"));
    auto* modes = w->findChild<QComboBox*>(QStringLiteral("ModeComboBox"));
    // Index 1 of the mode list is expected to read "USB". The spoken name must stay "Mode" while
    // the value follows the selected entry.
    modes->setCurrentIndex(1);
    QCOMPARE(HeardName(modes), QStringLiteral("Mode"));
    QCOMPARE(Accessible(modes)->text(QAccessible::Value), QStringLiteral("USB"));
}

void TestWindowAccessibility::readouts_data()
{
    // The simulator's frequency in hertz and its raw power level. The rows pair 255 with 100 per
    // cent, 128 with 50 and 0 with 0.
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<int>("power");
    QTest::addColumn<QStringList>("names");  // frequency, band, power

    // Expected spoken names in label order: frequency, band, power. For example, 14074000 Hz reads
    // as "14.074.00".
    QTest::newRow("20 m at half power") << qint64(14074000) << 128
                                        << QStringList{"Frequency 14.074.00", "Band 20M", "Power 50 per cent"};
    QTest::newRow("160 m at full power") << qint64(1800000) << 255
                                         << QStringList{"Frequency 1.800.00", "Band 160M", "Power 100 per cent"};
    QTest::newRow("6 m at no power") << qint64(50313000) << 0
                                     << QStringList{"Frequency 50.313.00", "Band 6M", "Power 0 per cent"};
    QTest::newRow("general coverage") << qint64(9650000) << 25
                                      << QStringList{"Frequency 9.650.00", "Band BC", "Power 10 per cent"};
}

void TestWindowAccessibility::readouts()
{
    QFETCH(qint64, hz);
    QFETCH(int, power);
    QFETCH(QStringList, names);

    SimWindow t;
    // On failure, prints the simulator's own error so a missing device is told apart from a failed
    // check.
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // The simulator is set before connecting, so the first refresh already reads these values.
    t.sim.setFrequencyHz(hz);
    t.sim.setPower(power);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    // A refresh that raised any message box would mean the values were not read cleanly.
    QVERIFY(t.boxes->none());
    const QStringList labels{"FrequencyLbl", "BandLbl", "PowerLbl"};
    QStringList heard;
    for (const QString& l : labels)
        heard << AccessibleName(t.child<QLabel>(qPrintable(l)));
    QCOMPARE(heard, names);
    // What is shown is the value alone.
    QCOMPARE(t.text("BandLbl"), names[1].section(u' ', 1));
}

void TestWindowAccessibility::changeEvents_data()
{
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<int>("power");
    // The expected count of NameChanged events for each of the three read-outs after one tick.
    QTest::addColumn<QList<int>>("events");  // frequency, band, power read-outs

    // Each row starts from a read-out of 14.074 MHz at power 128.
    QTest::newRow("unchanged tick") << qint64(14074000) << 128 << QList<int>{0, 0, 0};
    // Worked example: 14.075 MHz stays in the 20M band, so only the frequency read-out should
    // announce a change.
    QTest::newRow("frequency within the band") << qint64(14075000) << 128 << QList<int>{1, 0, 0};
    QTest::newRow("frequency on another band") << qint64(7074000) << 128 << QList<int>{1, 1, 0};
    QTest::newRow("power only") << qint64(14074000) << 255 << QList<int>{0, 0, 1};
    QTest::newRow("everything") << qint64(3573000) << 25 << QList<int>{1, 1, 1};
}

void TestWindowAccessibility::changeEvents()
{
    QFETCH(qint64, hz);
    QFETCH(int, power);
    QFETCH(QList<int>, events);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Every row starts from the same baseline, 14.074 MHz at level 128, which the band check below
    // confirms.
    t.sim.setFrequencyHz(14074000);
    t.sim.setPower(128);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    QCOMPARE(AccessibleName(t.child<QLabel>("BandLbl")), QStringLiteral("Band 20M"));

    t.sim.setFrequencyHz(hz);
    t.sim.setPower(power);
    // Events from connecting and the first refresh are dropped, so only the measured tick counts.
    Seen().clear();
    // Calls the timer's handler directly, so the tick happens at once without waiting on a real
    // timer.
    Finish(t.window->Timer1Timer());
    QVERIFY(t.boxes->none());

    const char* labels[] = {"FrequencyLbl", "BandLbl", "PowerLbl"};
    QList<int> heard;
    for (const char* l : labels) {
        QObject* label = t.child<QLabel>(l);
        int n = 0;
        for (const SeenEvent& e : Seen()) {
            // The QPointer compares with the label's raw address; events on other objects are
            // ignored.
            if (e.object != label)
                continue;
            // Any other event type on a read-out fails the test, so each change must arrive only
            // as NameChanged.
            QCOMPARE(e.type, QAccessible::NameChanged);
            ++n;
        }
        heard << n;
    }
    QCOMPARE(heard, events);
    // A second tick on the same values says nothing at all.
    Seen().clear();
    // Same values a second time: none of the three labels may raise an event of any type.
    Finish(t.window->Timer1Timer());
    for (const char* l : labels)
        for (const SeenEvent& e : Seen())
            QVERIFY2(e.object != t.child<QLabel>(l), l);
}

namespace {
// The 32 tab stops in the order Tab is expected to visit them, which is also the reading order
// that ComesBefore checks.
const QStringList kLayoutOrder{
    "PortComboBox", "OpenBtn",  "CloseBtn",    "StartBtn", "ONButton",  "OFFButton",    "Button1",     "Button2",
    "Button3",      "Button4",  "Button5",     "Button6",  "Button7",   "Button8",      "Button9",     "Button10",
    "Button11",     "MoreBtn",  "FreqDisplay", "FreqRead", "FreqWrite", "ModeComboBox", "ModeReadBtn", "ModeWriteBtn",
    "Button12",     "Button13", "Button14",    "Button15", "Button16",  "TuneBtn",      "TimerBtn",    "BitBtn1"};
}  // namespace

void TestWindowAccessibility::tabChain_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    for (int i = 0; i < kLayoutOrder.size(); ++i) {
        const QString from = kLayoutOrder[i];
        // The modulo wraps the last entry back to the first, so BitBtn1 is expected to lead to
        // PortComboBox and the chain to form a cycle.
        const QString to = kLayoutOrder[(i + 1) % kLayoutOrder.size()];
        QTest::newRow(qPrintable(from + QStringLiteral(" to ") + to)) << from << to;
    }
}

void TestWindowAccessibility::tabChain()
{
    QFETCH(QString, from);
    QFETCH(QString, to);

    // No ports are offered, so the chain is checked with an empty port list.
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    showActive(*w);
    auto* start = w->findChild<QWidget*>(from);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    // QTRY_COMPARE keeps processing events until the focus change reaches the accessibility layer
    // or the timeout passes.
    QTRY_COMPARE(FocusedThroughAccessibility(*w), start);
    // The Tab goes to whatever widget Qt reports as focused, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* reached = FocusedThroughAccessibility(*w);
    QCOMPARE(reached ? reached->objectName() : QStringLiteral("<nothing>"), to);
    // Backtab must undo the Tab, so the chain is checked in both directions, one step at a time.
    QTest::keyClick(reached, Qt::Key_Backtab);
    QCOMPARE(FocusedThroughAccessibility(*w), start);
}

void TestWindowAccessibility::tabChainReachesEveryControlInLayoutOrder()
{
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    showActive(*w);
    w->findChild<QWidget*>(kLayoutOrder.first())->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    // At most 40 presses, more than the 32 stops. The loop ends when focus returns to the first
    // control. If it never does, 40 names are collected and the comparisons below fail.
    for (int i = 0; i < 40; ++i) {
        QWidget* f = FocusedThroughAccessibility(*w);
        QVERIFY(f);
        if (!visited.isEmpty() && f->objectName() == visited.first())
            break;
        visited << f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    QStringList focusable;
    for (QWidget* c : Controls(*w))
        if (c->focusPolicy() & Qt::TabFocus)
            focusable << c->objectName();
    // Count, membership and exact order are checked in turn, so a failure shows whether a control
    // is missing, extra or misplaced.
    QCOMPARE(visited.size(), focusable.size());
    QCOMPARE(QSet<QString>(visited.begin(), visited.end()), QSet<QString>(focusable.begin(), focusable.end()));
    QCOMPARE(visited, kLayoutOrder);
    // The order is the one the eye follows on the form.
    for (int i = 1; i < visited.size(); ++i) {
        const Place a = PlaceOf(*w, *w->findChild<QWidget*>(visited[i - 1]));
        const Place b = PlaceOf(*w, *w->findChild<QWidget*>(visited[i]));
        QVERIFY2(ComesBefore(a, b), qPrintable(visited[i - 1] + QStringLiteral(" before ") + visited[i]));
    }
}

void TestWindowAccessibility::enterWritesTheFrequency_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<qint64>("hzAfter");
    QTest::addColumn<QStringList>("reports");

    // Rows give the expected frames, the simulator's frequency afterwards, and the error reports.
    const QStringList set14074{Frame("050040071400")};
    QTest::newRow("Return") << int(Qt::Key_Return) << "14.074.00" << set14074 << qint64(14074000) << QStringList{};
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << "14.074.00" << set14074 << qint64(14074000)
                                         << QStringList{};
    // A letter in the box is reported, nothing is sent, and the frequency stays at the 7 MHz set
    // before connecting.
    QTest::newRow("a letter: reported, nothing sent")
        << int(Qt::Key_Return) << "14.07x.00" << QStringList{} << qint64(7000000)
        << QStringList{"'x' is not a valid integer value"};
}

void TestWindowAccessibility::enterWritesTheFrequency()
{
    QFETCH(int, key);
    QFETCH(QString, entered);
    QFETCH(QStringList, frames);
    QFETCH(qint64, hzAfter);
    QFETCH(QStringList, reports);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFrequencyHz(7000000);
    QVERIFY(t.connect());
    auto* box = t.child<QLineEdit>("FreqDisplay");
    // Types the text character by character into the box, then presses the row's key.
    QTest::keyClicks(box, entered);
    QTest::keyClick(box, Qt::Key(key));
    // Settle must succeed before the frames and the simulator's frequency are read.
    QVERIFY(Settle(*t.window));
    QCOMPARE(t.frames(), frames);
    QCOMPARE(t.sim.frequencyHz(), hzAfter);
    QCOMPARE(t.boxes->reports, reports);
    QVERIFY(t.boxes->errorBoxes.isEmpty());
    // The box keeps what was typed, even when the entry was refused.
    QCOMPARE(box->text(), entered);
}

void TestWindowAccessibility::shortcuts_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");  // the control with the focus when the keys are pressed
    QTest::addColumn<bool>("connectFirst");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("state");       // connected, auto, tuning, frequency box
    // The frames are compared by prefix only, so the rows may list just the start of a frame.
    QTest::addColumn<QStringList>("frames");  // each the start of a frame sent, most of them whole

    QTest::newRow("connect") << "Ctrl+Shift+C"
                             << "BitBtn1" << false << 1 << "connected|auto off|not tuning|" << QStringList{};
    QTest::newRow("disconnect") << "Ctrl+Shift+D"
                                << "BitBtn1" << true << 1 << "not connected|auto off|not tuning|"
                                << QStringList{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A010501"),
                                               QStringLiteral("FEFE94E01A01050100400714000101")};
    QTest::newRow("read frequency") << "Ctrl+Shift+R"
                                    << "Button5" << true << 1 << "connected|auto off|not tuning|14.074.00"
                                    << QStringList{Frame("03")};
    QTest::newRow("read frequency from the frequency box")
        << "Ctrl+Shift+R"
        << "FreqDisplay" << true << 1 << "connected|auto off|not tuning|14.074.00" << QStringList{Frame("03")};
    QTest::newRow("start the read-out") << "Ctrl+Shift+S"
                                        << "BitBtn1" << true << 1 << "connected|auto on|not tuning|" << QStringList{};
    // Two presses of the same keys turn the automatic read-out on and then off again.
    QTest::newRow("start, then stop the read-out")
        << "Ctrl+Shift+S"
        << "BitBtn1" << true << 2 << "connected|auto off|not tuning|" << QStringList{};
    QTest::newRow("tune") << "Ctrl+Shift+T"
                          << "ModeComboBox" << true << 1 << "connected|auto off|tuning|"
                          << QStringList{Frame("140A"), Frame("04"), Frame("140A0038"), Frame("0605")};
    // Two presses tune and then stop tuning. The Tune button's caption changes between presses,
    // yet the shortcut must still fire.
    QTest::newRow("tune, then back: the caption changed, the keys still work")
        << "Ctrl+Shift+T"
        << "ModeComboBox" << true << 2 << "connected|auto off|not tuning|"
        << QStringList{Frame("140A"), Frame("04"),       Frame("140A0038"),
                       Frame("0605"), Frame("140A0255"), Frame("060101")};
}

void TestWindowAccessibility::shortcuts()
{
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(bool, connectFirst);
    QFETCH(int, presses);
    QFETCH(QString, state);
    QFETCH(QStringList, frames);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Shortcuts reach the window only while it is active, so it is shown and waited on before any
    // key is pressed.
    showActive(*t.window);
    if (connectFirst)
        QVERIFY(t.connect());
    // Clears the log after connecting, so only the frames sent because of the keys are compared.
    t.sim.clearLog();
    auto* target = t.window->findChild<QWidget*>(focus);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    const QKeySequence sequence(keys);
    for (int i = 0; i < presses; ++i)
        QTest::keySequence(QApplication::focusWidget(), sequence);
    QVERIFY(Settle(*t.window));
    // The state is built in the same four-field, bar-separated form as the rows.
    const QString shown =
        QStringLiteral("%1|%2|%3|%4")
            .arg(t.window->IAmConnected() ? "connected" : "not connected", t.timerOn() ? "auto on" : "auto off",
                 t.window->Tuning() ? "tuning" : "not tuning", t.text("FreqDisplay"));
    // Stops the automatic read-out only after the state has been read, so it neither alters the
    // state nor keeps sending frames afterwards.
    t.window->SetTimer(false);
    QCOMPARE(shown, state);
    // The read-out's own ticks send frames of their own.
    if (keys != QLatin1String("Ctrl+Shift+S")) {
        const QStringList sent = t.frames();
        // The counts must match exactly before the prefix comparison, so an extra frame fails even
        // when every listed prefix matches.
        QCOMPARE(sent.size(), frames.size());
        for (int i = 0; i < sent.size(); ++i)
            QVERIFY2(sent[i].startsWith(frames[i]), qPrintable(sent[i]));
    }
    QVERIFY(t.boxes->none());
    // The captions stay as laid out.
    QCOMPARE(t.text("OpenBtn"), QStringLiteral("Connect"));
    QCOMPARE(t.text("FreqRead"), QStringLiteral("Read"));
    QCOMPARE(t.text("StartBtn"), QStringLiteral("Start"));
}

void TestWindowAccessibility::contrast_data()
{
    // Text and background can come from different rules, for example caption colour from
    // QPushButton and background from QPushButton:hover.
    QTest::addColumn<QString>("textRule");
    QTest::addColumn<QString>("textProperty");
    QTest::addColumn<QString>("backgroundRule");
    QTest::addColumn<QString>("backgroundProperty");

    // Text against every stop of a gradient behind it: the text may sit over any of them.
    QTest::newRow("button caption") << "QPushButton"
                                    << "color"
                                    << "QPushButton"
                                    << "background-color";
    QTest::newRow("button caption, pointed at") << "QPushButton"
                                                << "color"
                                                << "QPushButton:hover"
                                                << "background-color";
    QTest::newRow("button caption, pressed") << "QPushButton"
                                             << "color"
                                             << "QPushButton:pressed"
                                             << "background-color";
    QTest::newRow("frequency box text") << "QLineEdit"
                                        << "color"
                                        << "QLineEdit"
                                        << "background-color";
    QTest::newRow("frequency box, selected text") << "QLineEdit"
                                                  << "selection-color"
                                                  << "QLineEdit"
                                                  << "selection-background-color";
    QTest::newRow("list text") << "QComboBox"
                               << "color"
                               << "QComboBox"
                               << "background-color";
    QTest::newRow("open list text") << "QComboBox QAbstractItemView"
                                    << "color"
                                    << "QComboBox QAbstractItemView"
                                    << "background-color";
    QTest::newRow("open list, chosen entry") << "QComboBox QAbstractItemView"
                                             << "selection-color"
                                             << "QComboBox QAbstractItemView"
                                             << "selection-background-color";
    QTest::newRow("message text") << "QMessageBox QLabel"
                                  << "color"
                                  << "QMessageBox"
                                  << "background-color";
    QTest::newRow("tip") << "QToolTip"
                         << "color"
                         << "QToolTip"
                         << "background-color";
    QTest::newRow("greyed button") << "QPushButton:disabled"
                                   << "color"
                                   << "QPushButton:disabled"
                                   << "background-color";
    QTest::newRow("button held down") << "QPushButton"
                                      << "color"
                                      << "QPushButton:checked"
                                      << "background-color";
    QTest::newRow("panel's level box") << "QSpinBox"
                                       << "color"
                                       << "QSpinBox"
                                       << "background-color";
    QTest::newRow("greyed level box") << "QSpinBox:disabled"
                                      << "color"
                                      << "QSpinBox:disabled"
                                      << "background-color";
}

// Checks WCAG normal-text contrast, 4.5:1, between one text colour and every background colour the
// sheet gives.
void TestWindowAccessibility::contrast()
{
    QFETCH(QString, textRule);
    QFETCH(QString, textProperty);
    QFETCH(QString, backgroundRule);
    QFETCH(QString, backgroundProperty);

    const QString sheet = AuricSheet();
    QVERIFY(!sheet.isEmpty());
    const QList<QColor> text = Colours(Declaration(RuleBody(sheet, textRule), textProperty));
    const QList<QColor> behind = Colours(Declaration(RuleBody(sheet, backgroundRule), backgroundProperty));
    // The text must be exactly one colour. The background may be several, one for each gradient
    // stop.
    QCOMPARE(text.size(), 1);
    QVERIFY(!behind.isEmpty());
    for (const QColor& b : behind) {
        // Every stop is measured, since the text may sit over any part of the gradient.
        const double ratio = Contrast(text.first(), b);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1 (of %4)")
                                              .arg(text.first().name(), b.name())
                                              .arg(ratio, 0, 'f', 2)
                                              .arg(ColourNames(behind))));
    }
}

void TestWindowAccessibility::labelContrast_data()
{
    QTest::addColumn<QString>("label");
    // The eight labels whose colour the form sets and which stand on Panel1.
    for (const char* l : {"Label4", "Label5", "Label1", "Label2", "Label3", "FrequencyLbl", "BandLbl", "PowerLbl"})
        QTest::newRow(l) << l;
}

// The captions and read-outs carry their colours in the form; measured as the Auric style
// draws them, against the panel they stand on.
void TestWindowAccessibility::labelContrast()
{
    QFETCH(QString, label);

    FakeMessageBoxes boxes;
    // The style is applied before the window is built; it is reset at the end, and init resets it
    // again if a check returns early.
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* l = w->findChild<QLabel*>(label);
    QVERIFY(l);
    // The text colour is the one the label's palette holds for WindowText.
    const QColor text = l->palette().color(QPalette::WindowText);
    auto* panel = w->findChild<QWidget*>(QStringLiteral("Panel1"));
    // geometry() is in the label's parent's coordinates, so one pixel up and left of it lands on
    // Panel1 only when Panel1 is the label's parent. That pixel is taken as the background.
    const QColor behind = panel->grab().toImage().pixelColor(l->geometry().topLeft() - QPoint(1, 1));
    const double ratio = Contrast(text, behind);
    QVERIFY2(ratio >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text.name(), behind.name()).arg(ratio, 0, 'f', 2)));
    qApp->setStyleSheet(QString());
}

void TestWindowAccessibility::focusFrame_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("faceRule");

    QTest::newRow("button") << "OpenBtn"
                            << "QPushButton"
                            << "QPushButton";
    QTest::newRow("frequency box") << "FreqDisplay"
                                   << "QLineEdit"
                                   << "QLineEdit";
    QTest::newRow("list") << "ModeComboBox"
                          << "QComboBox"
                          << "QComboBox";
}

// A frame at least two pixels wide whose colour stands out (3:1, as for any visual cue)
// from the panel around the control, from the control's own face, and from its frame unfocused.
void TestWindowAccessibility::focusFrame()
{
    QFETCH(QString, control);
    QFETCH(QString, rule);
    QFETCH(QString, faceRule);

    const QString sheet = AuricSheet();
    // The border shorthand of the focused rule; its width and colour are taken from this one
    // value.
    const QString focused = Declaration(RuleBody(sheet, rule + QStringLiteral(":focus")), QStringLiteral("border"));
    const QString plain = Declaration(RuleBody(sheet, rule), QStringLiteral("border"));
    // The first "<number>px" in the shorthand is read as the width. For example, "2px solid" gives
    // 2, which meets the minimum.
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("(\\d+)px")).match(focused);
    QVERIFY2(width.hasMatch(), qPrintable(focused));
    QVERIFY2(width.captured(1).toInt() >= 2, qPrintable(focused));
    // The focused border must name exactly one colour.
    QCOMPARE(Colours(focused).size(), 1);
    const QColor frame = Colours(focused).first();

    FakeMessageBoxes boxes;
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    showActive(*w);
    auto* c = w->findChild<QWidget*>(control);
    auto* panel = w->findChild<QWidget*>(QStringLiteral("Panel1"));
    // A pixel two to the left and two above the control's corner, in Panel1 coordinates, taken as
    // the panel around the control.
    const QColor around = panel->grab().toImage().pixelColor(c->mapTo(panel, QPoint(-2, -2)));

    QList<QColor> against = Colours(Declaration(RuleBody(sheet, faceRule), QStringLiteral("background-color")));
    // The frame is measured against the face colours, the panel pixel and the unfocused border's
    // colours. The last may be none, when that rule gives no colour.
    against << around << Colours(plain);
    for (const QColor& b : against) {
        // 3:1 is the threshold used for visual cues, lower than the 4.5:1 for text.
        const double ratio = Contrast(frame, b);
        QVERIFY2(ratio >= 3.0,
                 qPrintable(QStringLiteral("%1 by %2: %3:1").arg(frame.name(), b.name()).arg(ratio, 0, 'f', 2)));
    }

    // And the style really draws it: the focused control's edge shows the frame's colour.
    c->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(c->hasFocus());
    const QImage drawn = c->grab().toImage();
    // At mid-width, the top two rows, 0 and 1, must both be the frame colour, matching the
    // two-pixel minimum.
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0), frame);
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, 1), frame);
    // Resets the style, so later tests in this run start without the Auric sheet.
    qApp->setStyleSheet(QString());
}

// A checkable button held down has a look of its own under the Auric style: More while
// the panel is open is not drawn as More closed.
void TestWindowAccessibility::moreLooksPressedWhileOpen()
{
    const QString sheet = AuricSheet();
    // The sheet must give a checked look at all, or the comparison below would be measuring
    // nothing.
    QVERIFY(!RuleBody(sheet, QStringLiteral("QPushButton:checked")).isEmpty());
    FakeMessageBoxes boxes;
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    showActive(*w);
    auto* more = w->findChild<QPushButton*>(QStringLiteral("MoreBtn"));
    QVERIFY(more && more->isCheckable());
    // Focus moves to the window itself, so neither grab of MoreBtn is the focused version.
    w->setFocus();
    const QImage closed = more->grab().toImage();
    // Opening the panel is expected to check MoreBtn, and closing it below to uncheck it.
    w->SetPanelOpen(true);
    QVERIFY(more->isChecked());
    const QImage open = more->grab().toImage();
    QCOMPARE(open.size(), closed.size());
    // Top and bottom of the face swap their shades: the look of a key pressed in.
    const int x = open.width() / 4;
    const QColor openTop = open.pixelColor(x, open.height() / 5);
    const QColor closedTop = closed.pixelColor(x, closed.height() / 5);
    QVERIFY2(Luminance(openTop) < Luminance(closedTop),
             qPrintable(QStringLiteral("%1 open, %2 closed").arg(openTop.name(), closedTop.name())));
    const QColor frame =
        Colours(Declaration(RuleBody(sheet, QStringLiteral("QPushButton:checked")), QStringLiteral("border"))).value(0);
    QVERIFY(frame.isValid());
    // Row 1 at mid-width lies inside the border, so it shows the checked frame's colour.
    QCOMPARE(open.pixelColor(open.width() / 2, 1), frame);
    w->SetPanelOpen(false);
    QVERIFY(!more->isChecked());
    qApp->setStyleSheet(QString());
}

void TestWindowAccessibility::textsFit_data()
{
    // An empty family keeps each control's own font; otherwise only the family is swapped, keeping
    // size and weight.
    QTest::addColumn<QString>("family");  // empty: the window's own
    QTest::newRow("the window's font") << QString();
    // Where no Tahoma is found the stand-in draws every text.
    QTest::newRow("the stand-in") << StandInFontFamily();
}

// Every caption and every text a control can come to show fits inside it, with room for the
// focus frame, under the Auric style. Scaling multiplies places and fonts alike.
void TestWindowAccessibility::textsFit()
{
    QFETCH(QString, family);

    FakeMessageBoxes boxes;
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Texts a control can come to show beyond its present caption, such as the other state of a
    // toggle or the widest read-out.
    const QHash<QString, QStringList> alsoShown{{"TimerBtn", {"Auto is ON", "Auto is OFF"}},
                                                {"TuneBtn", {"Tune", "Tuning"}},
                                                {"FrequencyLbl", {"144.000.00", "53.999.00"}},
                                                {"BandLbl", {"160M", "BC"}},
                                                {"PowerLbl", {"100"}},
                                                {"FreqDisplay", {"144.000.00"}}};
    // Two pixels for the focus frame on each side, the minimum focusFrame requires.
    const int frame = 2;
    QStringList cut;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisible())
            continue;
        QFont font = c->font();
        if (!family.isEmpty())
            font.setFamily(family);
        const QFontMetrics fm(font);
        QStringList texts = alsoShown.value(c->objectName());
        int room = c->width();
        if (auto* b = qobject_cast<QPushButton*>(c)) {
            // '&' marks a mnemonic and is not drawn, so it is removed before measuring.
            texts << b->text().remove(u'&');
            // Room is the width minus the frame on both sides, and minus the icon width plus 4
            // when the button has an icon. Example: 100 wide with no icon leaves 96.
            room -= 2 * frame + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        } else if (auto* l = qobject_cast<QLabel*>(c)) {
            texts << l->text();
        } else if (qobject_cast<QLineEdit*>(c)) {
            // A line edit loses the frame and 3 pixels more on each side. Example: 100 wide leaves
            // 90.
            room -= 2 * frame + 2 * 3;
        } else if (auto* list = qobject_cast<QComboBox*>(c);
                   list && list->objectName() == QLatin1String("ModeComboBox")) {
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
            // Beyond the frames, 4 and 18 more pixels are taken. Example: 120 wide leaves 94.
            room -= 2 * frame + 4 + 18;
        } else {
            continue;
        }
        for (const QString& t : texts)
            if (fm.horizontalAdvance(t) > room || fm.height() > c->height())
                cut << QStringLiteral("%1 '%2': %3x%4 in %5x%6")
                           .arg(c->objectName(), t)
                           .arg(fm.horizontalAdvance(t))
                           .arg(fm.height())
                           .arg(room)
                           .arg(c->height());
    }
    // Resets the style before the verify, since a failed QVERIFY2 returns and would skip the
    // reset.
    qApp->setStyleSheet(QString());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// Unlike the first file's GUI-less main, this builds a full QApplication, which these widget and
// grab tests need.
QTEST_MAIN(TestWindowAccessibility)
#include "tst_window_accessibility.moc"
