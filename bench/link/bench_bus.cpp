// SPDX-License-Identifier: GPL-3.0-or-later
// The link on a busy bus, against the simulated transceiver over its pseudo-terminal:
// what an echo costs, how long a refused read takes, whether broadcasts cost attempts,
// and a successful exchange's cost above ReadWaitTime. Prints figures; asserts nothing.
//
//   bench_bus [exchanges per figure, default 200] [reads under broadcasts, default 1000]
#include "link/CIVPort.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The same rate is set on the link and, where pacing is wanted, on the simulator, so wire times
// match on both sides.
constexpr int kBitsPerSecond = 9600;
// One start bit, eight data bits and one stop bit (8N1).
constexpr int kBitsPerByte = 10;
constexpr int kFreqReadBytes = 6;  // FE FE 94 E0 03 FD, and its echo

// For the 6-byte read: 6 * 10 * 1000 / 9600 = 6.25 ms.
double wireMs(int bytes)
{
    return double(bytes) * kBitsPerByte * 1000.0 / kBitsPerSecond;
}

// Sorts a copy and takes the upper middle for an even count (200 values give index 100); callers
// always pass at least one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A link to a fresh simulator; the simulator paced at `bps` (0: at once).
struct Bench {
    // Each bench starts a fresh simulator, so a fault set in one bench does not carry into the
    // next.
    explicit Bench(int bps)
    {
        civsim::Options o;
        o.bitsPerSecond = bps;
        sim = std::make_unique<civsim::SimulatedTransceiver>(o);
    }
    // The port named in the settings text is not used for opening; OpenComFile opens the
    // simulator's pseudo-terminal path, and the text sets the rate and the read wait (e.g.
    // "x;9600;8;0;0;25").
    bool start(int readWaitMs)
    {
        if (!sim->start()) {
            std::fprintf(stderr, "bench_bus: simulator: %s\n", qPrintable(sim->errorString()));
            return false;
        }
        port = std::make_unique<TQVCIVPort>(nullptr);
        port->SetupDefaults(QStringLiteral("x;%1;8;0;0;%2").arg(kBitsPerSecond).arg(readWaitMs));
        if (!port->OpenComFile(sim->portPath()) || !port->SetupSerialPort()) {
            std::fprintf(stderr, "bench_bus: cannot open %s: %s\n", qPrintable(sim->portPath()),
                         qPrintable(port->Line().lastErrorText()));
            return false;
        }
        return true;
    }
    // Milliseconds of each of `count` frequency reads; `failed` counts those giving "Error".
    std::vector<double> reads(int count, int* failed)
    {
        std::vector<double> ms;
        *failed = 0;
        QElapsedTimer t;
        for (int i = 0; i < count; ++i) {
            t.start();
            const QString f = port->GetFrequency();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            if (f == QLatin1String("Error"))
                ++*failed;
        }
        return ms;
    }
    // Members are destroyed in reverse order, so the port closes before the simulator stops.
    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TQVCIVPort> port;
};

// With ReadWaitTime 0 an exchange lasts its wire time, so the echo's shows in full.
bool echo(int count)
{
    double m[2] = {};
    for (int withEcho = 0; withEcho < 2; ++withEcho) {
        Bench b(kBitsPerSecond);
        if (!b.start(0))
            return false;
        b.sim->setFault(civsim::Fault::Echo, withEcho == 1);
        int failed = 0;
        // The warm-up reads are discarded so that first-use costs stay out of the median.
        b.reads(10, &failed);  // warm-up
        m[withEcho] = median(b.reads(count, &failed));
        std::printf("frequency read at %d bit/s, ReadWaitTime 0, %s: median %.3f ms over %d (%d failed)\n",
                    kBitsPerSecond, withEcho ? "echo on" : "no echo", m[withEcho], count, failed);
    }
    const double echoWire = wireMs(kFreqReadBytes);
    // For example, medians of 12.60 and 18.90 ms give a difference of 6.30 ms and an offset of
    // 0.05 ms, which counts as met.
    const double off = (m[1] - m[0]) - echoWire;
    std::printf("  difference %.3f ms; the echo's wire time %.3f ms\n", m[1] - m[0], echoWire);
    std::printf("FIGURE|exchange with echo above one without, at %d bit/s (median)|%.3f ms (echo's wire time "
                "%.3f ms)|the echo's wire time within 0.5 ms|%s\n",
                kBitsPerSecond, m[1] - m[0], echoWire, std::abs(off) <= 0.5 ? "met" : "missed");
    return true;
}

// The simulator refuses every request and answers at once; each refused read should cost exactly
// one frame and end before 30 ms with a 25 ms wait.
bool refused(int count)
{
    Bench b(0);
    if (!b.start(25))
        return false;
    b.sim->setFault(civsim::Fault::RefuseAll, true);
    int failed = 0;
    b.reads(5, &failed);
    // The log is cleared after the warm-up, so the frame count covers only the measured reads.
    b.sim->clearLog();
    const std::vector<double> ms = b.reads(count, &failed);
    // The simulator's log is allowed to catch up before the frames are counted.
    b.sim->waitForFrames(count, 1000);
    const qsizetype frames = b.sim->frameLog().size();
    const double worst = *std::max_element(ms.begin(), ms.end());
    const double med = median(ms);
    std::printf("refused frequency read, ReadWaitTime 25 ms, %d reads (%d refused), %lld frames sent: median "
                "%.3f ms, max %.3f ms\n",
                count, failed, static_cast<long long>(frames), med, worst);
    std::printf("FIGURE|refused read on a pseudo-terminal, ReadWaitTime 25 ms (median; max)|%.3f ms; %.3f ms|"
                "under 30 ms, one attempt|%s\n",
                med, worst, worst < 30.0 && frames == count && failed == count ? "met" : "missed");
    return true;
}

bool broadcasts(int count)
{
    Bench b(kBitsPerSecond);
    if (!b.start(0))
        return false;
    // The simulator sends unsolicited broadcasts 25 times a second while the reads run.
    b.sim->setTransceive(25);
    int failed = 0;
    b.reads(10, &failed);
    b.sim->clearLog();
    QElapsedTimer t;
    t.start();
    b.reads(count, &failed);
    // Elapsed milliseconds become seconds; at 25 a second, 8.0 s makes about 200 broadcasts.
    const double seconds = double(t.elapsed()) / 1000.0;
    b.sim->waitForFrames(count + 1, 200);  // one more would be an extra attempt on its way
    const qsizetype frames = b.sim->frameLog().size();
    std::printf("%d frequency reads at %d bit/s, ReadWaitTime 0, broadcasts 25 a second for %.1f s (about %.0f "
                "broadcasts): %lld frames sent, %d failed\n",
                count, kBitsPerSecond, seconds, seconds * 25, static_cast<long long>(frames), failed);
    std::printf("FIGURE|%d reads while broadcasts come 25 times a second (frames sent; failed)|%lld; %d|"
                "one attempt for every read|%s\n",
                count, static_cast<long long>(frames), failed, frames == count && failed == 0 ? "met" : "missed");
    return true;
}

// With an instant simulator and a 25 ms wait, what remains after subtracting the wait is the
// link's own cost, expected under 0.5 ms.
bool overhead(int count)
{
    constexpr int kWait = 25;
    Bench b(0);
    if (!b.start(kWait))
        return false;
    int failed = 0;
    b.reads(10, &failed);
    std::vector<double> above = b.reads(count, &failed);
    for (double& m : above)
        m -= kWait;
    const double med = median(above);
    std::printf("successful frequency read against the simulator, ReadWaitTime %d ms, %d reads (%d failed): "
                "median %.3f ms above the wait\n",
                kWait, count, failed, med);
    std::printf("FIGURE|successful exchange against the simulator, time above ReadWaitTime %d ms (median)|%.3f ms|"
                "under 0.5 ms|%s\n",
                kWait, med, med < 0.5 && failed == 0 ? "met" : "missed");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-number reads as 0 through atoi and is raised to 5, so every median has values to work
    // on.
    const int count = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    const int underBroadcasts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    // The steps run left to right and stop at the first bench that cannot start; a missed figure
    // still gives exit status 0.
    const bool ok = echo(count) && refused(count) && broadcasts(underBroadcasts) && overhead(count);
    return ok ? 0 : 1;
}
