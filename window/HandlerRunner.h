// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// THandlerRunner: runs the window's handlers one at a time, in the order they were asked
// for, each as a coroutine that awaits its exchanges instead of blocking. A tick of the
// read-out never waits: it runs only when nothing else does.
//
// Why coroutines: a handler such as a band switch is a short algorithm of several
// exchanges with decisions between them. Awaiting each exchange keeps that algorithm in
// one piece, in the order of its steps; a chain of callbacks would cut it into as many
// functions as it has exchanges and spread its locals over the object.
//
// The runner, not the caller, decides whether an awaiting handler goes on: once its tick
// or handler was ended (read-out switched off, hang-up) or the window is closing, the
// handler stops at its next await, where the exchange before it has just ended.
//
// Handlers name what they await (`auto read = Await(...); co_await read;`): the compiler
// we build with destroys some temporaries of a co_await expression twice.
#include "radio/RadioFuture.h"

#include <QObject>

#include <QCoroTask>

#include <atomic>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>

class THandlerRunner : public QObject {
public:
    using Handler = std::function<QCoro::Task<>()>;
    // Told what escaped a handler (inside a catch block).
    using ErrorSink = std::function<void()>;

    THandlerRunner(QObject* parent, ErrorSink onError);

    // An operator's handler: runs after all asked before it.
    void Queue(Handler handler);
    // A tick: runs now if nothing runs or waits, else is skipped (false).
    bool RunTick(Handler tick);

    // Nothing runs or waits.
    bool Idle() const { return !fRunning && fQueue.empty(); }
    // An operator's handler runs or waits (a tick does not count).
    bool OperatorPending() const { return (fRunning && !fRunningTick) || !fQueue.empty(); }
    bool TickRunning() const { return fRunning && fRunningTick; }

    // The running tick ends at its next await.
    void EndTick();
    // The running handler, tick or not, ends at its next await.
    void EndRunning();
    // Set, from then on, once the running handler is ended (its tick, it, or the runner);
    // for work asked for ahead of the await that would end it. Any thread may read it.
    std::shared_ptr<const std::atomic<bool>> RunningEnded() const { return fRunningEnded; }
    // Handlers not yet started are forgotten.
    void DropQueued() { fQueue.clear(); }
    // Nothing runs any more; every awaiting handler is ended now. The futures awaited
    // must have finished (their radio is gone).
    void Close();

    template <class T>
    class Awaiter;
    // co_await Await(future): the future's result, or the end of the handler.
    template <class T>
    Awaiter<T> Await(TRadioFuture<T> future)
    {
        return Awaiter<T>(*this, std::move(future));
    }

private:
    // Thrown at an await to end a handler quietly.
    struct Ended {};

    QCoro::Task<> RunOne(Handler handler, bool tick);
    void StartNext();
    void ThrowIfEnded() const;
    template <class T>
    void Suspend(std::coroutine_handle<> handle, const TRadioFuture<T>& future);
    void Resume(quint64 key);

    ErrorSink fOnError;
    std::deque<Handler> fQueue;
    bool fRunning = false;
    bool fRunningTick = false;
    bool fEndTick = false;
    bool fEndRunning = false;
    bool fClosed = false;
    bool fNextPosted = false;
    std::shared_ptr<std::atomic<bool>> fRunningEnded = std::make_shared<std::atomic<bool>>(false);
    std::map<quint64, std::coroutine_handle<>> fSuspended;  // by the key its future resumes
    quint64 fLastKey = 0;
};

template <class T>
class THandlerRunner::Awaiter {
public:
    Awaiter(THandlerRunner& runner, TRadioFuture<T> future) : fRunner(runner), fFuture(std::move(future)) {}
    bool await_ready() const { return fFuture.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle) { fRunner.Suspend(handle, fFuture); }
    T await_resume()
    {
        fRunner.ThrowIfEnded();
        if constexpr (std::is_void_v<T>)
            fFuture.waitForFinished();  // finished: this only rethrows what the job threw
        else
            return fFuture.result();
    }

private:
    THandlerRunner& fRunner;
    TRadioFuture<T> fFuture;
};

template <class T>
void THandlerRunner::Suspend(std::coroutine_handle<> handle, const TRadioFuture<T>& future)
{
    const quint64 key = ++fLastKey;
    fSuspended[key] = handle;
    // Told once, from the event loop, on the runner's thread and only while the runner
    // lives; also when the job threw. Never from inside this call, so the handler has
    // suspended by the time it is resumed.
    future.OnFinished(this, [this, key](const QFuture<T>&) { Resume(key); });
}
