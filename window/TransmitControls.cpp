// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TransmitControls.h"

#include "rig/Capabilities.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {
using rig::TControl;

void Describe(QWidget* w, const char* objectName, const QString& accessibleName, const QString& toolTip)
{
    // Every control gets all three: an object name, the name a screen reader says, and a hover
    // tip.
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessibleName);
    w->setToolTip(toolTip);
}
}  // namespace

TTransmitControls::TTransmitControls(QWidget* parent) : QGroupBox(tr("Transmit"), parent)
{
    setObjectName(QStringLiteral("TransmitGroup"));
    setAccessibleName(tr("Transmit"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    auto onOff = [this](TControl id, const char* objectName, const QString& text, const QString& name,
                        const QString& tip) {
        // Each box emits 1 when checked and 0 when not, unless showControl is setting it.
        auto* b = new QCheckBox(text, this);
        Describe(b, objectName, name, tip);
        // toggled, so that a screen reader's Toggle counts as a click.
        connect(b, &QCheckBox::toggled, this, [this, id](bool on) {
            // Without fSetting, showControl's setChecked would fire toggled and send the
            // transceiver's own value back as the operator's choice.
            if (!fSetting)
                emit controlChosen(id, on ? 1 : 0);
        });
        return b;
    };
    fTuner = onOff(TControl::Tuner, "TunerBox", tr("Tuner"), tr("Antenna tuner"),
                   tr("Puts the antenna tuner in line or takes it out"));
    fStartTuning = new QPushButton(tr("Start tuning"), this);
    Describe(fStartTuning, "StartTuningBtn", tr("Start tuning"),
             tr("The tuner matches the antenna: the transceiver transmits a carrier while it tunes"));
    fStartTuning->setMinimumHeight(24);
    // Wired straight through: showControl never clicks it, so it needs no fSetting check.
    connect(fStartTuning, &QPushButton::clicked, this, &TTransmitControls::tuningRequested);
    fCompressor = onOff(TControl::Compressor, "CompBox", tr("Comp"), tr("Speech compressor"),
                        tr("Switches the speech compressor"));
    fCompLevel = new QSpinBox(this);
    Describe(fCompLevel, "CompLevelBox", tr("Compression level"), tr("How hard the speech compressor works"));
    const rig::ControlRow* level = rig::Transceiver().controls.row(TControl::CompLevel);
    // The row is used unchecked, so the transceiver's table must hold a CompLevel row.
    fCompLevel->setRange(level->lowest, level->highest);
    // valueChanged then comes on Enter, focus loss or a step, not on each digit: typing 12 sends
    // 12, not 1 and then 12.
    fCompLevel->setKeyboardTracking(false);
    connect(fCompLevel, &QSpinBox::valueChanged, this, [this](int v) {
        if (!fSetting)
            emit controlChosen(TControl::CompLevel, v);
    });
    fVox = onOff(TControl::Vox, "VoxBox", tr("VOX"), tr("VOX"), tr("Keys the transmitter by voice"));

    grid->addWidget(fTuner, 0, 0, 1, 2);
    grid->addWidget(fStartTuning, 1, 0, 1, 2);
    grid->addWidget(fCompressor, 2, 0);
    grid->addWidget(fCompLevel, 2, 1);
    grid->addWidget(fVox, 3, 0, 1, 2);
    setStyleSheet(QStringLiteral("font-size: 13px;"));
    // The controls start disabled until the connection is up.
    setConnected(false);
}

QList<QWidget*> TTransmitControls::tabOrder() const
{
    // setConnected walks this list, so a control added here is also enabled and disabled with the
    // connection.
    return {fTuner, fStartTuning, fCompressor, fCompLevel, fVox};
}

void TTransmitControls::showControl(rig::TControl control, int value)
{
    // fSetting stays set through each setter, so no signal below emits; the compressor and VOX
    // check only on exactly 1, so 2 unchecks them, unlike the tuner, and setValue clamps a level
    // outside the row's range.
    fSetting = true;
    // Only the transmit group's few of all the controls show here.
    if (control == TControl::Tuner)
        fTuner->setChecked(value >= 1);  // tuning counts as on: the tuner is in line while it tunes
    else if (control == TControl::Compressor)
        fCompressor->setChecked(value == 1);
    else if (control == TControl::CompLevel)
        fCompLevel->setValue(value);
    else if (control == TControl::Vox)
        fVox->setChecked(value == 1);
    fSetting = false;
}

void TTransmitControls::setConnected(bool connected)
{
    for (QWidget* w : tabOrder())
        w->setEnabled(connected);
}
