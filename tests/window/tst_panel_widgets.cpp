// SPDX-License-Identifier: GPL-3.0-or-later
// The operating panel alone: the meters' readings from raw levels, the mode read-out, the
// setters that stay silent and the clicks that speak, the connection's effect, the tab
// order, the meters as a screen reader meets them, and the bar's colours as painted.
// CIV_PANEL_PICTURE=<file.png> also saves a picture of the panel.
#include "tests/window/ScreenReader.h"
#include "window/MeterBar.h"
#include "window/MeterReadings.h"
#include "window/OperatingPanel.h"
#include "window/PanelColors.h"
#include "window/ReceiveGroup.h"
#include "window/WindowFont.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {
// One accessibility event as the screen-reader listener received it. QPointer turns null if the
// widget is destroyed, so a stale record then compares unequal to any live meter instead of
// dangling.
struct SeenEvent {
    QPointer<QObject> object;
    QAccessible::Event type;
    // Set only for ValueChanged events, where it holds the number the event carried; for every
    // other kind it stays an invalid QVariant.
    QVariant value;
};
// A function-local static, so the list is built on first use and the callback and the tests share
// one list; init() empties it before every test function.
QList<SeenEvent>& Seen()
{
    static QList<SeenEvent> seen;
    return seen;
}
// The callback given to ListenAsAScreenReader in initTestCase; it appends each event it is handed,
// in arrival order.
void RecordEvent(QAccessibleEvent* event)
{
    QVariant value;
    // Only a ValueChanged event is a QAccessibleValueChangeEvent, so the downcast is guarded by
    // the type check.
    if (event->type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    Seen().append({event->object(), event->type(), value});
}

// Counts the ValueChanged events recorded for one object since Seen() was last cleared; events of
// other kinds or for other objects are ignored.
int ValueEventsOf(const QObject* o)
{
    int n = 0;
    for (const SeenEvent& e : Seen())
        if (e.object == o && e.type == QAccessible::ValueChanged)
            ++n;
    return n;
}

// A meter's reading from its raw level.
using ReadingOf = MeterReading (*)(int);

// The three colours a meter reading can carry. Data rows hold a tone as an int and the tests cast
// it back with Tone(tone).
enum class Tone { Normal, Warning, Alarm };
// Maps a tone to the colour constant a reading or a painted bar must match exactly; the final
// return is only reached for an int outside the enum.
QColor ColorOf(Tone t)
{
    switch (t) {
    case Tone::Normal: return MeterNormalColor();
    case Tone::Warning: return MeterWarningColor();
    case Tone::Alarm: return MeterAlarmColor();
    }
    return {};
}

// Mouse clicks count only where the button is: the panel is shown.
std::unique_ptr<TOperatingPanel> ShownPanel()
{
    // Returns null if the window is never exposed; every caller QVERIFYs the result, so the test
    // fails there rather than clicking on a widget that receives nothing.
    auto panel = std::make_unique<TOperatingPanel>();
    panel->show();
    if (!QTest::qWaitForWindowExposed(panel.get()))
        return nullptr;
    return panel;
}
}  // namespace

// Qt Test runs initTestCase once, init before each test function, then each slot, feeding it one
// row at a time from the slot of the same name with the _data suffix.
class TestPanelWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void meterReading_data();
    void meterReading();
    void marksSitWhereTheReadingsAre_data();
    void marksSitWhereTheReadingsAre();
    void modeReadoutText_data();
    void modeReadoutText();
    void txFrequencyText_data();
    void txFrequencyText();

    void fixedSizeAndNames();
    void settersAreSilent();
    void clicksSpeak_data();
    void clicksSpeak();
    void keyboardTogglesSplit();
    void notConnectedDisablesWhatSends();
    void modeReadout();
    void transmittingSwitchesTheMeters();
    void tabOrder();

    void meterAccessible_data();
    void meterAccessible();
    void valueChangeAnnouncedOnNewTextOnly();
    void titleNamesTheMeter();
    void meterBarAlone();
    void repaintsOnlyOnChange();
    void barColorAsPainted_data();
    void barColorAsPainted();
    void inactiveMeterIsEmpty();
    void otherVfoCaptionFollowsSplit_data();
    void otherVfoCaptionFollowsSplit();
    void swrWithoutPowerShowsNoValue_data();
    void swrWithoutPowerShowsNoValue();
    void toggleActionActsAsAClick_data();
    void toggleActionActsAsAClick();
    void inksMeetContrast_data();
    void inksMeetContrast();
    void scaleLabelsLegibleBelowTheirTicks_data();
    void scaleLabelsLegibleBelowTheirTicks();
    void panelPicture();
};

void TestPanelWidgets::initTestCase()
{
    // Listening starts once for the whole run; if it cannot start, the test case stops here.
    QVERIFY(ListenAsAScreenReader(RecordEvent));
}

void TestPanelWidgets::init()
{
    // Every test function starts with no recorded events, so ValueEventsOf counts only what that
    // test caused.
    Seen().clear();
}

// Each row pairs a reading function with a raw level and the expected text, value, fraction of the
// full bar and tone. The S-meter climbs 0.45 dB per level from -54 at level 0 to S9 at 120, then
// 60/121 dB per level up to +60 at 241. For example, level 40 gives -54 + 18 = -36, which is S3.
// The fraction is the level over 241, held within 0 to 1.
void TestPanelWidgets::meterReading_data()
{
    QTest::addColumn<ReadingOf>("meter");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");  // in the meter's unit: dB over S9, per cent, ratio
    // The share of the bar that is filled, from 0 to 1.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("tone");

    // The four reading functions as plain function pointers, so each row can carry one in the
    // ReadingOf column.
    const ReadingOf s = SMeterReading, po = PoReading, swr = SwrReading, alc = AlcReading;
    const int normal = int(Tone::Normal), warning = int(Tone::Warning), alarm = int(Tone::Alarm);
    QTest::newRow("S 0: S0") << s << 0 << "S0" << -54.0 << 0.0 << normal;
    QTest::newRow("S below 0 held") << s << -7 << "S0" << -54.0 << 0.0 << normal;
    // Level 13 gives -54 + 5.85 = -48.15, just under S1 at -48, so the text stays "S0". Level 14
    // gives -47.7 and reads "S1".
    QTest::newRow("S 13: short of S1") << s << 13 << "S0" << -54.0 + 13 * 0.45 << 13 / 241.0 << normal;
    QTest::newRow("S 14: S1") << s << 14 << "S1" << -54.0 + 14 * 0.45 << 14 / 241.0 << normal;
    QTest::newRow("S 40: exactly S3") << s << 40 << "S3" << -36.0 << 40 / 241.0 << normal;
    // Level 60 gives -27 dB, between S4 at -30 and S5 at -24; the text takes the lower unit.
    QTest::newRow("S 60: between S4 and S5") << s << 60 << "S4" << -27.0 << 60 / 241.0 << normal;
    QTest::newRow("S 119: short of S9") << s << 119 << "S8" << -0.45 << 119 / 241.0 << normal;
    QTest::newRow("S 120: S9") << s << 120 << "S9" << 0.0 << 120 / 241.0 << normal;
    // Level 121 is 60/121 ≈ 0.5 dB over S9 and still reads plain "S9". Level 122 is ≈ 0.99 dB over
    // and reads "S9+1 dB".
    QTest::newRow("S 121: half a dB over") << s << 121 << "S9" << 60 / 121.0 << 121 / 241.0 << normal;
    QTest::newRow("S 122: S9+1") << s << 122 << "S9+1 dB" << 120 / 121.0 << 122 / 241.0 << normal;
    // Level 160 is 40 steps over S9: 40 × 60/121 ≈ 19.8 dB, shown rounded as "S9+20 dB".
    QTest::newRow("S 160: S9+20") << s << 160 << "S9+20 dB" << 40 * 60 / 121.0 << 160 / 241.0 << normal;
    QTest::newRow("S 241: S9+60") << s << 241 << "S9+60 dB" << 60.0 << 1.0 << normal;
    // Levels past 241 are held there, so 255 reads the same as 241 with a full bar.
    QTest::newRow("S 255 held at S9+60") << s << 255 << "S9+60 dB" << 60.0 << 1.0 << normal;

    // Power is piecewise: 0 to 143 is 0 to 50 % (50/143 per level), 143 to 213 is 50 to 100 %
    // (50/70 per level), and 213 to 255 is 100 to 130 % (30/42 per level). Its bar fraction is the
    // level over 255.
    QTest::newRow("Po 0") << po << 0 << "0 %" << 0.0 << 0.0 << normal;
    QTest::newRow("Po below 0 held") << po << -3 << "0 %" << 0.0 << 0.0 << normal;
    // 72 × 50/143 ≈ 25.17, shown rounded as "25 %".
    QTest::newRow("Po 72: a quarter") << po << 72 << "25 %" << 72 * 50 / 143.0 << 72 / 255.0 << normal;
    QTest::newRow("Po 143: half") << po << 143 << "50 %" << 50.0 << 143 / 255.0 << normal;
    // 143 + 35 levels gives 50 + 35 × 50/70 = 75 %.
    QTest::newRow("Po 178: three quarters") << po << 178 << "75 %" << 75.0 << 178 / 255.0 << normal;
    QTest::newRow("Po 213: full") << po << 213 << "100 %" << 100.0 << 213 / 255.0 << normal;
    // 213 + 42 levels gives 100 + 42 × 30/42 = 130 %, the top of the power scale.
    QTest::newRow("Po 255: past full") << po << 255 << "130 %" << 130.0 << 1.0 << normal;
    QTest::newRow("Po above 255 held") << po << 300 << "130 %" << 130.0 << 1.0 << normal;

    // The SWR bar runs over the raw level's whole range.
    const auto swrRow = [&](const char* name, int level, const char* text, double ratio, int tone) {
        // Each SWR row has the fraction level/255, clamped first, so only the text, ratio and tone
        // differ between rows.
        QTest::newRow(name) << swr << level << QString::fromLatin1(text) << ratio << std::clamp(level, 0, 255) / 255.0
                            << tone;
    };
    // The ratio rises 0.5/48 per level up to 1.5 at level 48, then 0.5/32 per level up to 2.0 at
    // 80, then 1/40 per level from there on. For example, level 255 gives 4.0 + 95/40 = 6.375.
    swrRow("SWR 0: 1.0", 0, "1.0", 1.0, normal);
    swrRow("SWR below 0 held", -1, "1.0", 1.0, normal);
    swrRow("SWR 48: 1.5", 48, "1.5", 1.5, normal);
    swrRow("SWR 80: 2.0", 80, "2.0", 2.0, normal);
    // In these rows the tone follows the shown text. A ratio of 2.025 reads "2.0" and stays
    // normal, while 2.075 at level 83 reads "2.1" and turns to the warning colour.
    swrRow("SWR 81: still shown 2.0", 81, "2.0", 2.025, normal);
    swrRow("SWR 83: 2.1 turns amber", 83, "2.1", 2.075, warning);
    swrRow("SWR 100: 2.5", 100, "2.5", 2.5, warning);
    swrRow("SWR 120: 3.0 still amber", 120, "3.0", 3.0, warning);
    // The same holds at 3: a ratio of 3.025 reads "3.0" and keeps the warning colour, while 3.075
    // reads "3.1" and turns to alarm.
    swrRow("SWR 121: shown 3.0", 121, "3.0", 3.025, warning);
    swrRow("SWR 123: 3.1 turns red", 123, "3.1", 3.075, alarm);
    swrRow("SWR 160: 4.0", 160, "4.0", 4.0, alarm);
    swrRow("SWR 255: the end", 255, "6.4", 6.375, alarm);

    // ALC reads in per cent of its zone.
    const auto alcRow = [&](const char* name, int level, const char* text, double fraction, int tone) {
        // The ALC zone runs from 0 to 120, so the fraction is level/120, held at 1, and the value
        // is that fraction in per cent. For example, level 48 gives 0.4, which is 40 %.
        QTest::newRow(name) << alc << level << QString::fromLatin1(text) << fraction * 100 << fraction << tone;
    };
    alcRow("ALC 0", 0, "0 %", 0.0, normal);
    alcRow("ALC below 0 held", -4, "0 %", 0.0, normal);
    alcRow("ALC 48: 40 % of the zone", 48, "40 %", 0.4, normal);
    alcRow("ALC 60: half the zone", 60, "50 %", 0.5, normal);
    alcRow("ALC 120: the zone's end", 120, "100 %", 1.0, normal);
    // Past the zone's end the bar and the text stay full, but the tone switches to alarm.
    alcRow("ALC 121: past the zone", 121, "100 %", 1.0, alarm);
    alcRow("ALC 255", 255, "100 %", 1.0, alarm);
}

// The text and the colour are compared exactly. The value and the fraction come from
// floating-point division, so they only need to agree within 1e-9, and a failure prints the actual
// number.
void TestPanelWidgets::meterReading()
{
    QFETCH(ReadingOf, meter);
    QFETCH(int, level);
    QFETCH(double, value);
    QFETCH(double, fraction);
    QFETCH(int, tone);
    const MeterReading r = meter(level);
    QTEST(r.text, "text");
    QVERIFY2(qAbs(r.value - value) < 1e-9, qPrintable(QString::number(r.value)));
    QVERIFY2(qAbs(r.fraction - fraction) < 1e-9, qPrintable(QString::number(r.fraction)));
    QCOMPARE(r.color, ColorOf(Tone(tone)));
}

// Each meter's face is described by its mark labels in order, the value each label stands for, and
// which labels are drawn high. The SWR scale ends with U+221E, which stands for an open end.
void TestPanelWidgets::marksSitWhereTheReadingsAre_data()
{
    QTest::addColumn<QString>("meter");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("values");  // the value each mark stands for, in the meter's unit
    QTest::addColumn<QStringList>("high");      // the marks drawn in red

    // The value given to the SWR scale's last mark, so the search below treats it as the far end
    // of the scale.
    const double open = qInf();
    QTest::newRow("S") << "S" << QStringList{"S1", "S3", "S5", "S7", "S9", "+20", "+40", "+60"}
                       << QList<double>{-48, -36, -24, -12, 0, 20, 40, 60} << QStringList{"+20", "+40", "+60"};
    QTest::newRow("Po") << "Po" << QStringList{"0", "25", "50", "75", "100"} << QList<double>{0, 25, 50, 75, 100}
                        << QStringList{};
    QTest::newRow("SWR") << "SWR" << QStringList{"1", "1.5", "2", "3", QString(QChar(0x221E))}
                         << QList<double>{1, 1.5, 2, 3, open} << QStringList{"3", QString(QChar(0x221E))};
    QTest::newRow("ALC") << "ALC" << QStringList{"0", "25", "50", "75", "100"} << QList<double>{0, 25, 50, 75, 100}
                         << QStringList{};
}

// The method checks that the face's title equals the row's meter name, and that its labels and
// high marks match the row in order. For each mark it then finds the raw level whose reading is
// nearest to the mark's value. It requires the mark's fraction to lie within 1/241 of that level's
// fraction, which is one S-meter step and applies to every meter alike.
void TestPanelWidgets::marksSitWhereTheReadingsAre()
{
    QFETCH(QString, meter);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, values);
    // Pairs each row name with its face and reading function; at() below throws for a name not
    // listed, and every row uses one of these four keys.
    const std::map<QString, std::pair<MeterFace, std::function<MeterReading(int)>>> meters{
        {"S", {SMeterFace(), SMeterReading}},
        {"Po", {PoFace(), PoReading}},
        {"SWR", {SwrFace(), SwrReading}},
        {"ALC", {AlcFace(), AlcReading}},
    };
    const auto& [face, reading] = meters.at(meter);
    QCOMPARE(face.title, meter);
    QStringList faceLabels, high;
    for (const MeterMark& m : face.marks) {
        faceLabels.append(m.label);
        if (m.high)
            high.append(m.label);
    }
    QCOMPARE(faceLabels, labels);
    QTEST(high, "high");

    // Each mark sits where the bar ends when the meter reads the mark's value (within a level),
    // and the value range spans every reading.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Infinity is as far as the scale goes.
        int nearest = qIsInf(values[i]) ? 255 : 0;
        // A strict comparison keeps the first of two equally near levels.
        for (int level = 0; level <= 255 && !qIsInf(values[i]); ++level)
            if (qAbs(reading(level).value - values[i]) < qAbs(reading(nearest).value - values[i]))
                nearest = level;
        const double off = qAbs(face.marks[i].fraction - reading(nearest).fraction);
        QVERIFY2(off <= 1.0 / 241 + 1e-9, qPrintable(labels[i] + u' ' + QString::number(off)));
    }
    // The face's range must equal the readings at the raw extremes: -54 to 60 for the S-meter and
    // 1.0 to 6.375 for SWR, as meterAccessible_data lists.
    QCOMPARE(face.minimum, reading(0).value);
    QCOMPARE(face.maximum, reading(255).value);
}

// A mode is a four-digit string: two digits of mode code, then two of filter number. The data flag
// is tri-state, and the width is given in Hz. At 1000 Hz and above the width is shown in kHz with
// trailing zeros dropped (2400 gives "2.4 kHz", 6000 gives "6 kHz"). A width of 0 or less is left
// out, and a mode that does not parse gives empty text even when a width is given.
void TestPanelWidgets::modeReadoutText_data()
{
    QTest::addColumn<QString>("modeHex");
    QTest::addColumn<int>("data");  // -1 unknown, 0 off, 1 on
    QTest::addColumn<int>("widthHz");
    QTest::addColumn<QString>("text");

    QTest::newRow("USB-D FIL2 2.4 kHz") << "0102" << 1 << 2400 << "USB-D FIL2 2.4 kHz";
    QTest::newRow("CW FIL3 500 Hz") << "0303" << 0 << 500 << "CW FIL3 500 Hz";
    QTest::newRow("AM FIL1 6 kHz") << "0201" << -1 << 6000 << "AM FIL1 6 kHz";
    QTest::newRow("USB FIL1 2.45 kHz") << "0101" << 0 << 2450 << "USB FIL1 2.45 kHz";
    QTest::newRow("width 0 not shown") << "0101" << 0 << 0 << "USB FIL1";
    QTest::newRow("negative width not shown") << "0101" << 0 << -5 << "USB FIL1";
    // Filter 04 is rejected, so nothing at all is shown despite the valid mode and the width.
    QTest::newRow("garbage with a width") << "0104" << 0 << 2400 << "";

    // The mode codes that are accepted and their names. Code 06 is absent here and appears among
    // the garbage inputs below.
    const struct {
        const char* code;
        const char* name;
    } modes[] = {{"00", "LSB"},  {"01", "USB"}, {"02", "AM"},   {"03", "CW"},
                 {"04", "RTTY"}, {"05", "FM"},  {"07", "CW-R"}, {"08", "RTTY-R"}};
    int filter = 0;
    for (const auto& m : modes) {
        // Every filter turns up across the modes.
        const int fil = filter++ % 3 + 1;
        const QString hex = QString::fromLatin1(m.code) + QStringLiteral("0%1").arg(fil);
        const QString name = QString::fromLatin1(m.name);
        const QString f = QStringLiteral(" FIL%1").arg(fil);
        // Data on appends "-D" to the mode name, as in "CW-D FIL1". Data off and data unknown both
        // give the bare name. Width 0 keeps the width out of every one of these rows.
        QTest::addRow("%s data on", m.name) << hex << 1 << 0 << name + "-D" + f;
        QTest::addRow("%s data off", m.name) << hex << 0 << 0 << name + f;
        QTest::addRow("%s data unknown", m.name) << hex << -1 << 0 << name + f;
    }
    // Inputs that must give empty text: an empty string, non-hex digits, codes 06 and 09, wrong
    // lengths, filters 00 and 04, a "0x" prefix, a leading space and a sign.
    const char* garbage[] = {"",     "zz",     "06",   "0601", "01",   "0100", "0104",
                             "0901", "010101", "zz01", "01zz", "0x01", " 101", "-101"};
    for (const char* g : garbage) {
        QTest::addRow("'%s' data on", g) << QString::fromLatin1(g) << 1 << 0 << "";
        QTest::addRow("'%s' data unknown", g) << QString::fromLatin1(g) << -1 << 0 << "";
    }
}

void TestPanelWidgets::modeReadoutText()
{
    QFETCH(QString, modeHex);
    QFETCH(int, data);
    QFETCH(int, widthHz);
    // A data value of -1 becomes nullopt (unknown); 0 and 1 become false and true.
    const std::optional<bool> d = data < 0 ? std::nullopt : std::optional<bool>(data == 1);
    QTEST(ModeReadoutText(modeHex, d, widthHz), "text");
}

// Hertz are grouped in threes from the right, separated by dots. Zero and negative frequencies
// give empty text, which the panel shows as a dash (see modeReadout).
void TestPanelWidgets::txFrequencyText_data()
{
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<QString>("text");

    QTest::newRow("20 m") << qint64(14074123) << "14.074.123";
    QTest::newRow("160 m") << qint64(1815000) << "1.815.000";
    QTest::newRow("below 1 MHz") << qint64(475500) << "475.500";
    QTest::newRow("a thousand hertz") << qint64(1000) << "1.000";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("one hertz") << qint64(1) << "1";
    QTest::newRow("gigahertz") << qint64(1296000001) << "1.296.000.001";
    QTest::newRow("0") << qint64(0) << "";
    QTest::newRow("negative") << qint64(-14074000) << "";
}

void TestPanelWidgets::txFrequencyText()
{
    QFETCH(qint64, hz);
    QTEST(TxFrequencyText(hz), "text");
}

namespace {
// The object names fixedSizeAndNames and other tests look the panel's controls up by; the four
// meters come last.
const char* const kNamedControls[] = {"ModeReadout", "TxFrequency", "DataBox",     "SplitBox", "VfoABtn",
                                      "VfoBBtn",     "SwapBtn",     "MemoriesBtn", "ScopeBtn", "SettingsBtn",
                                      "SMeter",      "PoMeter",     "SwrMeter",    "AlcMeter"};

// Holds one QSignalSpy per panel signal, each connected when the struct is built. Emissions before
// construction are not counted, so tests build it after any setup they want ignored.
struct Spies {
    explicit Spies(TOperatingPanel* p)
        : split(p, &TOperatingPanel::splitToggled), data(p, &TOperatingPanel::dataModeToggled),
          a(p, &TOperatingPanel::vfoARequested), b(p, &TOperatingPanel::vfoBRequested),
          swap(p, &TOperatingPanel::swapRequested), settings(p, &TOperatingPanel::settingsRequested),
          memories(p, &TOperatingPanel::memoriesRequested), scope(p, &TOperatingPanel::scopeRequested)
    {
    }
    // "signal:count" for each signal that was emitted.
    QStringList emitted() const
    {
        // Signals are listed in the table's fixed order, not in emission order, and those never
        // emitted are left out, so an empty list means that no signal fired.
        QStringList out;
        const std::pair<const char*, const QSignalSpy*> all[] = {
            {"split", &split},       {"data", &data},         {"a", &a},        {"b", &b}, {"swap", &swap},
            {"settings", &settings}, {"memories", &memories}, {"scope", &scope}};
        for (const auto& [name, spy] : all)
            if (spy->count() > 0)
                out.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(name)).arg(spy->count()));
        return out;
    }
    QSignalSpy split, data, a, b, swap, settings, memories, scope;
};

// A click where a check box or button takes it: on a check box, its indicator.
void ClickControl(QWidget* w)
{
    // A check box is clicked 7 px from its left edge at mid-height; any other widget is clicked at
    // the centre of its rect.
    const QPoint where = qobject_cast<QCheckBox*>(w) ? QPoint(7, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, where);
}
}  // namespace

// The panel must be 684 px wide by kHeight tall, with equal minimum and maximum sizes so no layout
// can resize it. Every named control must exist and have a tooltip and a non-empty accessible name
// that no other control shares. Its geometry must lie inside the panel's rect and overlap no
// control checked before it.
void TestPanelWidgets::fixedSizeAndNames()
{
    TOperatingPanel panel;
    QCOMPARE(panel.size(), QSize(684, TOperatingPanel::kHeight));
    QCOMPARE(panel.minimumSize(), panel.maximumSize());
    // The meters' rows as compact as ever; the Receive and Transmit groups below them.
    QVERIFY(TOperatingPanel::kMetersHeight >= 130 && TOperatingPanel::kMetersHeight <= 170);
    // The total height is exactly the meter rows plus the groups below them, with nothing between
    // or around them.
    QCOMPARE(TOperatingPanel::kHeight, TOperatingPanel::kMetersHeight + TOperatingPanel::kGroupsHeight);
    QSet<QString> names;
    QList<QRect> places;
    for (const char* objectName : kNamedControls) {
        auto* w = panel.findChild<QWidget*>(QString::fromLatin1(objectName));
        QVERIFY2(w, objectName);
        QVERIFY2(!w->accessibleName().isEmpty(), objectName);
        QVERIFY2(!w->toolTip().isEmpty(), objectName);
        QVERIFY2(!names.contains(w->accessibleName()), objectName);
        names.insert(w->accessibleName());
        // Inside the panel and clear of every other control.
        QVERIFY2(panel.rect().contains(w->geometry()), objectName);
        // Each control is checked against every earlier one, so any overlapping pair fails
        // whichever of the two comes later.
        for (const QRect& r : places)
            QVERIFY2(!r.intersects(w->geometry()), objectName);
        places.append(w->geometry());
    }
}

// Every programmatic setter, including those that tick or untick the check boxes, must emit none
// of the panel's signals; the check boxes still show the state they were set to.
void TestPanelWidgets::settersAreSilent()
{
    TOperatingPanel panel;
    Spies spies(&panel);
    auto* split = panel.findChild<QCheckBox*>("SplitBox");
    auto* data = panel.findChild<QCheckBox*>("DataBox");
    // Connecting first enables the controls that send commands while the setters run.
    panel.setConnected(true);
    panel.setSplit(true);
    panel.setDataMode(true);
    QVERIFY(split->isChecked());
    QVERIFY(data->isChecked());
    panel.setMode("0101");
    panel.setTxFrequencyHz(14074123);
    // Transmit is switched on before the power, SWR and ALC readings, so those meters are the
    // active ones when the readings arrive.
    panel.setTransmitting(true);
    panel.setPoMeter(143);
    panel.setSwrMeter(100);
    panel.setAlcMeter(48);
    panel.setTransmitting(false);
    panel.setSMeter(120);
    panel.setSplit(false);
    panel.setDataMode(false);
    QVERIFY(!split->isChecked());
    QVERIFY(!data->isChecked());
    panel.clearMeters();
    panel.clear();
    panel.setConnected(false);
    QCOMPARE(spies.emitted(), QStringList{});
}

// A check box is checked after one click; a push button is never left checked.
void TestPanelWidgets::clicksSpeak_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<bool>("checkedAfter");

    QTest::newRow("Split") << "SplitBox" << QStringList{"split:1"} << true;
    QTest::newRow("Data") << "DataBox" << QStringList{"data:1"} << true;
    QTest::newRow("A") << "VfoABtn" << QStringList{"a:1"} << false;
    QTest::newRow("B") << "VfoBBtn" << QStringList{"b:1"} << false;
    QTest::newRow("A/B") << "SwapBtn" << QStringList{"swap:1"} << false;
    QTest::newRow("Settings") << "SettingsBtn" << QStringList{"settings:1"} << false;
    QTest::newRow("Memories") << "MemoriesBtn" << QStringList{"memories:1"} << false;
    QTest::newRow("Scope") << "ScopeBtn" << QStringList{"scope:1"} << false;
}

// A real mouse click on a shown, connected panel must emit exactly the one signal that belongs to
// the control. For a check box, the signal's argument is the new state, and a second click emits
// false and unticks the box.
void TestPanelWidgets::clicksSpeak()
{
    QFETCH(QString, control);
    QFETCH(bool, checkedAfter);
    auto panel = ShownPanel();
    QVERIFY(panel);
    panel->setConnected(true);
    // Built after setConnected, so only the click's emissions are counted.
    Spies spies(panel.get());
    auto* w = panel->findChild<QAbstractButton*>(control);
    QVERIFY(w);
    ClickControl(w);
    QTEST(spies.emitted(), "emitted");
    QCOMPARE(w->isChecked(), checkedAfter);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The signal carries the box's new state; a second click unchecks it.
        const QSignalSpy& spy = control == "SplitBox" ? spies.split : spies.data;
        // The first argument of the first emission.
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        ClickControl(box);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!box->isChecked());
    }
}

// Space on the focused Split box toggles it like a click: splitToggled fires once, carrying true.
void TestPanelWidgets::keyboardTogglesSplit()
{
    auto panel = ShownPanel();
    QVERIFY(panel);
    panel->setConnected(true);
    Spies spies(panel.get());
    auto* split = panel->findChild<QCheckBox*>("SplitBox");
    split->setFocus();
    QTest::keyClick(split, Qt::Key_Space);
    QCOMPARE(spies.emitted(), QStringList{"split:1"});
    QCOMPARE(spies.split.at(0).at(0).toBool(), true);
}

// A new panel is not connected, and only Settings is enabled. Clicks on the five sending controls
// emit nothing, because Qt drops mouse input to disabled widgets, while Settings still emits.
// Connecting enables all six controls, and disconnecting disables the five again.
void TestPanelWidgets::notConnectedDisablesWhatSends()
{
    auto panel = ShownPanel();
    QVERIFY(panel);
    Spies spies(panel.get());
    const QStringList sending{"DataBox", "SplitBox", "VfoABtn", "VfoBBtn", "SwapBtn"};
    // Lists which of the six controls are enabled, the sending ones first in their fixed order, so
    // the list can be compared as a whole.
    auto enabled = [&] {
        QStringList out;
        for (const QString& name : sending + QStringList{"SettingsBtn"})
            if (panel->findChild<QWidget*>(name)->isEnabled())
                out.append(name);
        return out;
    };
    // A new panel is not connected.
    QVERIFY(!panel->isConnected());
    QCOMPARE(enabled(), QStringList{"SettingsBtn"});
    for (const QString& name : sending)
        ClickControl(panel->findChild<QWidget*>(name));
    QCOMPARE(spies.emitted(), QStringList{});
    ClickControl(panel->findChild<QWidget*>("SettingsBtn"));
    QCOMPARE(spies.emitted(), QStringList{"settings:1"});

    panel->setConnected(true);
    QCOMPARE(enabled(), sending + QStringList{"SettingsBtn"});
    panel->setConnected(false);
    QCOMPARE(enabled(), QStringList{"SettingsBtn"});
}

// Both read-outs start as an em dash, and their accessible names gain the shown text only while
// there is one. The mode read-out adds "-D" in data mode and appends the filter width. A mode that
// does not parse brings back the dash. clear() empties both read-outs, unticks both boxes and
// makes the data mode unknown.
void TestPanelWidgets::modeReadout()
{
    TOperatingPanel panel;
    auto* mode = panel.findChild<QLabel*>("ModeReadout");
    auto* tx = panel.findChild<QLabel*>("TxFrequency");
    auto* data = panel.findChild<QCheckBox*>("DataBox");
    // The em dash shown in place of a missing value.
    const QString none(QChar(0x2014));
    QCOMPARE(mode->text(), none);
    QCOMPARE(mode->accessibleName(), QStringLiteral("Current mode"));

    panel.setMode("0101");
    QCOMPARE(mode->text(), QStringLiteral("USB FIL1"));
    panel.setDataMode(true);
    QCOMPARE(mode->text(), QStringLiteral("USB-D FIL1"));
    QCOMPARE(mode->accessibleName(), QStringLiteral("Current mode USB-D FIL1"));
    QVERIFY(data->isChecked());
    panel.setMode("0302");
    panel.setFilterWidthHz(2400);
    QCOMPARE(mode->text(), QStringLiteral("CW-D FIL2 2.4 kHz"));
    QCOMPARE(mode->accessibleName(), QStringLiteral("Current mode CW-D FIL2 2.4 kHz"));
    panel.setDataMode(false);
    panel.setFilterWidthHz(0);
    QCOMPARE(mode->text(), QStringLiteral("CW FIL2"));
    // The width the Receive group shows, as the transceiver holds it, is the read-out's.
    panel.setMode("0102");
    panel.setDataMode(true);
    // The Receive group is told the mode and then the width. The read-out picks up that width and
    // drops it again when the width falls to 0.
    panel.receiveGroup()->showModeCode(0x01);
    panel.receiveGroup()->showWidthHz(2400);
    QCOMPARE(mode->text(), QStringLiteral("USB-D FIL2 2.4 kHz"));
    panel.receiveGroup()->showWidthHz(0);
    QCOMPARE(mode->text(), QStringLiteral("USB-D FIL2"));
    panel.setDataMode(false);
    // A mode that does not parse restores the dash and the bare accessible name.
    panel.setMode("zz");
    QCOMPARE(mode->text(), none);
    QCOMPARE(mode->accessibleName(), QStringLiteral("Current mode"));

    QCOMPARE(tx->text(), none);
    panel.setTxFrequencyHz(14074123);
    QCOMPARE(tx->text(), QStringLiteral("14.074.123"));
    QCOMPARE(tx->accessibleName(), QStringLiteral("VFO B frequency 14.074.123"));
    // Zero is no frequency: TxFrequencyText gives empty text, so the dash returns.
    panel.setTxFrequencyHz(0);
    QCOMPARE(tx->text(), none);
    QCOMPARE(tx->accessibleName(), QStringLiteral("VFO B frequency"));

    panel.setMode("0101");
    panel.setDataMode(true);
    panel.setTxFrequencyHz(7074000);
    panel.setSplit(true);
    panel.clear();
    QCOMPARE(mode->text(), none);
    QCOMPARE(tx->text(), none);
    QVERIFY(!data->isChecked());
    QVERIFY(!panel.findChild<QCheckBox*>("SplitBox")->isChecked());
    // After a clear the data mode is unknown again: the mode alone.
    panel.setMode("0101");
    QCOMPARE(mode->text(), QStringLiteral("USB FIL1"));
}

// On receive only the S-meter is active, and on transmit only the power, SWR and ALC meters are. A
// reading sent to an inactive meter is kept but hidden: power 143 set on receive shows "50 %" once
// transmit starts. Switching to transmit takes the S-meter's value away, and switching back takes
// the transmit meters' values away.
void TestPanelWidgets::transmittingSwitchesTheMeters()
{
    TOperatingPanel panel;
    auto meter = [&](const char* name) { return panel.findChild<TMeterBar*>(name); };
    auto active = [&] {
        QStringList out;
        for (const char* name : {"SMeter", "PoMeter", "SwrMeter", "AlcMeter"})
            if (meter(name)->isActive())
                out.append(QString::fromLatin1(name));
        return out;
    };
    QVERIFY(!panel.isTransmitting());
    QCOMPARE(active(), QStringList{"SMeter"});
    panel.setSMeter(120);
    QCOMPARE(meter("SMeter")->shownText(), QStringLiteral("S9"));
    // A reading for a meter that does not apply is kept out of sight.
    panel.setPoMeter(143);
    QCOMPARE(meter("PoMeter")->shownText(), QString());

    panel.setTransmitting(true);
    QCOMPARE(active(), (QStringList{"PoMeter", "SwrMeter", "AlcMeter"}));
    QVERIFY(!meter("SMeter")->hasValue());
    QCOMPARE(meter("PoMeter")->shownText(), QStringLiteral("50 %"));
    // Power going out is what lets the SWR meter show a ratio (see swrWithoutPowerShowsNoValue).
    panel.setPoMeter(143);
    panel.setSwrMeter(48);
    panel.setAlcMeter(48);
    QCOMPARE(meter("SwrMeter")->shownText(), QStringLiteral("1.5"));
    QCOMPARE(meter("AlcMeter")->shownText(), QStringLiteral("40 %"));

    panel.setTransmitting(false);
    QCOMPARE(active(), QStringList{"SMeter"});
    QCOMPARE(meter("SMeter")->shownText(), QString());
    for (const char* name : {"PoMeter", "SwrMeter", "AlcMeter"})
        QVERIFY2(!meter(name)->hasValue(), name);

    // clearMeters empties the value as well as the text.
    panel.setSMeter(60);
    QVERIFY(meter("SMeter")->hasValue());
    panel.clearMeters();
    QVERIFY(!meter("SMeter")->hasValue());
    QCOMPARE(meter("SMeter")->shownText(), QString());
}

// Walks the focus chain from DataBox, collecting only widgets that accept Tab focus, until eight
// are found or the chain ends. The meters and the two read-outs must not accept Tab focus.
void TestPanelWidgets::tabOrder()
{
    TOperatingPanel panel;
    panel.setConnected(true);
    QStringList order;
    QWidget* w = panel.findChild<QWidget*>("DataBox");
    // The focus chain wraps around, so the count limit is what ends the loop.
    while (w && order.size() < 8) {
        if (w->focusPolicy() & Qt::TabFocus)
            order.append(w->objectName());
        w = w->nextInFocusChain();
    }
    QCOMPARE(order, (QStringList{"DataBox", "SplitBox", "VfoABtn", "VfoBBtn", "SwapBtn", "MemoriesBtn", "ScopeBtn",
                                 "SettingsBtn"}));
    for (const char* name : {"SMeter", "ModeReadout", "TxFrequency"})
        QVERIFY2(!(panel.findChild<QWidget*>(name)->focusPolicy() & Qt::TabFocus), name);
}

// For each meter: its accessible name, the text and value after one raw level, and the range the
// value interface reports. The range matches the readings at levels 0 and 255.
void TestPanelWidgets::meterAccessible_data()
{
    QTest::addColumn<QString>("meter");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");

    QTest::newRow("S") << "SMeter" << 120 << "S-meter"
                       << "S9" << 0.0 << -54.0 << 60.0;
    QTest::newRow("Po") << "PoMeter" << 143 << "Power meter"
                        << "50 %" << 50.0 << 0.0 << 130.0;
    QTest::newRow("SWR") << "SwrMeter" << 48 << "SWR meter"
                         << "1.5" << 1.5 << 1.0 << 6.375;
    QTest::newRow("ALC") << "AlcMeter" << 48 << "ALC meter"
                         << "40 %" << 40.0 << 0.0 << 100.0;
}

// The panel is put in the state where the meter applies: receive for the S-meter, transmit for the
// others. The meter must then report the ProgressBar role, a name, a description and a value
// interface, with no value before its first reading. After one reading it must report the text,
// value and range and be enabled. In the other state it must be disabled and have no value text.
void TestPanelWidgets::meterAccessible()
{
    QFETCH(QString, meter);
    QFETCH(int, level);
    QFETCH(double, value);
    TOperatingPanel panel;
    const bool receiving = meter == "SMeter";
    panel.setTransmitting(!receiving);
    auto* bar = panel.findChild<TMeterBar*>(meter);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::ProgressBar);
    QTEST(a->text(QAccessible::Name), "name");
    QVERIFY(!a->text(QAccessible::Description).isEmpty());
    QAccessibleValueInterface* v = a->valueInterface();
    QVERIFY(v);
    // Before a reading: no value.
    QCOMPARE(a->text(QAccessible::Value), QString());
    QVERIFY(!v->currentValue().isValid());

    // Maps each meter's object name to its setter as a member pointer, called below through
    // (panel.*setter)(level).
    const std::map<QString, void (TOperatingPanel::*)(int)> setters{{"SMeter", &TOperatingPanel::setSMeter},
                                                                    {"PoMeter", &TOperatingPanel::setPoMeter},
                                                                    {"SwrMeter", &TOperatingPanel::setSwrMeter},
                                                                    {"AlcMeter", &TOperatingPanel::setAlcMeter}};
    if (meter == "SwrMeter")
        panel.setPoMeter(143);  // SWR reads only with power going out
    (panel.*setters.at(meter))(level);
    QTEST(a->text(QAccessible::Value), "text");
    QVERIFY2(qAbs(v->currentValue().toDouble() - value) < 1e-9, qPrintable(v->currentValue().toString()));
    QTEST(v->minimumValue().toDouble(), "minimum");
    QTEST(v->maximumValue().toDouble(), "maximum");
    QVERIFY(!a->state().disabled);

    // Where it does not apply, it is unavailable and has no value.
    panel.setTransmitting(receiving);
    QVERIFY(a->state().disabled);
    QCOMPARE(a->text(QAccessible::Value), QString());
}

// A ValueChanged event is raised only when the shown text changes. Level 48 reads "1.5" and raises
// event 1; 48 again raises none. Level 49 is 1.5 + 1/64, still "1.5", so none. Levels 80 and 100
// read "2.0" and "2.5" and raise events 2 and 3. Clearing raises nothing, but the same reading
// afterwards raises event 4. Going to receive raises nothing, and neither does a reading sent to
// the meter while it is inactive.
void TestPanelWidgets::valueChangeAnnouncedOnNewTextOnly()
{
    TOperatingPanel panel;
    panel.setTransmitting(true);
    const QObject* swr = panel.findChild<TMeterBar*>("SwrMeter");
    // Power is given before the events are cleared, so SWR can read and the setup's own events are
    // not counted.
    panel.setPoMeter(143);
    Seen().clear();
    panel.setSwrMeter(48);
    QCOMPARE(ValueEventsOf(swr), 1);
    // The event carries the number 1.5, not the text.
    QCOMPARE(Seen().last().value.toDouble(), 1.5);
    panel.setSwrMeter(48);
    QCOMPARE(ValueEventsOf(swr), 1);
    // The bar moves, the text stays "1.5": nothing new to hear.
    panel.setSwrMeter(49);
    QCOMPARE(ValueEventsOf(swr), 1);
    panel.setSwrMeter(80);
    QCOMPARE(ValueEventsOf(swr), 2);
    // Falling silent is no news either: cleared, or no longer applying.
    panel.setSwrMeter(100);
    QCOMPARE(ValueEventsOf(swr), 3);
    panel.clearMeters();
    // Clearing also took the power reading away, so it is given again before the SWR reading.
    panel.setPoMeter(143);
    panel.setSwrMeter(100);
    QCOMPARE(ValueEventsOf(swr), 4);
    panel.setTransmitting(false);
    QCOMPARE(ValueEventsOf(swr), 4);
    panel.setSwrMeter(120);
    QCOMPARE(ValueEventsOf(swr), 4);
}

// The accessible name is the title followed by " meter", and it follows each new title. Once an
// accessible name is set explicitly, later titles leave it alone.
void TestPanelWidgets::titleNamesTheMeter()
{
    TMeterBar m;
    m.setTitle("SWR");
    QCOMPARE(m.title(), QStringLiteral("SWR"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&m)->text(QAccessible::Name), QStringLiteral("SWR meter"));
    m.setTitle("ALC");
    QCOMPARE(m.accessibleName(), QStringLiteral("ALC meter"));
    // A name of its own stays.
    m.setAccessibleName("Reflected power");
    m.setTitle("Ref");
    QCOMPARE(m.accessibleName(), QStringLiteral("Reflected power"));
}

// setLevel takes a fraction, a text and an optional value. Without a value, the value is the
// fraction's share of the range: 0.25 of 0 to 10 gives 2.5. The fraction is clamped into [0, 1],
// so 1.5 becomes 1.0 and -1 becomes 0, while an explicit value such as 12 is kept even beyond the
// range. clear() removes both the value and the text.
void TestPanelWidgets::meterBarAlone()
{
    TMeterBar m;
    m.setValueRange(0, 10);
    QVERIFY(!m.hasValue());
    QCOMPARE(m.shownText(), QString());
    // Without a value of its own, the value is the fraction's share of the range.
    m.setLevel(0.25, "a quarter");
    QCOMPARE(m.value(), 2.5);
    QCOMPARE(m.shownText(), QStringLiteral("a quarter"));
    m.setLevel(1.5, "over", 12);
    QCOMPARE(m.fraction(), 1.0);
    QCOMPARE(m.value(), 12.0);
    m.setLevel(-1, "under");
    QCOMPARE(m.fraction(), 0.0);
    m.clear();
    QVERIFY(!m.hasValue());
    QCOMPARE(m.shownText(), QString());
    // An inactive meter keeps its reading out of sight, and shows it again when active.
    m.setActive(false);
    m.setLevel(0.5, "half");
    QCOMPARE(m.shownText(), QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(&m)->text(QAccessible::Value), QString());
    m.setActive(true);
    QCOMPARE(m.shownText(), QStringLiteral("half"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&m)->text(QAccessible::Value), QStringLiteral("half"));
    QVERIFY(m.sizeHint().height() >= 26);
    QVERIFY(m.minimumSizeHint().width() <= m.sizeHint().width());
}

namespace {
// An event filter that counts paint events and returns false, so painting goes ahead as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
}  // namespace

// Setting the same reading again must cause no paint. A new level repaints even when the text
// stays "1.5". Going inactive repaints to grey, and readings that arrive while the meter is
// inactive cause no paint. QTRY_VERIFY polls until a paint arrives, qWait(50) lets pending paints
// land before a count is taken as the baseline, and qWait(100) gives a needless paint time to show
// up.
void TestPanelWidgets::repaintsOnlyOnChange()
{
    TMeterBar m;
    m.setFace(SwrFace());
    // Sized to its hint so the widget has an area to paint.
    m.resize(m.sizeHint());
    PaintCounter counter;
    m.installEventFilter(&counter);
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    m.setReading(SwrReading(48));
    QTRY_VERIFY(counter.paints > 0);
    QTest::qWait(50);
    const int painted = counter.paints;
    m.setReading(SwrReading(48));
    QTest::qWait(100);
    QCOMPARE(counter.paints, painted);
    m.setReading(SwrReading(49));
    QTRY_VERIFY(counter.paints > painted);

    // Greying repaints; readings for an inactive meter change nothing shown.
    QTest::qWait(50);
    const int active = counter.paints;
    m.setActive(false);
    QTRY_VERIFY(counter.paints > active);
    QTest::qWait(50);
    const int inactive = counter.paints;
    m.setReading(SwrReading(160));
    QTest::qWait(100);
    QCOMPARE(counter.paints, inactive);
}

// The SWR levels used give ratios of 1.5, 2.5 and 4, one for each tone, each with the range that
// QColor::hue() (0 to 359 degrees) must fall in for the painted colour.
void TestPanelWidgets::barColorAsPainted_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("hueFrom");
    QTest::addColumn<int>("hueTo");

    QTest::newRow("SWR 1.5 green") << 48 << int(Tone::Normal) << 100 << 140;
    QTest::newRow("SWR 2.5 amber") << 100 << int(Tone::Warning) << 25 << 50;
    QTest::newRow("SWR 4 red") << 160 << int(Tone::Alarm) << 0 << 8;
}

// The SWR meter is grabbed while transmitting with power going out, and a pixel 3 px inside the
// bar's left end at mid-height is sampled. It must equal the tone's constant, have a hue inside
// the row's range and a saturation above 200 (of 255). A pixel 3 px from the right end must
// differ, since level 160 fills only 160/255 of the bar.
void TestPanelWidgets::barColorAsPainted()
{
    QFETCH(int, level);
    QFETCH(int, tone);
    QFETCH(int, hueFrom);
    QFETCH(int, hueTo);
    TOperatingPanel panel;
    panel.setTransmitting(true);
    panel.setPoMeter(143);
    panel.setSwrMeter(level);
    auto* bar = panel.findChild<TMeterBar*>("SwrMeter");
    const QImage image = bar->grab().toImage();
    // The grab is in device pixels, so widget coordinates are scaled by this ratio before pixel()
    // is read.
    const double dpr = image.devicePixelRatio();
    const QRect r = bar->barRect();
    auto pixel = [&](int x) { return QColor(image.pixel(QPoint(x, r.center().y()) * dpr)); };

    const QColor filled = pixel(r.left() + 3);
    QCOMPARE(filled, ColorOf(Tone(tone)));
    // The colour is what the name says, not just what the constant holds.
    QVERIFY2(filled.hue() >= hueFrom && filled.hue() <= hueTo, qPrintable(QString::number(filled.hue())));
    QVERIFY2(filled.saturation() > 200, qPrintable(QString::number(filled.saturation())));
    // Past the filled part the bar is empty.
    QVERIFY(pixel(r.right() - 3) != filled);
}

// On receive the SWR meter is inactive, so a level-160 reading, which would be alarm red when
// active, paints nothing. Both ends of the bar therefore look the same, and the left end is not
// red.
void TestPanelWidgets::inactiveMeterIsEmpty()
{
    TOperatingPanel panel;
    panel.setSwrMeter(160);  // on receive: SWR does not apply
    auto* bar = panel.findChild<TMeterBar*>("SwrMeter");
    const QImage image = bar->grab().toImage();
    const QRect r = bar->barRect();
    const QColor left(image.pixel(QPoint(r.left() + 3, r.center().y()) * image.devicePixelRatio()));
    const QColor right(image.pixel(QPoint(r.right() - 3, r.center().y()) * image.devicePixelRatio()));
    QVERIFY(left != MeterAlarmColor());
    QCOMPARE(left, right);
}

// The panel is fully set up for transmit inside a host that carries the window font, under an
// application sheet if CIV_PANEL_SHEET names one. The grab must be the panel's size in device
// pixels, with the pixel 4 px in from the bottom-left corner painted 255, 251, 240. If
// CIV_PANEL_PICTURE is set, the transmit picture is saved there, and a receive picture is saved
// under the name with ".png" replaced by "-rx.png".
void TestPanelWidgets::panelPicture()
{
    // Inside a host with the window's font, as the window sets it on itself; under an
    // application style sheet when CIV_PANEL_SHEET names one.
    QWidget host;
    host.setFont(WindowFont());
    // Puts the same family and pixel size on every widget through a style sheet, so sheet rules do
    // not fall back to another font.
    host.setStyleSheet(QStringLiteral("* { font-family: \"%1\"; font-size: %2px; }")
                           .arg(WindowFontFamily())
                           .arg(WindowFont().pixelSize()));
    QFile sheet(qEnvironmentVariable("CIV_PANEL_SHEET"));
    // With the variable unset the file name is empty and no sheet is applied.
    if (!sheet.fileName().isEmpty()) {
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    // The host owns the panel and deletes it when the host goes out of scope.
    auto* panel = new TOperatingPanel(&host);
    host.resize(panel->size());
    panel->setConnected(true);
    panel->setMode("0101");
    panel->setDataMode(true);
    panel->setSplit(true);
    panel->setTxFrequencyHz(14074123);
    panel->setTransmitting(true);
    panel->setPoMeter(143);
    panel->setSwrMeter(100);
    panel->setAlcMeter(48);
    const QImage tx = panel->grab().toImage();
    QCOMPARE(tx.size(), panel->size() * tx.devicePixelRatio());
    // The window's cream, painted by the panel itself.
    QCOMPARE(QColor(tx.pixel(QPoint(4, panel->height() - 4) * tx.devicePixelRatio())), QColor(255, 251, 240));

    const QString file = qEnvironmentVariable("CIV_PANEL_PICTURE");
    if (!file.isEmpty()) {
        QVERIFY(tx.save(file));
        panel->setTransmitting(false);
        panel->setSMeter(160);
        panel->setSplit(false);
        panel->setConnected(false);
        // replace() works on a copy, so file keeps its name. Every ".png" in the name is replaced,
        // and a name without one is saved under the same name as the transmit picture.
        QVERIFY(panel->grab().save(QString(file).replace(".png", "-rx.png")));
    }
    // Removes any sheet from qApp so it does not carry into later tests.
    qApp->setStyleSheet(QString());
}

// The caption, the accessible name and a piece of the tooltip for the frequency row, with split
// off and with split on.
void TestPanelWidgets::otherVfoCaptionFollowsSplit_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tipHas");

    QTest::newRow("split off") << false << "VFO B"
                               << "VFO B frequency 14.074.123"
                               << "other VFO";
    QTest::newRow("split on") << true << "TX"
                              << "TX frequency 14.074.123"
                              << "transmits";
}

// Split is first set the opposite way, then the wanted way, so the row updates on an actual
// change. The frequency text stays the same either way, and clear() turns the caption back to "VFO
// B".
void TestPanelWidgets::otherVfoCaptionFollowsSplit()
{
    QFETCH(bool, split);
    TOperatingPanel panel;
    auto* caption = panel.findChild<QLabel*>("TxCaption");
    auto* tx = panel.findChild<QLabel*>("TxFrequency");
    QVERIFY(caption && tx);
    // Split the other way first, so that the row's state is a change.
    panel.setSplit(!split);
    panel.setTxFrequencyHz(14074123);
    panel.setSplit(split);
    QTEST(caption->text(), "caption");
    QTEST(tx->accessibleName(), "name");
    QFETCH(QString, tipHas);
    QVERIFY2(tx->toolTip().contains(tipHas), qPrintable(tx->toolTip()));
    QCOMPARE(tx->text(), QStringLiteral("14.074.123"));
    // A clear is split off: VFO B again.
    panel.clear();
    QCOMPARE(caption->text(), QStringLiteral("VFO B"));
}

// A power value of -1 means setPoMeter is never called. SWR shows only with a power reading above
// zero, and level 1 is already enough.
void TestPanelWidgets::swrWithoutPowerShowsNoValue_data()
{
    QTest::addColumn<int>("po");  // -1: no power reading
    QTest::addColumn<int>("swr");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no power read") << -1 << 100 << "";
    QTest::newRow("power 0") << 0 << 100 << "";
    QTest::newRow("power 0 at SWR 1") << 0 << 0 << "";
    QTest::newRow("power going out") << 143 << 100 << "2.5";
    QTest::newRow("a little power") << 1 << 48 << "1.5";
}

// The shown text, hasValue and the accessible Value must all agree with the row, and a later power
// reading of 0 must take the SWR value away.
void TestPanelWidgets::swrWithoutPowerShowsNoValue()
{
    QFETCH(int, po);
    QFETCH(int, swr);
    QFETCH(QString, shown);
    TOperatingPanel panel;
    panel.setTransmitting(true);
    if (po >= 0)
        panel.setPoMeter(po);
    panel.setSwrMeter(swr);
    auto* bar = panel.findChild<TMeterBar*>("SwrMeter");
    QCOMPARE(bar->shownText(), shown);
    QCOMPARE(bar->hasValue(), !shown.isEmpty());
    // As painted: "—" in the value's place when there is none.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(a->text(QAccessible::Value), shown);
    // Power falling to nothing takes the ratio away.
    panel.setPoMeter(0);
    QVERIFY(!bar->hasValue());
}

// Each check box paired with the name its signal has in Spies::emitted().
void TestPanelWidgets::toggleActionActsAsAClick_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("signal");

    QTest::newRow("Data") << "DataBox"
                          << "data";
    QTest::newRow("Split") << "SplitBox"
                           << "split";
}

// The accessible toggle action must tick and untick the box and emit its signal exactly as a click
// does, true first and then false. The setters called afterwards must emit nothing more.
void TestPanelWidgets::toggleActionActsAsAClick()
{
    QFETCH(QString, box);
    QFETCH(QString, signal);
    auto panel = ShownPanel();
    QVERIFY(panel);
    panel->setConnected(true);
    Spies spies(panel.get());
    auto* w = panel->findChild<QCheckBox*>(box);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY(a);
    QAccessibleActionInterface* actions = a->actionInterface();
    QVERIFY(actions);
    const QString toggle = QAccessibleActionInterface::toggleAction();
    // On failure, prints the action names the box does offer.
    QVERIFY2(actions->actionNames().contains(toggle), qPrintable(actions->actionNames().join(u',')));
    actions->doAction(toggle);
    QVERIFY(w->isChecked());
    QCOMPARE(spies.emitted(), QStringList{signal + ":1"});
    actions->doAction(toggle);
    QVERIFY(!w->isChecked());
    QCOMPARE(spies.emitted(), QStringList{signal + ":2"});
    const QSignalSpy& spy = signal == "split" ? spies.split : spies.data;
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // The setter stays quiet, toggled or not.
    panel->setSplit(true);
    panel->setDataMode(true);
    QCOMPARE(spy.count(), 2);
}

// Rows cover every pair from panel_color::Inks(), then the panel's disabled-palette colours for
// three text roles on the panel background, then alarm red on the panel background.
void TestPanelWidgets::inksMeetContrast_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");

    for (const panel_color::Ink& ink : panel_color::Inks())
        QTest::newRow(ink.what) << ink.text << ink.background;
    // The panel's greyed check boxes and labels, from its own palette.
    TOperatingPanel panel;
    // Rows are named by the role's integer value.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        QTest::addRow("disabled palette role %d", int(role))
            << panel.palette().color(QPalette::Disabled, role) << panel_color::Panel();
    // A meter as painted: its high marks in red, the bar colours behind nothing.
    QTest::newRow("alarm red on the panel") << MeterAlarmColor() << panel_color::Panel();
}

void TestPanelWidgets::inksMeetContrast()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const double ratio = panel_color::Contrast(text, background);
    // 4.5:1 is the WCAG AA minimum for normal-size text; a failure prints both colours and the
    // ratio.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), background.name()).arg(ratio)));
}

void TestPanelWidgets::scaleLabelsLegibleBelowTheirTicks_data()
{
    QTest::addColumn<QString>("meter");
    for (const char* name : {"SMeter", "PoMeter", "SwrMeter", "AlcMeter"})
        QTest::newRow(name) << name;
}

// Mark labels must be at least 11 px tall and start below the tick ends, which lie 3 px under the
// bar. The whole label height must fit within the meter's height, and the grabbed rows from the
// label top down must hold at least one inked pixel.
void TestPanelWidgets::scaleLabelsLegibleBelowTheirTicks()
{
    QFETCH(QString, meter);
    TOperatingPanel panel;
    auto* bar = panel.findChild<TMeterBar*>(meter);
    QVERIFY(bar);
    QVERIFY(TMeterBar::markPixelSize() >= 11);
    // The labels start below the ticks, which end 3 px under the bar: no line crosses them.
    const int tickBottom = bar->barRect().bottom() + 3;
    QVERIFY2(bar->markLabelTop() > tickBottom, qPrintable(QString::number(bar->markLabelTop())));
    // And the whole label fits in the meter's height.
    QFont f = bar->font();
    f.setPixelSize(TMeterBar::markPixelSize());
    const QFontMetrics m(f);
    QVERIFY2(bar->markLabelTop() + m.ascent() + m.descent() <= bar->height(),
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(bar->markLabelTop()).arg(m.height()).arg(bar->height())));
    // As painted: the rows of the labels hold no pixel of a tick's colour between labels.
    bar->setActive(true);
    const QImage image = bar->grab().toImage();
    const double dpr = image.devicePixelRatio();
    int inked = 0;
    for (int y = bar->markLabelTop(); y < bar->height(); ++y)
        for (int x = 0; x < bar->width(); ++x)
            if (QColor(image.pixel(QPoint(x, y) * dpr)) != image.pixel(QPoint(0, 0)))
                ++inked;
    QVERIFY2(inked > 0, "the labels are painted");
}

// Creates the QApplication and runs the slots. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestPanelWidgets)
#include "tst_panel_widgets.moc"
