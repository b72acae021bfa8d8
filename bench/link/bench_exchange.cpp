// SPDX-License-Identifier: GPL-3.0-or-later
// How long a frame exchange takes over a real serial line (a pseudo-terminal whose peer
// answers at once): the cost above ReadWaitTime of a successful exchange, and a failed
// exchange against its budget of three attempts of ReadWaitTime plus the 1000 ms read
// time-out. Prints figures; asserts nothing.
//
//   bench_exchange [successful exchanges, default 300] [failed exchanges, default 3]
#include "link/CIVPort.h"
#include "tests/support/PtyPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The peer answers this exact request with kFreqReply and answers anything else with nothing.
const QByteArray kFreqRead = QByteArray::fromHex("FEFE94E003FD");
const QByteArray kFreqReply = QByteArray::fromHex("FEFEE094030040071400FD");

// Nearest rank after rounding: p = 0.99 over 300 values gives 0.99 * 299 + 0.5 = 296.51, which
// becomes index 296; min keeps p = 1 in range.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Milliseconds each of `count` frequency reads takes, and how many gave `expect`.
std::vector<double> exchanges(TQVCIVPort& port, int count, const QString& expect, int* matched)
{
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(count));
    *matched = 0;
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        t.start();
        const QString f = port.GetFrequency();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (f == expect)
            ++*matched;
    }
    return ms;
}

// Sets the read wait, runs 10 warm-up reads, then measures and subtracts the wait from each time.
void successful(TQVCIVPort& port, int count, int waitMs)
{
    port.setReadWaitTime(waitMs);
    int ok = 0;
    exchanges(port, 10, QStringLiteral("1407400"), &ok);  // warm-up
    const std::vector<double> ms = exchanges(port, count, QStringLiteral("1407400"), &ok);
    std::vector<double> above;
    for (double m : ms)
        above.push_back(m - waitMs);
    std::printf("successful exchange, ReadWaitTime %2d ms, %d exchanges (%d answered):\n", waitMs, count, ok);
    const double median = percentile(above, 0.5), p99 = percentile(above, 0.99);
    std::printf("  time above ReadWaitTime: median %.3f ms, p99 %.3f ms, max %.3f ms (goal: under 1 ms)\n", median, p99,
                *std::max_element(above.begin(), above.end()));
    // Only a nonzero wait yields a figure; when the median is under 1 ms but p99 is not, the
    // result reads "met (median); p99 over".
    if (waitMs > 0)
        std::printf("FIGURE|successful exchange, time above ReadWaitTime %d ms (median; p99)|%.3f ms; %.3f ms|"
                    "under 1 ms|%s\n",
                    waitMs, median, p99, median < 1.0 ? (p99 < 1.0 ? "met" : "met (median); p99 over") : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int failures = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    // A pseudo-terminal peer that runs the responder on each frame it receives and sends back what
    // it returns.
    civtest::PtyPeer peer([](const QByteArray& frame) { return frame == kFreqRead ? kFreqReply : QByteArray(); });
    QString error;
    if (!peer.start(&error)) {
        std::fprintf(stderr, "bench_exchange: %s\n", qPrintable(error));
        return 1;
    }
    TQVCIVPort port(nullptr);
    // The settings give 9600 bit/s and a 25 ms wait; the device opened is the peer's link path,
    // not the port named in the text.
    port.SetupDefaults(QStringLiteral("x;9600;8;0;0;25"));
    if (!port.OpenComFile(peer.linkPath()) || !port.SetupSerialPort()) {
        std::fprintf(stderr, "bench_exchange: cannot open %s: %s\n", qPrintable(peer.linkPath()),
                     qPrintable(port.Line().lastErrorText()));
        return 1;
    }

    std::printf("Qt %s, pseudo-terminal %s\n\n", qVersion(), qPrintable(peer.slavePath()));
    successful(port, count, 25);
    successful(port, count, 0);

    port.setReadWaitTime(25);
    // From here on the peer stays silent, so each read should end in "Error".
    peer.setResponder({});
    int ok = 0;
    const std::vector<double> failed = exchanges(port, failures, QStringLiteral("Error"), &ok);
    // Three attempts of 25 ms wait plus a 1000 ms time-out: 3 * 1025 = 3075 ms.
    const double budget = 3 * (25 + 1000.0);
    std::printf("\nfailed exchange (silent peer), %d exchanges (%d failed as expected):\n", failures, ok);
    for (double m : failed)
        std::printf("  %.1f ms against 3 x (25 + 1000) = %.0f ms: %+.2f %% (goal: within 2 %%)\n", m, budget,
                    100.0 * (m - budget) / budget);
    double worst = 0;
    // The worst relative deviation over the runs; met when it is at most 2 %, i.e. within 61.5 ms
    // of 3075.
    for (double m : failed)
        worst = std::max(worst, std::abs(m - budget) / budget);
    std::printf("FIGURE|failed exchange, %d runs (worst)|%+.2f %% of %.0f ms|within 2 %%|%s\n", failures, 100.0 * worst,
                budget, worst <= 0.02 ? "met" : "missed");
    // Returns 0 whether the figures were met or missed; only a failed start exits with 1.
    return 0;
}
