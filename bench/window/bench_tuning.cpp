// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a turn of the mouse wheel over the frequency read-out puts its set frame on the
// line: from the wheel event to the simulated transceiver holding the whole frame, with the
// radio idle and with the automatic read-out running, at 9600 bits per second.
// Usage: bench_tuning [steps-per-phase]
#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "radio/Radio.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/FakeMessageBoxes.h"
#include "window/CIVSelect.h"
#include "window/FrequencyReadout.h"
#include "window/FrequencyTuner.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerSecond = 9600;
// The set frame: FE FE 94 E0 05, five frequency bytes, FD.
constexpr int kSetFrameBytes = 11;
// A read-out cycle at that rate, rounded up: the most a step can meet under way.
constexpr int kReadoutCycleMs = 80;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void wheel(TFrequencyReadout& r, int digit, int angle)
{
    const QPoint at = r.DigitRect(digit).center();
    QWheelEvent e(QPointF(at), QPointF(r.mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&r, &e);
}

// Milliseconds from each wheel step to its set frame at the transceiver; failures counted.
std::vector<double> measure(civsim::SimulatedTransceiver& sim, TCIVControl& window, int steps, int& failures)
{
    auto* readout = window.findChild<TFrequencyReadout*>(QStringLiteral("FrequencyLbl"));
    TFrequencyTuner* tuner = window.FrequencyTuner();
    std::vector<double> ms;
    for (int i = 0; i < steps + 3; ++i) {
        // Let a tick that began get under way, as an operator's turn would meet it.
        runFor(7 + i % 11);
        sim.clearLog();
        std::atomic<bool> seen{false};
        Clock::time_point at{};
        std::thread watcher([&] {
            // A set frame ends the wait; a read-out's frames before it are passed over.
            for (int frames = 1; frames < 16; ++frames) {
                if (!sim.waitForFrames(frames, 2000))
                    return;
                const QStringList log = sim.frameLog();
                if (log.size() >= frames && log[frames - 1].startsWith(QStringLiteral("FEFE94E005"))) {
                    at = Clock::now();
                    seen = true;
                    return;
                }
            }
        });
        // Up and down in turn, so the frequency stays where it was.
        const auto start = Clock::now();
        wheel(*readout, 4, i % 2 ? -TFrequencyReadout::kNotch : TFrequencyReadout::kNotch);
        QDeadlineTimer deadline(5000);
        while (tuner->Tuning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        watcher.join();
        if (!seen || tuner->Tuning()) {
            ++failures;
            continue;
        }
        if (i >= 3)  // the first steps warm caches and the scheduler
            ms.push_back(std::chrono::duration<double, std::milli>(at - start).count());
    }
    return ms;
}

void print(const char* while_, const std::vector<double>& ms, int failures, double wireMs, bool goal)
{
    const double median = percentile(ms, 50), p95 = percentile(ms, 95);
    const double worst = ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end());
    std::printf("wheel step to its set frame at the transceiver, %s: %zu steps, %d failed\n", while_, ms.size(),
                failures);
    std::printf("  median %8.2f ms  p95 %8.2f ms  max %8.2f ms  (above the frame's wire time on this line, %.2f ms)\n",
                median - wireMs, p95 - wireMs, worst - wireMs, wireMs);
    if (goal)
        std::printf("FIGURE|wheel step to its set frame above wire time, %s (median; p95)|%.2f ms; %.2f ms|median "
                    "under 5 ms|%s\n",
                    while_, median - wireMs, p95 - wireMs,
                    failures == 0 && median >= 0 && median - wireMs < 5.0 ? "met" : "missed");
    else
        std::printf("FIGURE|wheel step to its set frame above wire time, %s (median; max)|%.2f ms; %.2f ms|never "
                    "more than a read-out cycle (%d ms) late|%s\n",
                    while_, median - wireMs, worst - wireMs, kReadoutCycleMs,
                    failures == 0 && worst >= 0 && worst - wireMs < kReadoutCycleMs ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    civsim::Options options;
    options.bitsPerSecond = kBitsPerSecond;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    auto boxes = std::make_shared<FakeMessageBoxes>();
    boxes->echo = true;
    boxes->countOnly = true;
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    services.boxes = boxes;
    {
        TCIVControl window(nullptr, services);
        window.show();
        QCoro::waitFor(window.OpenBtnClick());
        QCoro::waitFor(window.RefreshDisplay());
        if (!window.IAmConnected()) {
            std::fprintf(stderr, "the window did not connect to %s\n", qPrintable(sim.portPath()));
            return 1;
        }
        // A pseudo-terminal takes a written frame at once: the controller's frames meet no
        // wire time on their way to the transceiver, whose own replies are paced.
        const double wireMs = 0.0;
        std::printf("set frame: %d bytes, %.2f ms on a line at %d bit/s; the pseudo-terminal adds none\n",
                    kSetFrameBytes, kSetFrameBytes * 10 * 1000.0 / kBitsPerSecond, kBitsPerSecond);

        int failures = 0;
        print("the radio idle", measure(sim, window, steps, failures), failures, wireMs, true);

        window.SetTimer(true);
        runFor(300);
        failures = 0;
        print("the read-out running", measure(sim, window, steps, failures), failures, wireMs, false);
        window.SetTimer(false);
        runFor(100);
    }
    sim.stop();
    return boxes->boxCount == 0 ? 0 : 1;
}
