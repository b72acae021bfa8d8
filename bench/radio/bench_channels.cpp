// SPDX-License-Identifier: GPL-3.0-or-later
// All 101 memory channels read through the radio against the simulated transceiver paced
// at 9600 and at 115 200 bit/s, one job a channel as the Memories window reads them:
// - alone on the bus, every channel filled, against their wire time (11 bytes out, 48
//   in, each); a pseudo-terminal passes what is sent at once, so only the replies take
//   their wire time here, which is printed beside it;
// - with a read-out (frequency + power) every 25 ms tick beside them: the read-out's
//   cycle against its cycle alone, late by at most one channel's exchange.
#include "platform/serial/PortRegistry.h"
#include "bench/radio/ReadoutTicker.h"
#include "radio/Radio.h"
#include "rig/Capabilities.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kBitsPerByte = 10;
constexpr int kChannelBytes = 11 + 48;
constexpr int kReplyBytes = 48;
constexpr int kTickMs = 25;

double wireMs(int bytes, int bitsPerSecond)
{
    return double(bytes) * kBitsPerByte * 1000.0 / bitsPerSecond;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the event loop for `ms`, or until it is quit. It sleeps between events as the
// window's loop does: a loop that spun would take a core from the threads it measures.
void runFor(QEventLoop& loop, int ms)
{
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void pump(int ms)
{
    QEventLoop loop;
    runFor(loop, ms);
}

// Reads every channel, each asked for when the one before it is over; the time it took in
// milliseconds, or a negative number when a read failed.
double readAll(TRadio& radio, QObject& context)
{
    const int count = rig::Transceiver().channels.count;
    int next = 1;
    bool failed = false;
    bool done = false;
    QEventLoop loop;
    QElapsedTimer took;
    took.start();
    std::function<void()> ask = [&] {
        radio.ReadChannel(next).OnFinished(&context, [&](const QFuture<TRadioResult<rig::TMemoryChannel>>& f) {
            failed = failed || f.resultCount() == 0 || !f.result().ok();
            if (++next > count || failed) {
                done = true;
                loop.quit();
            } else {
                ask();
            }
        });
    };
    ask();
    if (!done)
        runFor(loop, 120'000);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    return done && !failed ? ms : -1;
}

struct Figures {
    double alone = 0;
    double beside = 0;
    double cycleAlone = 0;
    double cycleBeside = 0;
};

bool measure(int bitsPerSecond, Figures* out)
{
    civsim::Options options;
    options.bitsPerSecond = bitsPerSecond;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    // Every channel filled, so each reply is a whole record.
    const std::optional<QByteArray> filled = sim.memoryChannel(1);
    for (int n = 1; filled && n <= rig::Transceiver().channels.count; ++n)
        sim.setMemoryChannel(n, filled);
    TRadio radio(nullptr, TRadio::LineFactory{}, std::make_shared<ListPortRegistry>(QStringList{sim.portPath()}));
    const QString settings = QStringLiteral("COM3;%1;8;0;0;0").arg(bitsPerSecond);
    const TRadioResult<TConnectResult> c =
        QFuture<TRadioResult<TConnectResult>>(radio.Connect(sim.portPath(), settings)).result();
    if (!c.ok() || c.value.stage != TConnectResult::Stage::Open) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(sim.portPath()), qPrintable(c.value.cause));
        return false;
    }
    QObject context;
    ReadoutTicker readout(radio, kTickMs);
    out->alone = readAll(radio, context);
    readout.start();
    pump(1000);
    out->cycleAlone = median(readout.take());
    out->beside = readAll(radio, context);
    readout.stop();
    pump(100);
    out->cycleBeside = median(readout.take());
    return out->alone > 0 && out->beside > 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = rig::Transceiver().channels.count;
    for (const int rate : {9600, 115'200}) {
        Figures f;
        if (!measure(rate, &f))
            return 1;
        const double wire = count * wireMs(kReplyBytes, rate);
        const double exchange = wireMs(kChannelBytes, rate);
        std::printf("%d channels at %d bit/s: alone %.1f ms, beside the read-out %.1f ms; replies' wire time %.1f ms"
                    " (with the commands %.1f ms)\n",
                    count, rate, f.alone, f.beside, wire, count * exchange);
        std::printf(
            "  read-out cycle (median): alone %.2f ms, beside the channel reads %.2f ms; one exchange %.2f ms\n",
            f.cycleAlone, f.cycleBeside, exchange);
        std::printf("FIGURE|%d memory channels read at %d bit/s|%.1f ms|within 5 %% of their wire time %.1f ms|%s\n",
                    count, rate, f.alone, count * exchange, f.alone <= 1.05 * count * exchange ? "met" : "missed");
        std::printf(
            "FIGURE|read-out cycle beside the channel reads at %d bit/s (median)|%.2f ms (alone %.2f ms)|late by "
            "at most one exchange (%.2f ms)|%s\n",
            rate, f.cycleBeside, f.cycleAlone, exchange, f.cycleBeside <= f.cycleAlone + exchange ? "met" : "missed");
    }
    return 0;
}
