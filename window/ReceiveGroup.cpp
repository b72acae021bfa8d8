// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ReceiveGroup.h"

#include "rig/Capabilities.h"
#include "window/OperatingPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {
using rig::TControl;

// Every range, step, choice list and width segment the group builds from is read from the controls
// of rig::Transceiver() through this one call.
const rig::ControlsTable& controls()
{
    return rig::Transceiver().controls;
}

// Sets the object name (from Latin-1 text), the accessible name and the tooltip in one call, so
// each control below is both findable by name and announced by a screen reader.
void Describe(QWidget* w, const char* objectName, const QString& accessibleName, const QString& toolTip)
{
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessibleName);
    w->setToolTip(toolTip);
}
}  // namespace

TReceiveGroup::TReceiveGroup(QWidget* parent) : QGroupBox(tr("Receive"), parent)
{
    setObjectName(QStringLiteral("ReceiveGroup"));
    setAccessibleName(tr("Receive"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(4);

    // Puts a widget at (row, column) and, given a caption, a buddy label one column to its left,
    // so the caption's mnemonic focuses the widget: place(fWidth, 0, 3, "Width") puts the label in
    // column 2. Only the widget, not its label, is appended to fOrder, which is both tabOrder's
    // result and the set setConnected enables and disables.
    auto place = [this, grid](QWidget* w, int row, int column, const QString& caption = {}) {
        if (!caption.isEmpty()) {
            auto* label = new QLabel(caption, this);
            label->setBuddy(w);
            grid->addWidget(label, row, column - 1);
        }
        grid->addWidget(w, row, column);
        fOrder.append(w);
    };
    auto combo = [this](const char* objectName, const QString& name, const QString& tip) {
        auto* c = new QComboBox(this);
        Describe(c, objectName, name, tip);
        return c;
    };
    // A spin box whose range and step come from the control's row. It is kept in fLevels so
    // showControl can find it by id, and its value is sent only while fSetting is false, so a
    // value shown from the transceiver is not sent back to it.
    auto level = [this](TControl id, const char* objectName, const QString& name, const QString& tip) {
        auto* s = new QSpinBox(this);
        Describe(s, objectName, name, tip);
        const rig::ControlRow* row = controls().row(id);
        s->setRange(row->lowest, row->highest);
        s->setSingleStep(row->step);
        // Typing sends when done, not at each digit; the wheel and the arrows at each step.
        s->setKeyboardTracking(false);
        fLevels[id] = s;
        connect(s, &QSpinBox::valueChanged, this, [this, id](int v) {
            if (!fSetting)
                emit controlChosen(id, v);
        });
        return s;
    };
    // A check box kept in fSwitches by id; a change by the operator is sent as 1 for on and 0 for
    // off.
    auto onOff = [this](TControl id, const char* objectName, const QString& text, const QString& name,
                        const QString& tip) {
        auto* b = new QCheckBox(text, this);
        Describe(b, objectName, name, tip);
        fSwitches[id] = b;
        // toggled, so that a screen reader's Toggle counts as a click.
        connect(b, &QCheckBox::toggled, this, [this, id](bool on) {
            if (!fSetting)
                emit controlChosen(id, on ? 1 : 0);
        });
        return b;
    };
    // Only settable choices become items, and `texts` is matched to them by position, because i
    // counts added items only; a text list too short gives empty texts. Each item's data is the
    // choice's value, which is what showControl looks up.
    auto choice = [this, combo](TControl id, const char* objectName, const QString& name, const QString& tip,
                                const QStringList& texts) {
        QComboBox* c = combo(objectName, name, tip);
        const rig::ControlRow* row = controls().row(id);
        int i = 0;
        for (const rig::ControlChoice& ch : row->choices)
            if (ch.settable)
                c->addItem(texts.value(i++), ch.value);
        // No item is selected until the transceiver's value is shown.
        c->setCurrentIndex(-1);
        fChoices[id] = c;
        // The index guard skips the -1 of an emptied or unselected list.
        connect(c, &QComboBox::activated, this, [this, c, id](int index) {
            if (!fSetting && index >= 0)
                emit controlChosen(id, c->itemData(index).toInt());
        });
        return c;
    };

    // Items FIL1..FIL3 carry 1..3 as data, the numbers showFilter looks up and filterChosen sends.
    fFilter = combo("FilterBox", tr("Filter"), tr("The IF filter of the mode: FIL1, FIL2 or FIL3"));
    for (int f = 1; f <= 3; ++f)
        fFilter->addItem(QStringLiteral("FIL%1").arg(f), f);
    fFilter->setCurrentIndex(-1);
    connect(fFilter, &QComboBox::activated, this, [this](int index) {
        if (!fSetting && index >= 0)
            emit filterChosen(fFilter->itemData(index).toInt());
    });
    // Starts empty: showModeCode fills it from the mode's width segments, and its data is the
    // width in hertz.
    fWidth = combo("WidthBox", tr("Filter width"), tr("The IF filter's width in this mode (fixed in FM)"));
    connect(fWidth, &QComboBox::activated, this, [this](int index) {
        if (!fSetting && index >= 0)
            emit widthChosen(fWidth->itemData(index).toInt());
    });
    place(fFilter, 0, 1, tr("Filter"));
    place(fWidth, 0, 3, tr("Width"));
    place(level(TControl::PbtInner, "PbtInnerBox", tr("PBT inner"), tr("Twin passband, inner: 128 is the centre")), 0,
          5, tr("PBT in"));
    place(level(TControl::PbtOuter, "PbtOuterBox", tr("PBT outer"), tr("Twin passband, outer: 128 is the centre")), 0,
          7, tr("PBT out"));

    place(choice(TControl::Preamp, "PreampBox", tr("Preamp"), tr("The receiver's preamplifier"),
                 {tr("Off"), tr("P.AMP1"), tr("P.AMP2")}),
          1, 1, tr("Preamp"));
    place(choice(TControl::Attenuator, "AttBox", tr("Attenuator"), tr("The receiver's attenuator"),
                 {tr("Off"), tr("20 dB")}),
          1, 3, tr("ATT"));
    place(choice(TControl::Agc, "AgcBox", tr("AGC"), tr("The automatic gain control's time constant"),
                 {tr("FAST"), tr("MID"), tr("SLOW")}),
          1, 5, tr("AGC"));
    // One choice stands for two switches of the transceiver (AutoNotch and ManualNotch); it sends
    // a Notch value through notchChosen, not through controlChosen.
    fNotch = combo("NotchBox", tr("Notch"), tr("Off, the automatic notch, or the manual notch at its position"));
    fNotch->addItem(tr("Off"), NotchOff);
    fNotch->addItem(tr("Auto"), NotchAuto);
    fNotch->addItem(tr("Manual"), NotchManual);
    fNotch->setCurrentIndex(-1);
    connect(fNotch, &QComboBox::activated, this, [this](int index) {
        if (!fSetting && index >= 0)
            emit notchChosen(fNotch->itemData(index).toInt());
    });
    place(fNotch, 1, 7, tr("Notch"));

    place(onOff(TControl::NoiseBlanker, "NbBox", tr("NB"), tr("Noise blanker"), tr("Switches the noise blanker")), 2,
          0);
    place(level(TControl::NbLevel, "NbLevelBox", tr("NB level"), tr("The noise blanker's level")), 2, 1);
    place(onOff(TControl::NoiseReduction, "NrBox", tr("NR"), tr("Noise reduction"), tr("Switches the noise reduction")),
          2, 2);
    place(level(TControl::NrLevel, "NrLevelBox", tr("NR level"), tr("The noise reduction's level")), 2, 3);
    place(level(TControl::NotchPosition, "NotchPositionBox", tr("Notch position"),
                tr("Where the manual notch sits in the passband")),
          2, 7, tr("Position"));

    // RIT, its offset and delta TX in a row: the offset between the two it moves.
    place(onOff(TControl::RitOn, "RitBox", tr("RIT"), tr("RIT"), tr("Receives off the VFO by the offset")), 3, 0);
    // Not kept in fLevels: its range comes from controls().ritOffset in hertz, it steps by 10 Hz,
    // and it sends through ritOffsetChosen.
    fOffset = new QSpinBox(this);
    Describe(fOffset, "RitOffsetBox", tr("RIT and delta TX offset"),
             tr("The offset RIT and delta TX share; the wheel over it tunes it"));
    fOffset->setRange(controls().ritOffset.lowestHz, controls().ritOffset.highestHz);
    fOffset->setSingleStep(10);
    fOffset->setSuffix(tr(" Hz"));
    fOffset->setKeyboardTracking(false);
    connect(fOffset, &QSpinBox::valueChanged, this, [this](int hz) {
        if (!fSetting)
            emit ritOffsetChosen(hz);
    });
    place(fOffset, 3, 1);
    place(onOff(TControl::XitOn, "XitBox", tr("\u0394TX"), tr("Delta TX"), tr("Transmits off the VFO by the offset")),
          3, 2);

    // The style sheet fixes the group's font at 13 px, and the metrics below are taken at that
    // same pixel size, so the measured widths match what is drawn.
    setStyleSheet(QStringLiteral("font-size: 13px;"));
    // Wide enough for the longest choice with the style's arrow, whatever the style.
    QFont shown = font();
    shown.setPixelSize(13);
    const QFontMetrics metrics(shown);
    for (QComboBox* c : findChildren<QComboBox*>()) {
        // The widths' list is filled by the mode: its longest text is known all the same.
        int widest = c == fWidth ? metrics.horizontalAdvance(FilterWidthText(3600)) : 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(c->itemText(i)));
        // 27 pixels beyond the widest text are left for the arrow and frame.
        c->setMinimumWidth(widest + 27);
    }
    // Sized for a four-digit negative offset with its suffix, plus 24 pixels for the arrows.
    fOffset->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("-9999 Hz")) + 24);
    // Every control starts disabled until the panel reports a connection.
    setConnected(false);
}

// The order of the place() calls: row 0 through row 3, left to right within each row.
QList<QWidget*> TReceiveGroup::tabOrder() const
{
    return fOrder;
}

// Each slot connected in the constructor checks fSetting, so every widget change made inside `set`
// is shown without any signal reaching the transceiver.
void TReceiveGroup::quietly(const std::function<void()>& set)
{
    fSetting = true;
    set();
    fSetting = false;
}

// The two notch switches have no widget of their own: each is stored as a flag and the one notch
// choice is worked out again from both. Any other control is looked up among the switches, then
// the levels, then the choices; an id in none of them is ignored, and a choice value missing from
// its list selects nothing (findData gives -1).
void TReceiveGroup::showControl(rig::TControl control, int value)
{
    if (control == TControl::AutoNotch || control == TControl::ManualNotch) {
        (control == TControl::AutoNotch ? fAutoNotch : fManualNotch) = value == 1;
        return showNotch();
    }
    quietly([&] {
        if (auto s = fSwitches.find(control); s != fSwitches.end())
            s->second->setChecked(value == 1);
        else if (auto l = fLevels.find(control); l != fLevels.end())
            l->second->setValue(value);
        else if (auto c = fChoices.find(control); c != fChoices.end())
            c->second->setCurrentIndex(c->second->findData(value));
    });
}

// AutoNotch 1 and ManualNotch 0 give Auto; with both at 1 the result is Manual.
void TReceiveGroup::showNotch()
{
    // The manual notch wins where both are on, as the transceiver notches so.
    const int notch = fManualNotch ? NotchManual : fAutoNotch ? NotchAuto : NotchOff;
    quietly([&] { fNotch->setCurrentIndex(fNotch->findData(notch)); });
}

// A filter outside 1..3 is not found, so the index becomes -1 and nothing shows.
void TReceiveGroup::showFilter(int filter)
{
    quietly([&] { fFilter->setCurrentIndex(fFilter->findData(filter)); });
}

// The list is rebuilt only when the code changes, since clearing it drops the selection. Each
// segment's indices firstIndex..lastIndex map to firstHz + (i - firstIndex) * stepHz: with firstHz
// 50, stepHz 50 and indices 0..3 that is 50, 100, 150 and 200 Hz. The last width shown (fWidthHz)
// is then selected again, or none if the new mode lacks it.
void TReceiveGroup::showModeCode(int code)
{
    if (code == fModeCode)
        return;
    fModeCode = code;
    quietly([&] {
        fWidth->clear();
        if (code >= 0)
            for (const rig::FilterWidthSegment& s : controls().widthsOf(static_cast<quint8>(code)))
                for (int i = s.firstIndex; i <= s.lastIndex; ++i) {
                    const int hz = s.firstHz + (i - s.firstIndex) * s.stepHz;
                    fWidth->addItem(FilterWidthText(hz), hz);
                }
        fWidth->setCurrentIndex(fWidth->findData(fWidthHz));
    });
    fWidth->setEnabled(fConnected && fWidth->count() > 0);
}

// The width is kept so that a later mode change can select it again. widthShown is emitted outside
// quietly, and whether or not the list holds the width.
void TReceiveGroup::showWidthHz(int hz)
{
    fWidthHz = hz;
    quietly([&] { fWidth->setCurrentIndex(fWidth->findData(hz)); });
    emit widthShown(hz);
}

// QSpinBox clamps a value outside the range from controls().ritOffset to its nearest end.
void TReceiveGroup::showRitOffsetHz(int hz)
{
    quietly([&] { fOffset->setValue(hz); });
}

// The loop enables fWidth along with the rest; the line after it then disables fWidth again while
// its list is empty.
void TReceiveGroup::setConnected(bool connected)
{
    fConnected = connected;
    for (QWidget* w : std::as_const(fOrder))
        w->setEnabled(connected);
    // A mode with fixed widths has none to choose.
    fWidth->setEnabled(connected && fWidth->count() > 0);
}
