// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum scope: its observers, each given the newest sweep only, the output
// switched on for them and put back as found, and the scope's settings.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "radio/RadioJob.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>
#include <map>
#include <optional>

namespace {

// One observer: the sweep waiting for it, and whether a call to it is queued.
struct Observer {
    // Held as a QPointer so it reads null once the object is destroyed; DeliverSweep then skips
    // this observer, and the queued call is posted to this object.
    QPointer<QObject> context;
    TRadio::ScopeCallback onSweep;
    QMutex mutex;  // guards what follows
    // Holds at most one sweep: each new sweep overwrites one not yet handed on, so a slow observer
    // gets only the newest.
    std::optional<rig::TScopeSweep> slot;
    // True from posting a call until that call runs; while it is true, later sweeps only replace
    // the slot. The removed flag below lets a call already posted return without calling onSweep.
    bool pending = false;
    bool removed = false;
};

}  // namespace

struct TRadio::ScopeHub {
    mutable QMutex mutex;  // guards the observers and nextId
    std::map<int, std::shared_ptr<Observer>> observers;
    int nextId = 1;
    // Atomic, so the getters below read these without taking the hub's mutex.
    std::atomic<quint64> received{0};
    std::atomic<quint64> dropped{0};
    std::atomic<bool> outputOn{false};  // switched on by this radio, not yet put back
    // The radio's thread: as found before it was switched on; -1 unknown.
    int foundDisplay = -1;
    // Results of GetScopeOn and GetScopeOutput taken just before switching on; ReleaseScope
    // restores from them.
    int foundOutput = -1;

    bool wanted() const
    {
        QMutexLocker lock(&mutex);
        return !observers.empty();
    }
};

std::shared_ptr<TRadio::ScopeHub> TRadio::NewScopeHub()
{
    return std::make_shared<ScopeHub>();
}

// Ids come from nextId under the mutex, starting at 1. Only the observer that finds the map empty
// queues the job that switches the output on; later ones share that output.
int TRadio::AddScopeObserver(QObject* context, ScopeCallback onSweep)
{
    auto observer = std::make_shared<Observer>();
    observer->context = context;
    observer->onSweep = std::move(onSweep);
    bool first = false;
    int id = 0;
    {
        QMutexLocker lock(&fScope->mutex);
        id = fScope->nextId++;
        first = fScope->observers.empty();
        fScope->observers.emplace(id, std::move(observer));
    }
    if (first)
        Run<TRadioOutcome>(Op::ScopeOutput, [this](TQVCIVPort& port, bool) {
            // KeepScope asks wanted() again on the radio's thread, so an observer removed before
            // this job runs leaves the output untouched.
            KeepScope(port);
            return TRadioOutcome{};
        });
    return id;
}

// An unknown id does nothing, so removing the same id twice is harmless.
void TRadio::RemoveScopeObserver(int id)
{
    bool last = false;
    {
        QMutexLocker lock(&fScope->mutex);
        const auto it = fScope->observers.find(id);
        if (it == fScope->observers.end())
            return;
        {
            // A call already posted holds its own shared_ptr to this observer; marking it removed
            // and emptying the slot stops it from delivering after removal.
            QMutexLocker own(&it->second->mutex);
            it->second->removed = true;
            it->second->slot.reset();
        }
        fScope->observers.erase(it);
        last = fScope->observers.empty();
    }
    // Only the removal that empties the map queues the job that puts the output back.
    if (last)
        Run<TRadioOutcome>(Op::ScopeOutput, [this](TQVCIVPort& port, bool) {
            KeepScope(port);
            return TRadioOutcome{};
        });
}

quint64 TRadio::ScopeSweepsReceived() const
{
    return fScope->received;
}

quint64 TRadio::ScopeSweepsDropped() const
{
    return fScope->dropped;
}

bool TRadio::ScopeOutputOn() const
{
    return fScope->outputOn;
}

// Copies the shared_ptrs under the hub's mutex, then releases it before locking each observer. An
// observer removed in between is caught by its removed flag.
void TRadio::DeliverSweep(const rig::TScopeSweep& sweep)
{
    ++fScope->received;
    std::vector<std::shared_ptr<Observer>> observers;
    {
        QMutexLocker lock(&fScope->mutex);
        observers.reserve(fScope->observers.size());
        for (const auto& [id, o] : fScope->observers)
            observers.push_back(o);
    }
    for (const std::shared_ptr<Observer>& o : observers) {
        QMutexLocker lock(&o->mutex);
        if (o->removed || !o->context)
            continue;
        // The newer sweep takes the older one's place; one call is queued at a time.
        o->slot = sweep;
        // exchange returns the old flag: if a call is already posted, it will take the slot just
        // replaced. Three sweeps arriving before it runs leave only the third, and onSweep is
        // called once with it.
        if (std::exchange(o->pending, true))
            continue;
        QMetaObject::invokeMethod(
            o->context.data(),
            [o] {
                std::optional<rig::TScopeSweep> taken;
                {
                    QMutexLocker own(&o->mutex);
                    // Pending is cleared in the same locked step as the slot is taken, so a sweep
                    // arriving after this posts a fresh call rather than being stranded.
                    o->pending = false;
                    if (o->removed)
                        return;
                    taken.swap(o->slot);
                }
                // onSweep runs without the observer's mutex held, so it may add or remove
                // observers without deadlocking on that mutex.
                if (taken)
                    o->onSweep(*taken);
            },
            Qt::QueuedConnection);
    }
}

// Overwrites the count rather than adding to it.
void TRadio::NoteScopeCounts(const TQVCIVPort& port)
{
    // The link's count is of its own port's life: a new link starts at 0 only with a new radio.
    fScope->dropped = port.ScopeSweepsDropped();
}

void TRadio::KeepScope(TQVCIVPort& port)
{
    // With the port closed nothing is sent and outputOn keeps its value.
    if (!port.IsOpen())
        return;
    const bool want = fScope->wanted();
    if (want && !fScope->outputOn) {
        fScope->foundDisplay = port.GetScopeOn();
        fScope->foundOutput = port.GetScopeOutput();
        // The display is switched on only when not reported as on (1), so a 0 or an unknown
        // reading both switch it.
        if (fScope->foundDisplay != 1)
            port.SetScopeOn(true);
        // outputOn follows whether the port accepted the switch; if it refused, the flag stays
        // false and the next KeepScope tries again.
        fScope->outputOn = port.SetScopeOutput(true);
    } else if (!want && fScope->outputOn) {
        ReleaseScope(port);
    }
}

void TRadio::ReleaseScope(TQVCIVPort& port)
{
    if (!fScope->outputOn)
        return;
    // With no port nothing can be sent, so the flag is just cleared.
    if (!port.IsOpen()) {
        fScope->outputOn = false;
        return;
    }
    // As found: an output that was on before stays on; unknown is taken as off. Not put
    // back (a stopped line, no answer), it is still owed: the radio's end tries again.
    const bool off = fScope->foundOutput == 1 || port.SetScopeOutput(false);
    // Only a display found off (0) is switched off again; an unknown reading (-1) leaves it on.
    if (fScope->foundDisplay == 0)
        port.SetScopeOn(false);
    fScope->outputOn = !off;
}

void TRadio::ForgetScope()
{
    // Clears the flag without sending anything to the port.
    fScope->outputOn = false;
}

// ---- Settings ----

namespace {

// The value is set only when ok; otherwise the failure comes from radiojob::FailureOf, given the
// port and whether it was open.
template <class T>
TRadioResult<T> scopeRead(TQVCIVPort& port, bool wasOpen, T value, bool ok)
{
    TRadioResult<T> r;
    if (ok)
        r.value = value;
    else
        r.failure = radiojob::FailureOf(port, wasOpen);
    return r;
}

TRadioOutcome scopeSet(TQVCIVPort& port, bool wasOpen, bool accepted)
{
    return accepted ? TRadioOutcome{} : TRadioOutcome{radiojob::FailureOf(port, wasOpen)};
}

// Returned before anything is sent when an argument is out of range.
TRadioOutcome invalid()
{
    return TRadioOutcome{TRadioFailure::Invalid};
}

}  // namespace

TRadioFuture<TRadioOutcome> TRadio::SetScopeMode(int mode)
{
    return Run<TRadioOutcome>(Op::SetScope, [mode](TQVCIVPort& port, bool wasOpen) {
        // The range is checked inside the job against rig::Transceiver(). With modes = 4, mode 3
        // is sent and mode 4 returns Invalid.
        if (mode < 0 || mode >= rig::Transceiver().scope.modes)
            return invalid();
        return scopeSet(port, wasOpen, port.SetScopeMode(mode));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetScopeSpan(qint64 halfWidthHz)
{
    return Run<TRadioOutcome>(Op::SetScope, [halfWidthHz](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsScopeSpan(halfWidthHz))
            return invalid();
        return scopeSet(port, wasOpen, port.SetScopeSpan(halfWidthHz));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetScopeSpeed(int speed)
{
    return Run<TRadioOutcome>(Op::SetScope, [speed](TQVCIVPort& port, bool wasOpen) {
        if (speed < 0 || speed >= rig::Transceiver().scope.speeds)
            return invalid();
        return scopeSet(port, wasOpen, port.SetScopeSpeed(speed));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetScopeHold(bool on)
{
    return Run<TRadioOutcome>(
        Op::SetScope, [on](TQVCIVPort& port, bool wasOpen) { return scopeSet(port, wasOpen, port.SetScopeHold(on)); });
}

TRadioFuture<TRadioOutcome> TRadio::SetScopeReferenceLevel(int tenthsDb)
{
    return Run<TRadioOutcome>(Op::SetScope, [tenthsDb](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsScopeReferenceLevel(tenthsDb))
            return invalid();
        return scopeSet(port, wasOpen, port.SetScopeReferenceLevel(tenthsDb));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetScopeFixedEdge(int edge)
{
    return Run<TRadioOutcome>(Op::SetScope, [edge](TQVCIVPort& port, bool wasOpen) {
        // Edges count from 1: with fixedEdges = 3, edges 1 to 3 are sent, and 0 or 4 return
        // Invalid.
        if (edge < 1 || edge > rig::Transceiver().scope.fixedEdges)
            return invalid();
        return scopeSet(port, wasOpen, port.SetScopeFixedEdge(edge));
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadScopeMode()
{
    return Run<TRadioResult<int>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeMode();
        // A negative reading is taken as failure.
        return scopeRead(port, wasOpen, v, v >= 0);
    });
}

TRadioFuture<TRadioResult<qint64>> TRadio::ReadScopeSpan()
{
    return Run<TRadioResult<qint64>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const qint64 v = port.GetScopeSpan();
        return scopeRead(port, wasOpen, v, v >= 0);
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadScopeSpeed()
{
    return Run<TRadioResult<int>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeSpeed();
        return scopeRead(port, wasOpen, v, v >= 0);
    });
}

TRadioFuture<TRadioResult<bool>> TRadio::ReadScopeHold()
{
    return Run<TRadioResult<bool>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeHold();
        // Only 1 reads as true and any negative value fails, so another positive value reads as
        // false.
        return scopeRead(port, wasOpen, v == 1, v >= 0);
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadScopeReferenceLevel()
{
    return Run<TRadioResult<int>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeReferenceLevel();
        // The level may be negative, so failure is signalled by TQVCIVPort::kNoScopeLevel rather
        // than by a negative value.
        return scopeRead(port, wasOpen, v, v != TQVCIVPort::kNoScopeLevel);
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadScopeFixedEdge()
{
    return Run<TRadioResult<int>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeFixedEdge();
        return scopeRead(port, wasOpen, v, v >= 0);
    });
}

TRadioFuture<TRadioResult<bool>> TRadio::ReadScopeOn()
{
    return Run<TRadioResult<bool>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeOn();
        return scopeRead(port, wasOpen, v == 1, v >= 0);
    });
}

TRadioFuture<TRadioResult<bool>> TRadio::ReadScopeOutput()
{
    return Run<TRadioResult<bool>>(Op::ReadScope, [](TQVCIVPort& port, bool wasOpen) {
        const int v = port.GetScopeOutput();
        return scopeRead(port, wasOpen, v == 1, v >= 0);
    });
}
