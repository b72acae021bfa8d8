// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TuningController.h"

#include "rig/FrequencyText.h"
#include "window/BandPlan.h"
#include "window/FrequencyReadout.h"
#include "window/FrequencyTuner.h"
#include "window/ReadoutLabel.h"

TTuningController::TTuningController(QObject* parent, const TWindowState& state, TWindowCalls calls,
                                     TFrequencyReadout& frequency, QLabel& band,
                                     std::function<void(qint64)> targetShown)
    : QObject(parent), fState(state), fCalls(std::move(calls)), fFrequency(frequency), fBand(band),
      fTargetShown(std::move(targetShown))
{
    if (!fState.radio)
        return;
    fTuner = new TFrequencyTuner(*fState.radio, fState.radio);
    connect(&fFrequency, &TFrequencyReadout::stepRequested, this,
            [this](qint64 deltaHz) { fCalls.guarded([this, deltaHz] { Step(deltaHz); }); });
    connect(fTuner, &TFrequencyTuner::targetChanged, this,
            [this](qint64 hz) { fCalls.guarded([this, hz] { ShowTarget(hz); }); });
    // One box for a tuning that failed, however many steps it had; the next read-out shows
    // where the transceiver is.
    connect(fTuner, &TFrequencyTuner::failed, this,
            [this] { fCalls.errorBox(QStringLiteral("Frequency Did not Update")); });
    connect(fState.radio, &TRadio::HungUp, fTuner, &TFrequencyTuner::Drop);
}

TFrequencyTuner* TTuningController::Tuner() const
{
    return fTuner;
}

void TTuningController::Step(qint64 deltaHz)
{
    if (!fState.connected || !fState.radio || !fTuner)
        return;
    // What the read-out shows, should the radio know no better (tens of hertz).
    qint64 shownHz = -1;
    if (fFrequency.DigitCount() > 0) {
        QString tens = fFrequency.text();
        tens.remove(u'.');
        bool ok = false;
        const qint64 value = tens.toLongLong(&ok);
        if (ok)
            shownHz = value * 10;
    }
    fTuner->Step(deltaHz, shownHz);
}

void TTuningController::TuneTo(qint64 hz)
{
    if (fState.connected && fTuner)
        (void)fTuner->TuneTo(hz);
}

void TTuningController::Drop()
{
    if (fTuner)
        fTuner->Drop();
}

void TTuningController::ShowTarget(qint64 hz)
{
    const QString freq = QString::number(hz / 10);
    ShowReadout(&fFrequency, rig::FormatFreqStr(freq));
    if (fTargetShown)
        fTargetShown(hz);
    ShowReadout(&fBand, BandName(::LocateBandPlan(FrequencyKHz(freq))));
}

quint64 TTuningController::Mark() const
{
    return fTuner ? fTuner->SetsAsked() : 0;
}

bool TTuningController::Hides(quint64 mark) const
{
    return fTuner && (fTuner->Tuning() || fTuner->SetsAsked() != mark);
}

bool TTuningController::ShownByTuning() const
{
    // A value told while a tuning goes on is from before its target, or on its way to it.
    return fTuner && fTuner->Tuning();
}
