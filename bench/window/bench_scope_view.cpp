// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view fed synthetic sweeps at the transceiver's full rate (one sweep's wire time
// apart): a sweep's arrival to its line painted, the window's CPU while it paints every
// sweep, and the resident memory with a full waterfall history. Offscreen; run it again with
// QT_SCALE_FACTOR=2 for the doubled figures.
// Usage: bench_scope_view [seconds]; CIV_SCOPE_PICTURE=<file.png> saves the view at the end.
#include "rig/Capabilities.h"
#include "rig/ScopeSweep.h"
#include "tests/support/ProcessFigures.h"
#include "window/ScopeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// 597 bytes at 115200 bit/s, 10 bits a byte.
constexpr double kSweepWireMs = rig::Transceiver().scope.sweepWireBytes * 10.0 * 1000.0 / 115200.0;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

// A noisy floor with three signals that drift a little from sweep to sweep.
void Fill(rig::TScopeSweep& s, int k)
{
    s.lowHz = 14'050'000;
    s.highHz = 14'100'000;
    for (std::size_t i = 0; i < rig::kScopePoints; ++i) {
        std::size_t h = (i + 1) * 2654435761u ^ (static_cast<std::size_t>(k) + 1) * 40503u;
        h ^= h >> 13;
        const int noise = static_cast<int>((h * 2246822519u >> 7) % 13);
        s.amplitudes[i] = static_cast<quint8>(18 + noise);
    }
    for (const auto& [at, level] : {std::pair{120, 90}, std::pair{237 + k % 3, 140}, std::pair{400, 70}})
        for (int d = -3; d <= 3; ++d)
            s.amplitudes[static_cast<std::size_t>(at + d)] = static_cast<quint8>(
                std::max<int>(s.amplitudes[static_cast<std::size_t>(at + d)], level - 12 * std::abs(d)));
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    TScopeView view;
    view.resize(1200, 800);
    view.show();
    TScopeWidget* scope = view.Scope();

    std::vector<double> latencies;
    rig::TScopeSweep sweep;
    int k = 0;
    qint64 lastPainted = 0;
    // After each paint: how long from the sweep's arrival to its line on the screen.
    QTimer sweeps;
    sweeps.setTimerType(Qt::PreciseTimer);
    sweeps.setInterval(static_cast<int>(std::lround(kSweepWireMs)));
    QObject::connect(&sweeps, &QTimer::timeout, &view, [&] {
        if (scope->PaintedSweepNs() != lastPainted && scope->PaintedSweepNs() != 0) {
            lastPainted = scope->PaintedSweepNs();
            latencies.push_back(static_cast<double>(scope->PaintedNs() - lastPainted) / 1e6);
        }
        Fill(sweep, k++);
        sweep.timestampNs = NowNs();
        view.setSweep(sweep);
    });
    // A full history first, so that the memory figure is the waterfall's most.
    for (int i = 0; i < scope->Waterfall().History(); ++i) {
        Fill(sweep, k++);
        view.setSweep(sweep);
    }
    const int prefilled = k;
    sweeps.start();

    const double cpu0 = CpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuMilliseconds() - cpu0;
    const double pct = 100.0 * cpu / static_cast<double>(wall.elapsed());
    sweeps.stop();

    const double median = Percentile(latencies, 50);
    const double p99 = Percentile(latencies, 99);
    const double scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    const double cpuGoal = scale > 1.5 ? 8.0 : 5.0;
    std::printf("%d sweeps in %lld ms (%.1f a second), %zu painted, scale %.1f\n", k - prefilled,
                static_cast<long long>(wall.elapsed()), 1000.0 * (k - prefilled) / static_cast<double>(wall.elapsed()),
                latencies.size(), scale);
    std::printf("FIGURE|scope sweep to its line painted at %.0fx (median)|%.2f ms|under 10 ms|%s\n", scale, median,
                median >= 0 && median < 10 ? "met" : "missed");
    std::printf("FIGURE|scope sweep to its line painted at %.0fx (p99)|%.2f ms|under %.1f ms|%s\n", scale, p99,
                kSweepWireMs, p99 >= 0 && p99 < kSweepWireMs ? "met" : "missed");
    std::printf("FIGURE|scope window CPU at the full sweep rate at %.0fx|%.2f %% of one core|under %.0f %%|%s\n", scale,
                pct, cpuGoal, pct < cpuGoal ? "met" : "missed");
    const double mib = static_cast<double>(ResidentKiB()) / 1024.0;
    std::printf("FIGURE|scope resident memory, waterfall %d of %d lines|%.1f MiB|under 80 MiB|%s\n",
                scope->Waterfall().Lines(), scope->Waterfall().History(), mib, mib > 0 && mib < 80 ? "met" : "missed");
    // CIV_SCOPE_PICTURE=<file.png>: the view as it stands, for docs/.
    const QString picture = qEnvironmentVariable("CIV_SCOPE_PICTURE");
    if (!picture.isEmpty()) {
        view.setTunedHz(14'074'000);
        view.setMode(QStringLiteral("0101"));
        QApplication::processEvents();
        if (!view.grab().save(picture))
            std::fprintf(stderr, "could not save %s\n", qPrintable(picture));
    }
    return 0;
}
