// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating panel's Transmit group, beside the PTT and the lamp: the antenna tuner
// on or off and Start tuning (which keys a carrier while it tunes), the speech compressor
// with its level, and VOX. The setters never emit; the signals are the operator's.
#include "rig/Controls.h"

#include <QGroupBox>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TTransmitControls : public QGroupBox {
    Q_OBJECT
public:
    explicit TTransmitControls(QWidget* parent = nullptr);

    // The tuner (0 off, 1 on, 2 tuning), the compressor, its level and VOX.
    void showControl(rig::TControl control, int value);
    void setConnected(bool connected);
    QList<QWidget*> tabOrder() const;

signals:
    void controlChosen(rig::TControl control, int value);
    // Start tuning: the transceiver keys a carrier until the tuner has matched.
    void tuningRequested();

private:
    QCheckBox* fTuner = nullptr;
    QPushButton* fStartTuning = nullptr;
    QCheckBox* fCompressor = nullptr;
    QSpinBox* fCompLevel = nullptr;
    QCheckBox* fVox = nullptr;
    bool fSetting = false;
};
