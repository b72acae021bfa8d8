// SPDX-License-Identifier: GPL-3.0-or-later
// One full read-out (frequency, then power) at 9600 bits per second against the
// simulated transceiver paced at 9600: how close the link comes to the wire's limit.
#include "link/CIVPort.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBitsPerSecond = 9600;
constexpr int kBitsPerByte = 10;
// Command and reply bytes: frequency read 6 + 11, power read 7 + 9.
constexpr int kFrequencyBytes = 6 + 11;
constexpr int kPowerBytes = 7 + 9;
constexpr int kWireBytes = kFrequencyBytes + kPowerBytes;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    civsim::Options options;
    options.bitsPerSecond = kBitsPerSecond;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    TQVCIVPort port(nullptr);
    if (!port.OpenComFile(sim.portPath()) || !port.SetupSerialPort()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(sim.portPath()),
                     qPrintable(port.Line().lastErrorText()));
        return 1;
    }
    const int readWait = port.ReadWaitTime();

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < cycles + 3; ++i) {
        const auto start = Clock::now();
        const QString freq = port.GetFrequency();
        const QString power = port.GetPowerSetting();
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (freq != QLatin1String("1407400") || power != QLatin1String("0255"))
            ++failures;
        if (i >= 3)  // the first cycles warm caches and the scheduler
            ms.push_back(took);
    }

    const double limit = double(kWireBytes) * kBitsPerByte * 1000.0 / kBitsPerSecond + 2.0 * readWait;
    // A pseudo-terminal drains a written frame at once, so each reply is on its way while
    // the link still waits: an exchange cannot end before its wait or its wire time.
    auto wire = [](int bytes) { return double(bytes) * kBitsPerByte * 1000.0 / kBitsPerSecond; };
    const double floor =
        std::max<double>(readWait, wire(kFrequencyBytes)) + std::max<double>(readWait, wire(kPowerBytes));
    const double median = percentile(ms, 50);
    const double p99 = percentile(ms, 99);
    std::printf("read-out (GetFrequency + GetPowerSetting) at %d bps, ReadWaitTime %d ms, %d cycles\n", kBitsPerSecond,
                readWait, cycles);
    std::printf("  median        %8.2f ms\n", median);
    std::printf("  p99           %8.2f ms\n", p99);
    std::printf("  min / max     %8.2f / %.2f ms\n", *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    std::printf("  wire limit    %8.2f ms  (%d bytes x %d bits / %d bps + 2 x %d ms)\n", limit, kWireBytes,
                kBitsPerByte, kBitsPerSecond, readWait);
    std::printf("  median/limit  %8.3f\n", median / limit);
    std::printf("  p99/limit     %8.3f\n", p99 / limit);
    std::printf("  overlap floor %8.2f ms  (each exchange: the longer of its wait and its wire time)\n", floor);
    std::printf("  median/floor  %8.3f\n", median / floor);
    std::printf("FIGURE|full read-out (frequency + power exchange) at %d bit/s (median)|%.1f ms|"
                "at most 5 %% above %.1f ms|%s\n",
                kBitsPerSecond, median, limit, median <= 1.05 * limit ? "met" : "missed");
    if (failures)
        std::printf("  FAILED read-outs: %d\n", failures);
    return failures ? 1 : 0;
}
