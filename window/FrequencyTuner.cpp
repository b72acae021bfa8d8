// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/FrequencyTuner.h"

#include <algorithm>

qint64 TFrequencyTuner::Clamp(qint64 hz)
{
    return std::clamp(hz, kLowestHz, kHighestHz);
}

TFrequencyTuner::TFrequencyTuner(TRadio& radio, QObject* parent) : QObject(parent), fRadio(radio) {}

qint64 TFrequencyTuner::StartingPoint(qint64 shownHz) const
{
    const auto hzOf = [](const TRadioReading& r) {
        bool ok = false;
        const qint64 hz = r.value.toLongLong(&ok);
        return ok && hz > 0 ? hz : -1;
    };
    const TRadioReading reading = fRadio.Last(TRadio::Value::FrequencyHz);
    const qint64 readHz = reading.ageMs >= 0 ? hzOf(reading) : -1;
    if (readHz >= 0 && !reading.stale)
        return readHz;
    // A reading from before a set of ours: the set tells more, unless another came since.
    if (fTakenHz >= 0 && OthersSets() == fOthersSetsAtTaken)
        return fTakenHz;
    if (shownHz > 0)
        return shownHz;
    return readHz;
}

quint64 TFrequencyTuner::OthersSets() const
{
    return fRadio.SetsAsked(TRadio::Value::Frequency) - fSetsAsked;
}

bool TFrequencyTuner::Step(qint64 deltaHz, qint64 shownHz)
{
    const qint64 from = Tuning() ? fTarget : StartingPoint(shownHz);
    if (from < 0)
        return false;
    const qint64 target = Clamp(from + deltaHz);
    if (target == from)
        return false;
    fTarget = target;
    emit targetChanged(target);
    if (!fSetOut)
        Send();
    return true;
}

bool TFrequencyTuner::TuneTo(qint64 hz)
{
    const qint64 target = Clamp(hz);
    if (Tuning() && target == fTarget)
        return false;
    fTarget = target;
    emit targetChanged(target);
    if (!fSetOut)
        Send();
    return true;
}

void TFrequencyTuner::Drop()
{
    fTarget = -1;
    ++fTuning;
}

void TFrequencyTuner::Send()
{
    const qint64 hz = fTarget;
    const quint64 tuning = fTuning;
    fSetOut = true;
    ++fSetsAsked;
    // Marked as a set of the frequency, so that nobody answers with the one before it.
    TRadioFuture<TRadioOutcome> set = fRadio.SetFrequencyHz(hz);
    const quint64 othersSets = OthersSets();
    set.OnFinished(this, [this, tuning, hz, othersSets](const QFuture<TRadioOutcome>& done) {
        bool taken = false;
        try {
            taken = !done.isCanceled() && done.result().ok();
        } catch (...) {
            // The port closed or went away: as failed a set as a refused one.
        }
        Ended(tuning, hz, othersSets, taken);
    });
}

void TFrequencyTuner::Ended(quint64 tuning, qint64 hz, quint64 othersSets, bool taken)
{
    fSetOut = false;
    if (taken) {
        fTakenHz = hz;
        fOthersSetsAtTaken = othersSets;
    }
    if (tuning != fTuning) {
        // The set of a tuning given up; one begun since goes on from here.
        if (Tuning())
            Send();
        return;
    }
    if (!taken) {
        fTarget = -1;
        ++fTuning;
        emit failed();
        return;
    }
    if (fTarget != hz) {
        Send();
        return;
    }
    fTarget = -1;
    emit settled(hz);
}
