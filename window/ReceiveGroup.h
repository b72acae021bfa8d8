// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating panel's Receive group: the filter and its width, twin passband tuning,
// RIT and delta TX with their one offset, preamp, attenuator, AGC, noise blanker, noise
// reduction and the notch. Like the panel it knows nothing of the transceiver: the setters
// show what it holds and never emit, the signals are the operator's alone.
#include "rig/Controls.h"

#include <QGroupBox>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QSpinBox;

class TReceiveGroup : public QGroupBox {
    Q_OBJECT
public:
    // Off, auto notch, manual notch: the notch's choice as the operator makes it.
    enum Notch { NotchOff = 0, NotchAuto = 1, NotchManual = 2 };

    explicit TReceiveGroup(QWidget* parent = nullptr);

    // A control of the group (its levels, switches and choices) as the transceiver holds it.
    void showControl(rig::TControl control, int value);
    // FIL1..FIL3; anything else shows none.
    void showFilter(int filter);
    // The mode's code: its widths are offered (none in FM); unknown (-1) none.
    void showModeCode(int code);
    // The width in hertz; 0 or a width the mode lacks shows none.
    void showWidthHz(int hz);
    void showRitOffsetHz(int hz);
    void setConnected(bool connected);

    // The controls in reading order, for the panel's tab order.
    QList<QWidget*> tabOrder() const;

signals:
    void controlChosen(rig::TControl control, int value);
    void filterChosen(int filter);
    void widthChosen(int hz);
    void ritOffsetChosen(int hz);
    void notchChosen(int notch);
    // The width shown, as the transceiver holds it (0: a mode of fixed widths, or unknown).
    void widthShown(int hz);

private:
    void showNotch();
    void quietly(const std::function<void()>& set);

    QComboBox* fFilter = nullptr;
    QComboBox* fWidth = nullptr;
    QSpinBox* fOffset = nullptr;
    QComboBox* fNotch = nullptr;
    std::map<rig::TControl, QCheckBox*> fSwitches;
    std::map<rig::TControl, QSpinBox*> fLevels;
    std::map<rig::TControl, QComboBox*> fChoices;
    QList<QWidget*> fOrder;
    int fModeCode = -1;
    bool fConnected = true;
    int fWidthHz = 0;
    bool fAutoNotch = false;
    bool fManualNotch = false;
    bool fSetting = false;
};
