// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/HandlerRunner.h"

#include <QTimer>

#include <memory>

THandlerRunner::THandlerRunner(QObject* parent, ErrorSink onError) : QObject(parent), fOnError(std::move(onError)) {}

void THandlerRunner::Queue(Handler handler)
{
    if (fClosed)
        return;
    fQueue.push_back(std::move(handler));
    if (!fRunning)
        StartNext();
}

bool THandlerRunner::RunTick(Handler tick)
{
    if (fClosed || !Idle())
        return false;
    RunOne(std::move(tick), true);
    return true;
}

void THandlerRunner::EndTick()
{
    if (TickRunning()) {
        fEndTick = true;
        *fRunningEnded = true;
    }
}

void THandlerRunner::EndRunning()
{
    if (fRunning) {
        fEndRunning = true;
        *fRunningEnded = true;
    }
}

void THandlerRunner::StartNext()
{
    if (fClosed || fRunning || fQueue.empty())
        return;
    Handler next = std::move(fQueue.front());
    fQueue.pop_front();
    RunOne(std::move(next), false);
}

QCoro::Task<> THandlerRunner::RunOne(Handler handler, bool tick)
{
    fRunning = true;
    fRunningTick = tick;
    fEndTick = false;
    fEndRunning = false;
    fRunningEnded = std::make_shared<std::atomic<bool>>(false);
    try {
        auto running = handler();
        co_await running;
    } catch (const Ended&) {
        // Ended on purpose: nothing to report.
    } catch (...) {
        // The report's box keeps this handler running, so no tick starts while it is up.
        if (!fClosed)
            fOnError();
    }
    fRunning = false;
    fRunningTick = false;
    // Work asked for ahead outside any handler must not find this one's end.
    fRunningEnded = std::make_shared<std::atomic<bool>>(false);
    // The next one starts from the event loop, so a run of handlers that do not wait
    // cannot stack up.
    if (!fClosed && !fQueue.empty() && !fNextPosted) {
        fNextPosted = true;
        QTimer::singleShot(0, this, [this] {
            fNextPosted = false;
            StartNext();
        });
    }
}

void THandlerRunner::ThrowIfEnded() const
{
    if (fClosed || fEndRunning || (fRunningTick && fEndTick))
        throw Ended{};
}

void THandlerRunner::Close()
{
    fClosed = true;
    *fRunningEnded = true;
    fQueue.clear();
    while (!fSuspended.empty()) {
        const auto it = fSuspended.begin();
        const std::coroutine_handle<> h = it->second;
        fSuspended.erase(it);
        h.resume();
    }
}

void THandlerRunner::Resume(quint64 key)
{
    const auto it = fSuspended.find(key);
    if (it == fSuspended.end())
        return;  // ended already, by Close
    const std::coroutine_handle<> h = it->second;
    fSuspended.erase(it);
    h.resume();
}
