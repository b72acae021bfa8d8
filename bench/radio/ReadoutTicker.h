// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's read-out as the benchmarks run it beside other work: on every tick a
// read-out (frequency and power), each asked for once the one before it is over, and how
// long each took.
#include "radio/Radio.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class ReadoutTicker {
public:
    ReadoutTicker(TRadio& radio, int tickMs) : fRadio(radio), fTickMs(tickMs)
    {
        fTick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&fTick, &QTimer::timeout, &fContext, [this] { Tick(); });
    }

    void start() { fTick.start(fTickMs); }
    void stop() { fTick.stop(); }
    // The cycles' lengths in ms since the last take, and a fresh count.
    std::vector<double> take() { return std::exchange(fCycles, {}); }
    // Read-outs whose power read came back empty or not at all.
    int failures() const { return fFailures; }

private:
    void Tick()
    {
        if (fRunning)
            return;
        fRunning = true;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        const TRadio::ReadOutFutures f = fRadio.ReadOut(0, {}, {});
        f.power.OnFinished(&fContext, [this, started](const QFuture<QString>& power) {
            fCycles.push_back(double(started->nsecsElapsed()) / 1e6);
            if (power.isCanceled() || power.result().isEmpty())
                ++fFailures;
            fRunning = false;
        });
    }

    TRadio& fRadio;
    int fTickMs;
    QObject fContext;
    QTimer fTick;
    std::vector<double> fCycles;
    bool fRunning = false;
    int fFailures = 0;
};
