// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of TRigCommands' handlers share: the wait for a radio job and the
// answers' small forms. Not for use outside server/RigCommands*.cpp.
#include "radio/Radio.h"
#include "server/RigAnswer.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <optional>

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

// As whenDone, for a typed operation: done(result, code), the code its failure's.
template <class R, class F>
void whenTyped(const TRadioFuture<R>& future, QObject* context, F done)
{
    whenDone(future, context,
             [done](const R& r, int code) { done(r, code != rigerr::Ok ? code : rigerr::OfOutcome(r)); });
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

// VFO B selected, as the radio tracks it: every client's V and the window's panel. Before
// any selection the server takes VFO A for the selected one, as `v` tells.
inline bool selectedIsB(const TRadio& radio)
{
    return radio.SelectedVfo() == TVfoSelection::B;
}

// The transceiver's VFO a client's word names, VFO A or B; nothing for the others.
inline std::optional<TVfoRef> namedVfo(TRigVfo vfo)
{
    const auto b = rigvalues::NamesVfoB(vfo);
    if (!b)
        return std::nullopt;
    return *b ? TVfoRef::B : TVfoRef::A;
}

// Whether a frequency a client sends may go to the transceiver: Ok; a bad argument; or
// refused, outside the range the transceiver tunes, and then nothing is sent.
int FrequencyCode(const QString& hzText);

}  // namespace rigcmd
