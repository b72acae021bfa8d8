// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning by the mouse wheel and the keys over the frequency read-out (TuningController.cpp):
// set up once the radio is; Disconnect and Rig OFF drop what was under way.
#include "window/CIVSelect.h"
#include "window/ScopeController.h"
#include "window/TuningController.h"
#include "ui_CIVSelect.h"

void TCIVControl::SetUpTuning()
{
    if (!fState.radio)
        return;
    fTuningControl = new TTuningController(this, fState, Calls(), *ui->FrequencyLbl, *ui->BandLbl, [this](qint64 hz) {
        if (fScope)
            fScope->ShowTuned(hz);
    });
    // What was under way was meant for the port given up.
    connect(ui->CloseBtn, &QPushButton::clicked, fTuningControl, &TTuningController::Drop);
    connect(ui->OFFButton, &QPushButton::clicked, fTuningControl, &TTuningController::Drop);
}

TFrequencyTuner* TCIVControl::FrequencyTuner() const
{
    return fTuningControl ? fTuningControl->Tuner() : nullptr;
}
