// SPDX-License-Identifier: GPL-3.0-or-later
// The scope through the radio against the simulated transceiver paced at 115 200 bit/s:
// - sweeps received a second with the scope alone on the bus, against the wire's 19.3;
// - the same with a read-out (frequency + power) every 25 ms tick beside it: the read-out's
//   cycle against its wire time, and whether any sweep sent whole was lost;
// - both against what the bus allows: a reply waits for the division frame on the wire,
//   and the replies' bytes take the line from the sweeps.
#include "platform/serial/PortRegistry.h"
#include "bench/radio/ReadoutTicker.h"
#include "radio/Radio.h"
#include "rig/Capabilities.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBitsPerSecond = 115'200;
constexpr int kBitsPerByte = 10;
// Command and reply bytes: frequency read 6 + 11, power read 7 + 9.
constexpr int kReadOutBytes = 6 + 11 + 7 + 9;
constexpr int kTickMs = 25;
// The frames of a sweep on the wire: FE FE 00 94 27 00 00 <div> 11, the data, FD. Division 01
// holds the mode, two frequencies and the out-of-range flag; the others 50 points, the last
// what is left of 475.
constexpr int kFrameOverhead = 10;
constexpr int kFirstDivisionBytes = kFrameOverhead + 12;
constexpr int kPointsPerDivision = 50;
constexpr int kReplyBytes = 11 + 9;

double wireMs(int bytes)
{
    return double(bytes) * kBitsPerByte * 1000.0 / kBitsPerSecond;
}

// The mean wait of a reply that becomes ready at a random moment of a sweep: the rest of the
// frame on the wire, sum of L^2 / (2 sum of L) over the frames.
double meanFrameWaitMs()
{
    std::vector<int> frames{kFirstDivisionBytes};
    for (int left = rig::Transceiver().scope.points; left > 0; left -= kPointsPerDivision)
        frames.push_back(kFrameOverhead + std::min(left, kPointsPerDivision));
    double squares = 0;
    double total = 0;
    for (int f : frames) {
        squares += double(f) * f;
        total += f;
    }
    return wireMs(1) * squares / (2 * total);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

struct Window {
    double rate = 0;
    quint64 received = 0;
    quint64 sent = 0;
    quint64 dropped = 0;
};

// Sweeps over `seconds`, counted by the radio and by the simulator.
Window measure(civsim::SimulatedTransceiver& sim, TRadio& radio, double seconds)
{
    Window w;
    const quint64 r0 = radio.ScopeSweepsReceived();
    const quint64 s0 = sim.scopeSweepsSent();
    const quint64 d0 = radio.ScopeSweepsDropped();
    QElapsedTimer t;
    t.start();
    pump(static_cast<int>(seconds * 1000));
    const double took = double(t.nsecsElapsed()) / 1e9;
    // What was sent near the end arrives a sweep's wire time later.
    const quint64 sent = sim.scopeSweepsSent() - s0;
    pump(static_cast<int>(wireMs(rig::Transceiver().scope.sweepWireBytes) * 2) + 5);
    w.received = radio.ScopeSweepsReceived() - r0;
    w.sent = sent;
    w.dropped = radio.ScopeSweepsDropped() - d0;
    w.rate = double(w.received) / took;
    return w;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;

    civsim::Options options;
    options.bitsPerSecond = kBitsPerSecond;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    TRadio radio(nullptr, TRadio::LineFactory{}, std::make_shared<ListPortRegistry>(QStringList{sim.portPath()}));
    const TRadioResult<TConnectResult> c =
        QFuture<TRadioResult<TConnectResult>>(radio.Connect(sim.portPath(), QStringLiteral("COM3;115200;8;0;0;0")))
            .result();
    if (!c.ok() || c.value.stage != TConnectResult::Stage::Open) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(sim.portPath()), qPrintable(c.value.cause));
        return 1;
    }
    const int readWait = radio.ReadWaitTime();
    QObject context;
    // A read-out on every tick, each asked for once the one before it is over.
    ReadoutTicker readout(radio, kTickMs);
    // The read-out with the bus to itself, for comparison.
    readout.start();
    pump(static_cast<int>(seconds * 1000 / 2));
    readout.stop();
    pump(50);
    const std::vector<double> quiet = readout.take();

    quint64 delivered = 0;
    const int id = radio.AddScopeObserver(&context, [&delivered](const rig::TScopeSweep&) { ++delivered; });
    QDeadlineTimer first(3000);
    while (delivered == 0 && !first.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (delivered == 0) {
        std::fprintf(stderr,
                     "no sweep came in 3 s: the simulator's scope %s, its output %s, %llu sweeps sent; the radio"
                     " switched the output %s and assembled %llu\n",
                     sim.scopeOn() ? "on" : "off", sim.scopeOutput() ? "on" : "off",
                     static_cast<unsigned long long>(sim.scopeSweepsSent()), radio.ScopeOutputOn() ? "on" : "not on",
                     static_cast<unsigned long long>(radio.ScopeSweepsReceived()));
        return 1;
    }

    const double wireRate = 1000.0 / wireMs(rig::Transceiver().scope.sweepWireBytes);
    const Window alone = measure(sim, radio, seconds);

    readout.start();
    const Window beside = measure(sim, radio, seconds);
    readout.stop();
    pump(100);
    const std::vector<double> cycles = readout.take();
    radio.RemoveScopeObserver(id);
    pump(100);

    const double limit = wireMs(kReadOutBytes) + 2.0 * readWait;
    const double median = percentile(cycles, 50);
    const double p99 = percentile(cycles, 99);
    const quint64 lostBeside = beside.sent > beside.received ? beside.sent - beside.received : 0;
    std::printf("scope through the radio at %d bit/s, %.0f s a window, ReadWaitTime %d ms\n", kBitsPerSecond, seconds,
                readWait);
    std::printf("  wire rate      %8.2f sweeps/s  (%d bytes a sweep)\n", wireRate,
                rig::Transceiver().scope.sweepWireBytes);
    std::printf("  alone          %8.2f sweeps/s  %llu received, %llu sent whole, %llu broken\n", alone.rate,
                static_cast<unsigned long long>(alone.received), static_cast<unsigned long long>(alone.sent),
                static_cast<unsigned long long>(alone.dropped));
    std::printf("  with read-out  %8.2f sweeps/s  %llu received, %llu sent whole, %llu broken\n", beside.rate,
                static_cast<unsigned long long>(beside.received), static_cast<unsigned long long>(beside.sent),
                static_cast<unsigned long long>(beside.dropped));
    std::printf("  read-out       median %.2f ms, p99 %.2f ms, %zu cycles, %d failed; limit %.2f ms"
                " (%d bytes on the wire + 2 x %d ms)\n",
                median, p99, cycles.size(), readout.failures(), limit, kReadOutBytes, readWait);
    std::printf(
        "FIGURE|scope sweeps a second through the radio at %d bit/s, alone|%.1f /s|at least 95 %% of %.1f /s|%s\n",
        kBitsPerSecond, alone.rate, wireRate, alone.rate >= 0.95 * wireRate ? "met" : "missed");
    std::printf("  read-out alone median %.2f ms, p99 %.2f ms, %zu cycles (the bus to itself)\n", percentile(quiet, 50),
                percentile(quiet, 99), quiet.size());
    std::printf("FIGURE|scope sweeps a second beside a 25 ms read-out|%.1f /s|at least 95 %% of %.1f /s|%s\n",
                beside.rate, wireRate, beside.rate >= 0.95 * wireRate ? "met" : "missed");
    std::printf("FIGURE|read-out cycle beside the scope at %d bit/s (median)|%.2f ms|at most 10 %% above %.2f ms|%s\n",
                kBitsPerSecond, median, limit, median <= 1.10 * limit ? "met" : "missed");
    // What the bus allows: each of the two replies waits for the frame on the wire, and the
    // replies' bytes are bytes no sweep can have.
    const double cycleBound = wireMs(kReadOutBytes) + 2 * meanFrameWaitMs();
    const double cyclesPerSecond = double(cycles.size()) / seconds;
    const double rateBound = wireRate * (1.0 - cyclesPerSecond * wireMs(kReplyBytes) / 1000.0);
    std::printf("  bus bound      read-out %.2f ms (wire %.2f + 2 x %.2f ms waiting for a division frame);"
                " sweeps beside %.1f read-outs a second %.2f /s\n",
                cycleBound, wireMs(kReadOutBytes), meanFrameWaitMs(), cyclesPerSecond, rateBound);
    std::printf("FIGURE|read-out cycle beside the scope against the bus's bound (median)|%.2f ms|at most 10 %% above "
                "%.2f ms|%s\n",
                median, cycleBound, median <= 1.10 * cycleBound ? "met" : "missed");
    std::printf("FIGURE|scope sweeps a second beside the read-out against the bus's bound|%.1f /s|at least 95 %% of "
                "%.1f /s|%s\n",
                beside.rate, rateBound, beside.rate >= 0.95 * rateBound ? "met" : "missed");
    std::printf("FIGURE|scope sweeps sent whole and lost beside the read-out|%llu broken, %llu lost|none|%s\n",
                static_cast<unsigned long long>(beside.dropped), static_cast<unsigned long long>(lostBeside),
                beside.dropped == 0 && lostBeside == 0 ? "met" : "missed");
    return 0;
}
