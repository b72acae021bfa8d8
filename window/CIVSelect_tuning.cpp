// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning by the mouse wheel and the keys over the frequency read-out: the read-out asks for
// steps, the tuner sets them on the transceiver, and the window shows each target at once.
#include "rig/FrequencyText.h"
#include "window/BandPlan.h"
#include "window/CIVSelect.h"
#include "window/FrequencyReadout.h"
#include "window/FrequencyTuner.h"
#include "ui_CIVSelect.h"

void TCIVControl::SetUpTuning()
{
    if (!fRadio)
        return;
    fFreqTuner = new TFrequencyTuner(*fRadio, fRadio);
    connect(ui->FrequencyLbl, &TFrequencyReadout::stepRequested, this,
            [this](qint64 deltaHz) { Guarded([this, deltaHz] { StepFrequency(deltaHz); }); });
    connect(fFreqTuner, &TFrequencyTuner::targetChanged, this,
            [this](qint64 hz) { Guarded([this, hz] { ShowTuningTarget(hz); }); });
    // One box for a tuning that failed, however many steps it had; the next read-out shows
    // where the transceiver is.
    connect(fFreqTuner, &TFrequencyTuner::failed, this,
            [this] { ShowErrorBox(QStringLiteral("Frequency Did not Update")); });
    // What was under way was meant for the port that is gone or given up.
    connect(fRadio, &TRadio::HungUp, fFreqTuner, &TFrequencyTuner::Drop);
    connect(ui->CloseBtn, &QPushButton::clicked, fFreqTuner, &TFrequencyTuner::Drop);
    connect(ui->OFFButton, &QPushButton::clicked, fFreqTuner, &TFrequencyTuner::Drop);
}

TFrequencyTuner* TCIVControl::FrequencyTuner() const
{
    return fFreqTuner;
}

void TCIVControl::StepFrequency(qint64 deltaHz)
{
    if (!fIAmConnected || !fRadio || !fFreqTuner)
        return;
    // What the read-out shows, should the radio know no better (tens of hertz).
    qint64 shownHz = -1;
    if (ui->FrequencyLbl->DigitCount() > 0) {
        QString tens = ui->FrequencyLbl->text();
        tens.remove(u'.');
        bool ok = false;
        const qint64 value = tens.toLongLong(&ok);
        if (ok)
            shownHz = value * 10;
    }
    fFreqTuner->Step(deltaHz, shownHz);
}

void TCIVControl::ShowTuningTarget(qint64 hz)
{
    const QString freq = QString::number(hz / 10);
    ShowReadout(ui->FrequencyLbl, rig::FormatFreqStr(freq));
    ShowScopeTuned(hz);
    ShowReadout(ui->BandLbl, BandName(::LocateBandPlan(FrequencyKHz(freq))));
}

quint64 TCIVControl::TuningMark() const
{
    return fFreqTuner ? fFreqTuner->SetsAsked() : 0;
}

bool TCIVControl::TuningHides(quint64 mark) const
{
    return fFreqTuner && (fFreqTuner->Tuning() || fFreqTuner->SetsAsked() != mark);
}

bool TCIVControl::FrequencyShownByTuning() const
{
    // A value told while a tuning goes on is from before its target, or on its way to it.
    return fFreqTuner && fFreqTuner->Tuning();
}
