// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFrequencyTuner: tuning in steps, as the mouse wheel and the keys over the frequency
// read-out ask for it. Each step moves a target at once; the transceiver follows with as
// few sets as it can take: at most one set is asked for or running at a time, and when it
// ends the newest target goes next, so a quick run of steps costs a few sets and the last
// one is where the run ended. Lives on the thread that asks the radio for jobs.
#include "radio/Radio.h"
#include "rig/Capabilities.h"

#include <QObject>
#include <QtGlobal>

class TFrequencyTuner : public QObject {
    Q_OBJECT

public:
    // The frequencies the transceiver tunes; a set outside them it refuses.
    static constexpr qint64 kLowestHz = rig::Transceiver().lowestHz;
    static constexpr qint64 kHighestHz = rig::Transceiver().highestHz;
    static qint64 Clamp(qint64 hz);

    explicit TFrequencyTuner(TRadio& radio, QObject* parent = nullptr);

    // Moves the target by deltaHz from the target under way, else from the frequency last
    // known: the radio's fresh reading, the frequency this tuner last set, what the window
    // shows (shownHz, -1 for nothing) or the radio's older reading, in that order. False,
    // and nothing told or sent, when no frequency is known or the target stays where it is.
    bool Step(qint64 deltaHz, qint64 shownHz = -1);
    // Moves the target to hz (clamped), as a click on the scope asks; false when it is the
    // target under way already.
    bool TuneTo(qint64 hz);
    // Gives up the tuning under way (a disconnect, a hang-up): nothing more is sent for it
    // and nothing told of it. A set already asked for still ends on its own.
    void Drop();

    // A tuning is under way: the transceiver has not yet taken its target.
    bool Tuning() const { return fTarget >= 0; }
    // The target under way, -1 with none.
    qint64 Target() const { return fTarget; }
    // How many sets this tuner has asked for so far: a read asked for while this was less
    // may tell the frequency from before one of them.
    quint64 SetsAsked() const { return fSetsAsked; }

signals:
    // The new target, told at each step that moves it.
    void targetChanged(qint64 hz);
    // The transceiver took the target; the tuning is over.
    void settled(qint64 hz);
    // A set was not taken (no answer, refused, the port gone): the tuning is over, once.
    void failed();

private:
    // The frequency a step starts from when no tuning is under way; -1 for none known.
    qint64 StartingPoint(qint64 shownHz) const;
    void Send();
    void Ended(quint64 tuning, qint64 hz, quint64 othersSets, bool taken);

    TRadio& fRadio;
    qint64 fTarget = -1;
    bool fSetOut = false;  // a set is asked for or running
    quint64 fTuning = 0;   // which tuning a set belongs to; Drop starts a new one
    quint64 fSetsAsked = 0;
    // The last frequency a set of this tuner put on the transceiver, and how many frequency
    // sets others had asked the radio for by then: while none follow, it is the
    // transceiver's frequency as far as a set goes (a later set of ours that failed moved
    // nothing, or nothing known).
    qint64 fTakenHz = -1;
    quint64 fOthersSetsAtTaken = 0;
    quint64 OthersSets() const;
};
