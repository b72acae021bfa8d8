// SPDX-License-Identifier: GPL-3.0-or-later
// The radio layer against the simulated transceiver paced at 9600 bits per second:
// - a turn of the dial (a front-panel change, broadcast at once) to ValueSeen on the
//   asking thread, with the radio idle and again while a read-out runs beside it;
// - a meter read (Po), which ends at its FD with no read wait.
#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "radio/Radio.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerSecond = 9600;
constexpr int kBitsPerByte = 10;
constexpr int kBroadcastBytes = 11;  // FE FE 00 94 00 <5> FD
constexpr int kMeterCommandBytes = 7;
constexpr int kMeterReplyBytes = 9;
// The window's read-out cycle at 9600 bit/s: a turn must be seen before the next tick.
constexpr double kReadOutCycleMs = 75.8;

double wireMs(int bytes)
{
    return double(bytes) * kBitsPerByte * 1000.0 / kBitsPerSecond;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Turns the dial `turns` times, a little apart; the time from each turn to ValueSeen of
// its frequency. Missed turns (not seen within a second) are counted.
std::vector<double> dialTurns(civsim::SimulatedTransceiver& sim, TRadio& radio, int turns, qint64 baseHz, int* missed)
{
    std::vector<double> ms;
    for (int i = 0; i < turns; ++i) {
        const qint64 hz = baseHz + 7 * (i + 1);
        const QString expected = QString::number(hz);
        QEventLoop loop;
        bool seen = false;
        Clock::time_point start;
        const auto connection =
            QObject::connect(&radio, &TRadio::ValueSeen, &loop, [&](TRadio::Value v, const QString& value) {
                if (v == TRadio::Value::FrequencyHz && value == expected && !seen) {
                    seen = true;
                    ms.push_back(since(start));
                    loop.quit();
                }
            });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        start = Clock::now();
        sim.setFrequencyFromPanel(hz);
        loop.exec();
        QObject::disconnect(connection);
        if (!seen)
            ++*missed;
        // Apart, as a hand turns a dial.
        QDeadlineTimer pause(20 + (i * 7) % 23);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return ms;
}

void report(const char* what, const std::vector<double>& ms, int missed)
{
    if (ms.empty()) {
        std::printf("%s: nothing seen (%d missed)\n", what, missed);
        return;
    }
    std::printf("%s: %zu turns, %d missed\n", what, ms.size(), missed);
    if (qEnvironmentVariableIsSet("BENCH_LISTEN_OUTLIERS"))
        for (std::size_t i = 0; i < ms.size(); ++i)
            if (ms[i] > 30)
                std::printf("  outlier: turn %zu took %.2f ms\n", i, ms[i]);
    std::printf("  median %8.2f ms  p99 %8.2f ms  max %8.2f ms  (wire %.2f ms)\n", percentile(ms, 50),
                percentile(ms, 99), *std::max_element(ms.begin(), ms.end()), wireMs(kBroadcastBytes));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int turns = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    const int reads = argc > 2 ? std::max(5, std::atoi(argv[2])) : 200;

    civsim::Options options;
    options.bitsPerSecond = kBitsPerSecond;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    TRadio radio(nullptr, {}, std::make_shared<ListPortRegistry>(QStringList{sim.portPath()}));
    auto opened = radio.Submit([path = sim.portPath()](TQVCIVPort& p) {
        p.SetupDefaults(QString::fromLatin1(TQVCIVPort::kDefaultSettings));
        return p.OpenComFile(path) && p.SetupSerialPort();
    });
    opened.waitForFinished();
    if (!opened.result()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(sim.portPath()));
        return 1;
    }

    int idleMissed = 0;
    const std::vector<double> idle = dialTurns(sim, radio, turns, 14'074'000, &idleMissed);
    report("dial turn to ValueSeen, radio idle", idle, idleMissed);

    // The window's read-out beside it: frequency and power, 25 ms apart, one after another.
    std::atomic<bool> reading{true};
    std::function<void()> next = [&] {
        if (!reading)
            return;
        radio.ReadOut(25, {}, {}).power.OnFinished(&app, [&](const QFuture<QString>&) { next(); });
    };
    next();
    int busyMissed = 0;
    const std::vector<double> busy = dialTurns(sim, radio, turns, 21'074'000, &busyMissed);
    reading = false;
    report("dial turn to ValueSeen, beside the read-out", busy, busyMissed);
    // Past the link's telling time: while broadcasts come, each exchange listens a moment
    // before its purge, which a meter read on a quiet bus does not pay.
    QDeadlineTimer drain(TQVCIVPort::kTellingMs + 200);
    while (!drain.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<double> meter;
    int failed = 0;
    for (int i = 0; i < reads + 3; ++i) {
        const Clock::time_point start = Clock::now();
        auto f = radio.Submit([](TQVCIVPort& p) { return p.ReadPoMeter(); });
        f.waitForFinished();
        const double took = since(start);
        if (f.result() < 0)
            ++failed;
        else if (i >= 3)
            meter.push_back(took);
    }
    const double meterWire = wireMs(kMeterCommandBytes + kMeterReplyBytes);
    std::printf("Po meter read: %zu reads, %d failed\n", meter.size(), failed);
    if (!meter.empty())
        std::printf("  median %8.2f ms  p99 %8.2f ms  (wire %.2f ms; reply alone %.2f ms, as a pseudo-terminal "
                    "passes the command at once)\n",
                    percentile(meter, 50), percentile(meter, 99), meterWire, wireMs(kMeterReplyBytes));

    const double dialGoal = wireMs(kBroadcastBytes) + 2.0;
    const double idleMedian = idle.empty() ? 1e9 : percentile(idle, 50);
    const double idleMax = idle.empty() ? 1e9 : *std::max_element(idle.begin(), idle.end());
    const double busyMax = busy.empty() ? 1e9 : *std::max_element(busy.begin(), busy.end());
    std::printf("FIGURE|dial turn to ValueSeen at %d bit/s, radio idle (median; max)|%.2f ms; %.2f ms|"
                "median under %.1f ms, never a read-out cycle (%.1f ms) late|%s\n",
                kBitsPerSecond, idleMedian, idleMax, dialGoal, kReadOutCycleMs,
                idleMedian <= dialGoal && idleMax < kReadOutCycleMs && idleMissed == 0 ? "met" : "missed");
    std::printf("FIGURE|dial turn to ValueSeen beside the read-out (median; max)|%.2f ms; %.2f ms|"
                "never a read-out cycle (%.1f ms) late|%s\n",
                busy.empty() ? 0.0 : percentile(busy, 50), busyMax, kReadOutCycleMs,
                busyMax < kReadOutCycleMs && busyMissed == 0 ? "met" : "missed");
    const double meterMedian = meter.empty() ? 1e9 : percentile(meter, 50);
    std::printf("FIGURE|meter read at %d bit/s (median)|%.2f ms|under %.1f ms (wire time %.1f ms + 1 ms)|%s\n",
                kBitsPerSecond, meterMedian, meterWire + 1.0, meterWire,
                meterMedian <= meterWire + 1.0 && failed == 0 ? "met" : "missed");
    return idleMissed + busyMissed + failed ? 1 : 0;
}
