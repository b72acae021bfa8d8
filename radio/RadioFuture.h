// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRadioFuture: the future of a job of the radio, with one way of its own to hear that
// the job is over. The radio tells its completion exactly once, after the job's future
// has finished, and each waiter's callback runs exactly once, whether it was attached
// before the job ended or after.
//
// Why not QFuture::then(): a continuation attached while the job is ending can run twice
// with the Qt we build on, the second time on an emptied promise (a crash); and with the
// port closed, a job ends within microseconds of being asked, so that race is common.
#include <QFuture>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPromise>
#include <QPointer>
#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The radio's side of one job's end.
class TRadioCompletion {
public:
    // `relay` lives on the thread that asks for jobs and outlives every job that may
    // still finish; callbacks reach their contexts through it.
    explicit TRadioCompletion(QObject* relay) : fRelay(relay) {}

    // Calls done() once on context's thread (the relay's), from the event loop, after
    // the job has finished; never when context is gone by then. Any thread.
    void OnFinished(QObject* context, std::function<void()> done)
    {
        Q_ASSERT(context && fRelay && context->thread() == fRelay->thread());
        QMutexLocker lock(&fMutex);
        if (!fFinished) {
            fWaiters.push_back({QPointer<QObject>(context), std::move(done)});
            return;
        }
        lock.unlock();
        Post(QPointer<QObject>(context), std::move(done));
    }

    // Where callbacks are posted; null once the radio is gone.
    QObject* Relay() const { return fRelay; }

    // The job's future has finished. Called once, by the radio.
    void Finish()
    {
        std::vector<Waiter> waiters;
        {
            QMutexLocker lock(&fMutex);
            if (fFinished)
                return;
            fFinished = true;
            waiters.swap(fWaiters);
        }
        for (Waiter& w : waiters)
            Post(std::move(w.context), std::move(w.done));
    }

private:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> done;
    };

    // Posted to the relay, whose thread is the context's, so the context is looked at on
    // the thread that may delete it.
    void Post(QPointer<QObject> context, std::function<void()> done)
    {
        if (!fRelay)
            return;  // the radio is gone, and with it whoever waited
        QMetaObject::invokeMethod(
            fRelay,
            [context = std::move(context), done = std::move(done)] {
                if (context)
                    done();
            },
            Qt::QueuedConnection);
    }

    QPointer<QObject> fRelay;
    QMutex fMutex;
    bool fFinished = false;
    std::vector<Waiter> fWaiters;
};

template <class T>
class TRadioFuture;

// The promise of a job and its completion, ended together. One that is freed unended
// (its job dropped, or thrown away with the queue) ends with `dropped`, so no waiter
// is left waiting.
template <class T>
class TRadioPromise {
public:
    TRadioPromise(QObject* relay, std::function<std::exception_ptr()> dropped)
        : fCompletion(std::make_shared<TRadioCompletion>(relay)), fDropped(std::move(dropped))
    {
        fPromise.start();
    }
    TRadioPromise(const TRadioPromise&) = delete;
    TRadioPromise& operator=(const TRadioPromise&) = delete;
    ~TRadioPromise()
    {
        if (!fEnded) {
            if (fDropped)
                fPromise.setException(fDropped());
            Finish();
        }
    }

    TRadioFuture<T> Future() { return TRadioFuture<T>(fPromise.future(), fCompletion); }
    QPromise<T>& Promise() { return fPromise; }
    // The result or exception is in: the future finishes, then its waiters are told.
    void Finish()
    {
        fEnded = true;
        fPromise.finish();
        fCompletion->Finish();
    }

private:
    QPromise<T> fPromise;
    std::shared_ptr<TRadioCompletion> fCompletion;
    std::function<std::exception_ptr()> fDropped;
    bool fEnded = false;
};

template <class T>
class TRadioFuture : public QFuture<T> {
public:
    // A future of no job: finished and cancelled; its callbacks run at the next turn.
    TRadioFuture() = default;
    TRadioFuture(QFuture<T> future, std::shared_ptr<TRadioCompletion> completion)
        : QFuture<T>(std::move(future)), fCompletion(std::move(completion))
    {
    }

    // Calls done(future) once on context's thread after the job has finished (its result
    // or exception is there then). The context must live on the thread that asked the
    // radio for jobs.
    template <class F>
    void OnFinished(QObject* context, F done) const
    {
        QFuture<T> plain = *this;
        std::function<void()> call = [plain, done = std::move(done)]() mutable { done(plain); };
        if (fCompletion) {
            fCompletion->OnFinished(context, std::move(call));
        } else {
            QMetaObject::invokeMethod(
                context, [call = std::move(call)]() mutable { call(); }, Qt::QueuedConnection);
        }
    }

    // Not on a job's future: attached while the job ends, it can run twice (see above).
    template <class... A>
    void then(A&&...) const = delete;

    // co_await in a coroutine that runs on the thread that asked for the job: resumed
    // there from the event loop once the job is over; the job's result, or its exception.
    auto operator co_await() const
    {
        struct Awaiter {
            TRadioFuture<T> future;
            bool await_ready() const { return future.isFinished(); }
            bool await_suspend(std::coroutine_handle<> handle) const
            {
                QObject* relay = future.fCompletion ? future.fCompletion->Relay() : nullptr;
                if (!relay)
                    return false;  // nothing to wait for: no job, or its radio is gone
                future.OnFinished(relay, [handle](const QFuture<T>&) { handle.resume(); });
                return true;
            }
            T await_resume() const
            {
                if constexpr (std::is_void_v<T>)
                    QFuture<T>(future).waitForFinished();
                else
                    return QFuture<T>(future).result();
            }
        };
        return Awaiter{*this};
    }

private:
    std::shared_ptr<TRadioCompletion> fCompletion;
};
