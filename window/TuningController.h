// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTuningController: tuning by the mouse wheel and the keys over the frequency read-out
// (and the Scope view's clicks): the read-out asks for steps, the tuner sets them on the
// transceiver, and each target shows at once on the read-outs.
#include "window/WindowState.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class TFrequencyReadout;
class TFrequencyTuner;

class TTuningController : public QObject {
    Q_OBJECT

public:
    // Set up once the radio is; the tuner is a child of the radio, gone with it.
    // `targetShown` hears each target, in hertz, for whoever shows it besides the read-outs.
    TTuningController(QObject* parent, const TWindowState& state, TWindowCalls calls, TFrequencyReadout& frequency,
                      QLabel& band, std::function<void(qint64)> targetShown);

    TFrequencyTuner* Tuner() const;
    void Step(qint64 deltaHz);
    void TuneTo(qint64 hz);
    // Whatever was under way is dropped: meant for a port that is gone or given up.
    void Drop();
    // Taken before a read-out's frequency read; then true when that read may tell a frequency
    // from before the tuning's target, which the read-out must not show over it.
    quint64 Mark() const;
    bool Hides(quint64 mark) const;
    // A tuning shows its own target: nothing read before it lands shows.
    bool ShownByTuning() const;

private:
    void ShowTarget(qint64 hz);

    const TWindowState& fState;
    TWindowCalls fCalls;
    TFrequencyReadout& fFrequency;
    QLabel& fBand;
    std::function<void(qint64)> fTargetShown;
    QPointer<TFrequencyTuner> fTuner;
};
