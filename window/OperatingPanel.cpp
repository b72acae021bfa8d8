// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/OperatingPanel.h"

#include "window/MeterBar.h"
#include "window/MeterReadings.h"
#include "window/ModeList.h"
#include "window/PanelColors.h"
#include "window/ReceiveGroup.h"
#include "window/TransmitControls.h"
#include "window/WindowFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {
const QColor kPanelColor = panel_color::Panel();
const QColor kRuleColor = panel_color::Rule();  // the line that parts the panel from what is above
// The em dash that a read-out shows while it has no value.
const QString kNoValue = QString(QChar(0x2014));

// The window's columns: the left one starts at 20, the right one at 376 and its buttons'
// column at 583.
constexpr int kLeft = 20;
// The meters are 31 high at a pitch of 32, so they sit 1 pixel apart. The fourth ends at 8 + 3 *
// 32 + 31 = 135, inside kMetersHeight.
constexpr int kMeterWidth = 326;
constexpr int kMeterHeight = 31;
constexpr int kMeterPitch = 32;
constexpr int kTop = 8;
constexpr int kRight = 376;
constexpr int kReadout = 446;
constexpr int kCaption = 390;  // the form's captions above start here
constexpr int kButtons = 583;

// These colours repeat panel_color::Caption() and Readout() as literals, and panel_color::Inks()
// checks only the functions. A change to one side is not carried to the other.
const char* const kCaptionSheet = "font-size: 16px; color: rgb(128, 0, 128);";  // panel_color::Caption
const char* const kReadoutSheet = "font-size: 21px; color: rgb(0, 128, 0);";
const char* const kControlSheet = "font-size: 13px;";

// Gives a widget its object name for lookup, plus the accessible name and tool tip that a screen
// reader and the mouse show.
void Describe(QWidget* w, const char* objectName, const QString& accessibleName, const QString& toolTip)
{
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessibleName);
    w->setToolTip(toolTip);
}

// The filter is the last two hex digits: "0102" gives 2. Any text that is not four characters long
// gives 0. Nothing else is checked here, because ModeReadoutText calls ModeCode first.
int FilterOf(const QString& modeHex)
{
    return modeHex.size() == 4 ? modeHex.mid(2, 2).toInt(nullptr, 16) : 0;
}

// Returns -1 for anything that is not exactly four hex digits or whose filter is outside 1..3. For
// example, "0104" and "01x1" both give -1, and "0703" gives 7.
int ModeCode(const QString& modeHex)
{
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    if (modeHex.size() != 4 || std::any_of(modeHex.begin(), modeHex.end(), [](QChar c) { return !hex.contains(c); }))
        return -1;
    const int filter = modeHex.mid(2, 2).toInt(nullptr, 16);
    if (filter < 1 || filter > 3)
        return -1;
    return modeHex.left(2).toInt(nullptr, 16);
}
}  // namespace

QString FilterWidthText(int hz)
{
    if (hz <= 0)
        return {};
    // "500 Hz" below 1000.
    if (hz < 1000)
        return QStringLiteral("%1 Hz").arg(hz);
    // Four significant digits without trailing zeros: 2400 gives "2.4 kHz" and 2450 gives "2.45
    // kHz".
    return QStringLiteral("%1 kHz").arg(QString::number(hz / 1000.0, 'g', 4));
}

QString ModeReadoutText(const QString& modeHex, std::optional<bool> data, int filterWidthHz)
{
    // ModeCode's -1 matches no entry, so a malformed text and an unlisted mode such as "0601" both
    // end here with "".
    const int entry = EntryOfModeCode(ModeCode(modeHex));
    if (entry < 0)
        return {};
    QString text = ModeEntries().at(entry);
    // An unknown data mode (nullopt) counts as off.
    if (data.value_or(false))
        text += QStringLiteral("-D");
    // For "0803" with data on and 2450 Hz, this gives "RTTY-R-D FIL3 2.45 kHz".
    text += QStringLiteral(" FIL%1").arg(FilterOf(modeHex));
    const QString width = FilterWidthText(filterWidthHz);
    if (!width.isEmpty())
        text += u' ' + width;
    return text;
}

QString TxFrequencyText(qint64 hz)
{
    if (hz <= 0)
        return {};
    QString s = QString::number(hz);
    // Dots go in from the right, so earlier positions stay valid. For 14074123 the dots go at 5
    // and then at 2, giving "14.074.123". The loop stops before 0, so "100000" gets "100.000" with
    // no leading dot.
    for (qsizetype dot = s.size() - 3; dot > 0; dot -= 3)
        s.insert(dot, u'.');
    return s;
}

TOperatingPanel::TOperatingPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OperatingPanel"));
    setFont(WindowFont());
    setFixedSize(kWidth, kHeight);

    struct Meter {
        // A reference to the member pointer, so the loop below assigns fSMeter through fAlcMeter
        // themselves.
        TMeterBar*& bar;
        const char* objectName;
        MeterFace face;
        QString name;
        QString tip;
    };
    Meter meters[] = {
        {fSMeter, "SMeter", SMeterFace(), tr("S-meter"), tr("Received signal strength, in S units")},
        {fPoMeter, "PoMeter", PoFace(), tr("Power meter"), tr("Output power while transmitting, in per cent")},
        {fSwrMeter, "SwrMeter", SwrFace(), tr("SWR meter"),
         tr("Standing wave ratio while transmitting: amber above 2, red above 3")},
        {fAlcMeter, "AlcMeter", AlcFace(), tr("ALC meter"),
         tr("ALC while transmitting, in per cent of its zone: red past the zone")},
    };
    for (int i = 0; i < 4; ++i) {
        Meter& m = meters[i];
        m.bar = new TMeterBar(this);
        m.bar->setFace(m.face);
        Describe(m.bar, m.objectName, m.name, m.tip);
        // Meter i sits at y = 8 + 32 * i, in the left column.
        m.bar->setGeometry(kLeft, kTop + i * kMeterPitch, kMeterWidth, kMeterHeight);
    }

    // Greyed text as dark as the panel's other greyed text, whatever the application's palette.
    QPalette greyed = palette();
    // Only the Disabled group changes, so enabled text keeps the application's colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        greyed.setColor(QPalette::Disabled, role, panel_color::IdleText());
    setPalette(greyed);

    auto caption = [this](const char* objectName, const QString& text, int y) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(objectName));
        label->setStyleSheet(QString::fromLatin1(kCaptionSheet));
        label->setGeometry(kCaption, y, kReadout - kCaption, 26);
        return label;
    };
    auto readout = [this](const char* objectName, const QString& name, const QString& tip, int y) {
        auto* label = new QLabel(kNoValue, this);
        Describe(label, objectName, name, tip);
        // What it is, as the window's read-outs say; its accessible name adds the value.
        label->setProperty("ReadoutName", name);
        label->setStyleSheet(QString::fromLatin1(kReadoutSheet));
        // 583 - 446 - 8 = 129 pixels wide, which leaves 8 pixels before the buttons' column.
        label->setGeometry(kReadout, y, kButtons - kReadout - 8, 28);
        return label;
    };
    auto box = [this](const char* objectName, const QString& text, const QString& name, const QString& tip, int y) {
        auto* b = new QCheckBox(text, this);
        Describe(b, objectName, name, tip);
        b->setStyleSheet(QString::fromLatin1(kControlSheet));
        b->setGeometry(kButtons, y, 75, 24);
        return b;
    };
    auto button = [this](const char* objectName, const QString& text, const QString& name, const QString& tip, int x,
                         int w) {
        auto* b = new QPushButton(text, this);
        Describe(b, objectName, name, tip);
        b->setStyleSheet(QString::fromLatin1(kControlSheet));
        // Every button starts on the row at y = 94. Scope and PTT are moved down afterwards.
        b->setGeometry(x, 94, w, 32);
        return b;
    };

    caption("ModeCaption", tr("Mode"), kTop + 2);
    fModeReadout =
        readout("ModeReadout", tr("Current mode"), tr("The transceiver's mode; -D: the data mode is on"), kTop + 1);
    // The longest mode read-out, "RTTY-R-D FIL2 2.45 kHz", in a smaller size to fit.
    fModeReadout->setStyleSheet(QStringLiteral("font-size: 15px; color: rgb(0, 128, 0);"));
    fDataBox = box("DataBox", tr("Data"), tr("Data mode"), tr("Switches the data mode on or off"), kTop + 3);
    fTxCaption = caption("TxCaption", tr("VFO B"), kTop + 42);
    fTxFrequency = readout("TxFrequency", tr("VFO B frequency"), tr("The other VFO's frequency"), kTop + 41);
    fSplitBox = box("SplitBox", tr("Split"), tr("Split"), tr("Transmits on the other VFO's frequency"), kTop + 43);
    // The bottom row, 4 apart, ending at the buttons' column.
    fVfoA = button("VfoABtn", tr("A"), tr("VFO A"), tr("Selects VFO A"), kRight, 38);
    fVfoB = button("VfoBBtn", tr("B"), tr("VFO B"), tr("Selects VFO B"), kRight + 42, 38);
    fSwap = button("SwapBtn", tr("A/B"), tr("Swap VFOs"), tr("Exchanges VFO A and VFO B"), kRight + 84, 44);
    fMemories = button("MemoriesBtn", tr("Memories…"), tr("Memories"), tr("Opens the memory channels (Ctrl+Shift+E)"),
                       kRight + 132, kButtons - 4 - (kRight + 132));
    fSettings = button("SettingsBtn", tr("Settings…"), tr("Settings"), tr("Opens the settings"), kButtons, 75);
    // Below Settings, in the buttons' column, on the transmit row's right.
    fScope = button("ScopeBtn", tr("Scope…"), tr("Scope"), tr("Opens the spectrum scope (Ctrl+Shift+P)"), kButtons, 75);
    // Made on row 94 at Settings' place, then moved to row 134 below it.
    fScope->move(kButtons, 134);

    fPtt = button("PttBtn", tr("PTT"), tr("Push to talk"),
                  tr("Keys the transmitter; press again to release (the time limit releases it too)"), kRight, 64);
    // Checkable, so the button stays down while keyed and setOnAir can show the state.
    fPtt->setCheckable(true);
    fPtt->move(kRight, 134);
    fLamp = new QLabel(this);
    Describe(fLamp, "TxLamp", tr("Receiving"), tr("Red while the transceiver transmits, whoever keyed it"));
    fLamp->setAlignment(Qt::AlignCenter);
    // Just right of PTT, whose 64 pixels end at 440.
    fLamp->setGeometry(kRight + 72, 136, 60, 28);

    // Reading order: row by row, left to right.
    setTabOrder(fDataBox, fSplitBox);
    setTabOrder(fSplitBox, fVfoA);
    setTabOrder(fVfoA, fVfoB);
    setTabOrder(fVfoB, fSwap);
    setTabOrder(fSwap, fMemories);
    setTabOrder(fMemories, fScope);
    setTabOrder(fScope, fSettings);
    setTabOrder(fSettings, fPtt);

    // Below the meters' rows: the Receive group, and the Transmit group on the right.
    fReceive = new TReceiveGroup(this);
    // The groups start at y = 170 and are 6 pixels shorter than their share, which leaves a margin
    // at the bottom.
    fReceive->setGeometry(8, kMetersHeight, 538, kGroupsHeight - 6);
    // The mode read-out names the width the group shows ("USB-D FIL2 2.4 kHz").
    connect(fReceive, &TReceiveGroup::widthShown, this, &TOperatingPanel::setFilterWidthHz);
    fTransmit = new TTransmitControls(this);
    // 684 - 8 - 552 = 124 pixels wide, to 8 pixels from the right edge.
    fTransmit->setGeometry(552, kMetersHeight, kWidth - 8 - 552, kGroupsHeight - 6);
    QWidget* previous = fPtt;
    // The chain goes on from PTT through each group's own order, Receive first, so Tab goes from
    // PTT into the groups.
    for (const QList<QWidget*>& group : {fReceive->tabOrder(), fTransmit->tabOrder()})
        for (QWidget* w : group) {
            setTabOrder(previous, w);
            previous = w;
        }

    // toggled, so that a screen reader's Toggle counts as a click; a setter's setChecked is
    // not the operator's and is kept quiet by fSetting.
    connect(fSplitBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!fSetting)
            emit splitToggled(on);
    });
    connect(fDataBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!fSetting)
            emit dataModeToggled(on);
    });
    connect(fVfoA, &QPushButton::clicked, this, &TOperatingPanel::vfoARequested);
    connect(fVfoB, &QPushButton::clicked, this, &TOperatingPanel::vfoBRequested);
    connect(fSwap, &QPushButton::clicked, this, &TOperatingPanel::swapRequested);
    connect(fSettings, &QPushButton::clicked, this, &TOperatingPanel::settingsRequested);
    connect(fMemories, &QPushButton::clicked, this, &TOperatingPanel::memoriesRequested);
    connect(fScope, &QPushButton::clicked, this, &TOperatingPanel::scopeRequested);
    // PTT is guarded by fSetting like the boxes, because setOnAir checks it when the transceiver
    // changes state.
    connect(fPtt, &QPushButton::toggled, this, [this](bool on) {
        if (!fSetting)
            emit pttToggled(on);
    });
    // fOnAir starts as true, so this call gets past setOnAir's same-value check and draws the "RX"
    // lamp.
    setOnAir(false);

    setTransmitting(false);
    // Forced to true so that setConnected(false) is not skipped as unchanged and really disables
    // the controls and both groups.
    fConnected = true;
    setConnected(false);
}

void TOperatingPanel::setMode(const QString& modeAndFilterHex)
{
    // Kept so that showMode can rebuild the read-out when only the data mode or the width changes.
    fModeHex = modeAndFilterHex;
    showMode();
}

void TOperatingPanel::setDataMode(bool on)
{
    fData = on;
    setQuietly(fDataBox, on);
    showMode();
}

void TOperatingPanel::setFilterWidthHz(int hz)
{
    fFilterWidthHz = hz;
    showMode();
}

void TOperatingPanel::setQuietly(QCheckBox* box, bool on)
{
    // setChecked emits toggled at once, within this call, when the state changes. The lambdas then
    // see fSetting and emit nothing. If the box is already in that state, no signal comes.
    fSetting = true;
    box->setChecked(on);
    fSetting = false;
}

void TOperatingPanel::showMode()
{
    showReadout(fModeReadout, ModeReadoutText(fModeHex, fData, fFilterWidthHz));
}

void TOperatingPanel::showReadout(QLabel* label, const QString& text)
{
    const QString what = label->property("ReadoutName").toString();
    // Empty text shows the dash, and the name is then the bare ReadoutName. With text, the name
    // becomes, for example, "Current mode USB FIL1".
    const QString shown = text.isEmpty() ? kNoValue : text;
    const QString name = text.isEmpty() ? what : what + u' ' + text;
    // Unchanged values are not set again, so a repeated reading each tick changes nothing on the
    // label.
    if (label->text() != shown)
        label->setText(shown);
    // The new name is what a screen reader hears of the change.
    if (label->accessibleName() != name)
        label->setAccessibleName(name);
}

void TOperatingPanel::setSMeter(int level)
{
    fSMeter->setReading(SMeterReading(level));
}

void TOperatingPanel::setPoMeter(int level)
{
    // Kept for setSwrMeter. A level of 0, or the -1 given for an unreadable text, blanks the SWR.
    fPoLevel = level;
    fPoMeter->setReading(PoReading(level));
    if (level <= 0)
        fSwrMeter->clear();
}

void TOperatingPanel::setSwrMeter(int level)
{
    // Without power going out the ratio means nothing: "—" rather than a stale or idle 1.0.
    if (fPoLevel <= 0)
        fSwrMeter->clear();
    else
        fSwrMeter->setReading(SwrReading(level));
}

void TOperatingPanel::setAlcMeter(int level)
{
    fAlcMeter->setReading(AlcReading(level));
}

void TOperatingPanel::setTransmitting(bool transmitting)
{
    fTransmitting = transmitting;
    // On receive the old Po level no longer counts, so SWR starts blank on the next transmission.
    if (!transmitting)
        fPoLevel = -1;
    auto apply = [](TMeterBar* meter, bool active) {
        // A meter is cleared only when it goes from active to inactive. For example, keying clears
        // the S-meter and makes Po, SWR and ALC active.
        if (meter->isActive() && !active)
            meter->clear();
        meter->setActive(active);
    };
    apply(fSMeter, !transmitting);
    for (TMeterBar* meter : {fPoMeter, fSwrMeter, fAlcMeter})
        apply(meter, transmitting);
}

void TOperatingPanel::clearMeters()
{
    for (TMeterBar* meter : {fSMeter, fPoMeter, fSwrMeter, fAlcMeter})
        meter->clear();
    // Also done here, because the loop above clears SWR but would leave the Po level that lets
    // setSwrMeter show a reading again.
    fPoLevel = -1;
}

void TOperatingPanel::setSplit(bool on)
{
    setQuietly(fSplitBox, on);
    // With split on the other VFO is the one transmitted on; off, it is only VFO B.
    const QString caption = on ? tr("TX") : tr("VFO B");
    fTxCaption->setText(caption);
    // The name changes before showReadout, so the accessible name that follows includes "TX
    // frequency" or "VFO B frequency".
    fTxFrequency->setProperty("ReadoutName", on ? tr("TX frequency") : tr("VFO B frequency"));
    fTxFrequency->setToolTip(on ? tr("The frequency the transceiver transmits on") : tr("The other VFO's frequency"));
    // The stored frequency is shown again so that the label's accessible name picks up the new
    // ReadoutName.
    showReadout(fTxFrequency, fTxHz > 0 ? TxFrequencyText(fTxHz) : QString());
}

void TOperatingPanel::setOnAir(bool onAir)
{
    // Equal states do nothing, so repeated Transmit readings do not redraw the lamp.
    if (onAir == fOnAir)
        return;
    fOnAir = onAir;
    // Quiet, so following the transceiver's state does not send pttToggled back as if the operator
    // pressed PTT.
    fSetting = true;
    fPtt->setChecked(onAir);
    fSetting = false;
    fLamp->setText(onAir ? tr("TX") : tr("RX"));
    // White on red, or the read-outs' green on the panel: both past 4.5:1.
    fLamp->setStyleSheet(onAir ? QStringLiteral("font-size: 16px; font-weight: bold; color: #ffffff; "
                                                "background-color: #b40000; border-radius: 4px;")
                               : QStringLiteral("font-size: 16px; font-weight: bold; color: rgb(0, 128, 0); "
                                                "border: 1px solid rgb(0, 128, 0); border-radius: 4px;"));
    // The new name is what a screen reader hears of the change.
    fLamp->setAccessibleName(onAir ? tr("Transmitting") : tr("Receiving"));
}

void TOperatingPanel::setTxFrequencyHz(qint64 hz)
{
    // Stored so that setSplit can show it again under its new name.
    fTxHz = hz;
    showReadout(fTxFrequency, TxFrequencyText(hz));
}

void TOperatingPanel::setConnected(bool connected)
{
    if (connected == fConnected)
        return;
    fConnected = connected;
    // Settings, Memories and Scope are not in this list and keep their state.
    for (QWidget* w : std::initializer_list<QWidget*>{fDataBox, fSplitBox, fVfoA, fVfoB, fSwap, fPtt})
        w->setEnabled(connected);
    fReceive->setConnected(connected);
    fTransmit->setConnected(connected);
}

void TOperatingPanel::clear()
{
    // The fields are reset before showMode, so the read-out shows the dash. fData becomes unknown
    // rather than false.
    fModeHex.clear();
    fData.reset();
    fFilterWidthHz = 0;
    // Quiet, so clearing sends no dataModeToggled.
    setQuietly(fDataBox, false);
    showMode();
    // setSplit shows the old fTxHz under the "VFO B" name, and the next call then blanks it.
    setSplit(false);
    setTxFrequencyHz(0);
    clearMeters();
}

void TOperatingPanel::paintEvent(QPaintEvent*)
{
    // Painted here rather than by a style sheet, so that no application style changes it.
    QPainter p(this);
    // The whole panel is filled, and a one-pixel rule is drawn along its top row.
    p.fillRect(rect(), kPanelColor);
    p.setPen(kRuleColor);
    p.drawLine(0, 0, width() - 1, 0);
}
