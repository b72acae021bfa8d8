// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of TRigCommands' handlers share: the wait for a radio job and the
// answers' small forms. Not for use outside server/RigCommands*.cpp.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "server/RigAnswer.h"
#include "server/RigModes.h"

#include <QFuture>
#include <QObject>

#include <exception>

namespace rigcmd {

// Calls done(value, code) on `context`'s thread once `future` has finished: the value
// when the job returned one, otherwise the code its exception stands for.
template <class R, class F>
void whenDone(const TRadioFuture<R>& future, QObject* context, F done)
{
    future.OnFinished(context, [done](QFuture<R> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            done(R{}, rigerr::OfException(std::current_exception()));
            return;
        }
        if (f.resultCount() == 0)
            done(R{}, rigerr::NoAnswer);
        else
            done(f.result(), rigerr::Ok);
    });
}

// A set's code: done, refused (FA) or unanswered.
inline int setOutcome(TQVCIVPort& port, bool accepted)
{
    if (accepted)
        return rigerr::Ok;
    return port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
}

inline TRigAnswer one(const QString& name, const QString& value)
{
    TRigAnswer a;
    a.add(name, value);
    return a;
}

inline TRigAnswer error(int code)
{
    return TRigAnswer::Error(code);
}

inline QString vfoName(bool vfoB)
{
    return vfoB ? QStringLiteral("VFOB") : QStringLiteral("VFOA");
}

// On the radio's thread: the selected VFO's mode set as M sets it; width 0 the mode's
// normal filter, -1 the filter it has, else the nearest.
int SetSelectedMode(TQVCIVPort& port, TRigMode mode, int width);

}  // namespace rigcmd
