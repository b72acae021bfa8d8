// SPDX-License-Identifier: GPL-3.0-or-later
// One automatic read-out cycle of the window (Timer1's tick: the wait, the frequency
// exchange, the power exchange) against a simulated transceiver in another process at
// 9600 bits per second, alone and as Auto runs it tick after tick, and the CPU the window
// uses while the read-out runs.
// Usage: bench_cycle CIVSIM [cycles] [cpu-seconds]
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "window/CIVSelect.h"
#include "window/PanelControls.h"
#include "platform/serial/ForwardingSerialLine.h"
#include "platform/serial/PortRegistry.h"
#include "platform/serial/SerialLine.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/OnRadio.h"
#include "tests/support/ProcessFigures.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// The cycle of the window before its radio had a thread of its own, measured by this
// benchmark then (2026-12-15, this machine): the figure the read-out keeps to.
constexpr double kBlockingCycleMs = 75.8;

// Counts the frequency reads the read-out writes: one a cycle.
class CountingLine : public ForwardingSerialLine {
public:
    CountingLine(std::unique_ptr<ISerialLine> line, std::shared_ptr<std::atomic<int>> reads)
        : ForwardingSerialLine(std::move(line)), fReads(std::move(reads))
    {
    }
    bool write(const quint8* data, int count, int* written) override
    {
        if (count == 6 && data[4] == 0x03)
            ++*fReads;
        return ForwardingSerialLine::write(data, count, written);
    }

private:
    std::shared_ptr<std::atomic<int>> fReads;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cycle CIVSIM [cycles] [cpu-seconds]\n");
        return 2;
    }
    const int cycles = argc > 2 ? atoi(argv[2]) : 200;
    const int cpuSeconds = argc > 3 ? atoi(argv[3]) : 60;
    const int bps = 9600;

    QProcess sim;
    sim.start(QString::fromLocal8Bit(argv[1]), {QStringLiteral("--bps"), QString::number(bps)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "civsim did not start\n");
        return 1;
    }
    const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();

    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{port});
    auto boxes = std::make_shared<FakeMessageBoxes>();
    boxes->echo = true;
    services.boxes = boxes;
    auto reads = std::make_shared<std::atomic<int>>(0);
    services.makeLine = [reads] { return std::make_unique<CountingLine>(std::make_unique<SerialLine>(), reads); };
    TCIVControl window(nullptr, services);
    window.show();
    QCoro::waitFor(window.OpenBtnClick());
    const int wait = OnRadio(window, [](TQVCIVPort& p) { return p.ReadWaitTime(); });

    // Bytes on the wire: frequency read 6 + reply 11, power read 7 + reply 9.
    const int wireBytes = 6 + 11 + 7 + 9;
    const double limitMs = 3.0 * wait + wireBytes * 10.0 * 1000.0 / bps;
    std::vector<double> ms;
    for (int i = 0; i < cycles + 5; ++i) {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(window.Timer1Timer());
        if (i >= 5)  // the first few settle the line
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const QString shown = window.findChild<QLabel*>(QStringLiteral("FrequencyLbl"))->text();
    const double median = percentile(ms, 0.5), p99 = percentile(ms, 0.99);
    std::printf("read-out cycle at %d bit/s over %d cycles: median %.2f ms, p99 %.2f ms; limit %.2f ms "
                "(3 x %d ms + %d bytes x 10 / %d); median %+.1f %% of the limit (shows %s)\n",
                bps, cycles, median, p99, limitMs, wait, wireBytes, bps, 100.0 * (median - limitMs) / limitMs,
                qPrintable(shown));
    // The replies arrive while the link waits, so a cycle may beat the serial sum.
    std::printf("FIGURE|read-out cycle at 9600 bit/s (median)|%.1f ms|at most 5 %% above %.1f ms|%s\n", median, limitMs,
                median <= 1.05 * limitMs ? "met" : "missed");

    // The read-out as Auto runs it, and the CPU it costs: a cycle is what lies between
    // one frequency read and the next.
    int ticks = 0;
    QTimer* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    QObject::connect(timer, &QTimer::timeout, &app, [&ticks] { ++ticks; });
    window.SetTimer(true);
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    ticks = 0;
    const int reads0 = *reads;
    const double cpu0 = CpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(cpuSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuMilliseconds() - cpu0;
    const auto wallMs = static_cast<double>(wall.elapsed());
    const int autoCycles = *reads - reads0;
    const double pct = 100.0 * cpu / wallMs;
    window.SetTimer(false);
    const double autoCycleMs = autoCycles > 0 ? wallMs / autoCycles : -1;
    const double againstBlocking = 100.0 * (autoCycleMs - kBlockingCycleMs) / kBlockingCycleMs;
    std::printf("automatic read-out for %.0f ms: %d cycles of %.2f ms (%+.1f %% against %.1f ms), %d ticks, "
                "CPU %.0f ms = %.2f %% of one core\n",
                wallMs, autoCycles, autoCycleMs, againstBlocking, kBlockingCycleMs, ticks, cpu, pct);
    std::printf("FIGURE|read-out cycle under Auto at 9600 bit/s (mean)|%.1f ms|within 2 %% of %.1f ms|%s\n",
                autoCycleMs, kBlockingCycleMs, autoCycleMs > 0 && std::abs(againstBlocking) <= 2.0 ? "met" : "missed");
    std::printf("FIGURE|CPU while the read-out runs %d s|%.2f %% of one core|under 1 %%|%s\n", cpuSeconds, pct,
                pct < 1.0 ? "met" : "missed");

    // With the operating panel open: its reads go with each cycle, the S-meter every tick,
    // the transmit state and one slower value every other tick in turn and the groups'
    // settings, a few at a time, on the ticks between, so the cycle grows by their wire
    // time and a millisecond at most; the mean, as the cycles alternate.
    window.SetPanelOpen(true);
    // What the opening reads of the groups goes first.
    while (window.Radio()->Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // S-meter 7 + 9, transmit 7 + 8; in turn mode with data mode 7 + 10, split 6 + 7, the
    // other VFO's frequency 7 + 12; a setting its frame and reply (a level two data bytes,
    // a switch or choice one; the width 7 + 8, the offset 7 + 10).
    double settingBytes = 0;
    for (const TRadio::SettingRead& r : TPanelControls::Settings()) {
        if (r.kind == TRadio::SettingRead::Kind::FilterWidthIndex) {
            settingBytes += 15;
        } else if (r.kind == TRadio::SettingRead::Kind::RitOffsetHz) {
            settingBytes += 17;
        } else {
            const rig::ControlRow* row = rig::Transceiver().controls.row(r.control);
            const int sub = row->sub == rig::kNoSub ? 0 : 1;
            settingBytes += 12 + 2 * sub + (row->kind == rig::ControlKind::Level ? 2 : 1);
        }
    }
    settingBytes /= static_cast<double>(TPanelControls::Settings().size());
    const double panelBytes = 16 + (15 + (17 + 13 + 19) / 3.0) / 2 + TPanelControls::kPerTurn * settingBytes / 2;
    const double panelWireMs = panelBytes * 10.0 * 1000.0 / bps;
    constexpr double kPanelSlackMs = 1.0;
    std::vector<double> panelMs;
    for (int i = 0; i < cycles + 5; ++i) {
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(window.Timer1Timer());
        if (i >= 5)
            panelMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
    };
    const double panelMean = mean(panelMs);
    const double grown = panelMean - mean(ms);
    std::printf("read-out cycle with the panel open over %d cycles: mean %.2f ms, p99 %.2f ms; %+.2f ms against "
                "closed, the panel's reads' wire time %.2f ms (%.1f bytes a cycle)\n",
                cycles, panelMean, percentile(panelMs, 0.99), grown, panelWireMs, panelBytes);
    std::printf("FIGURE|read-out cycle grown by the open panel (mean)|%+.1f ms|at most its reads' wire time %.1f ms + "
                "1 ms|%s\n",
                grown, panelWireMs, grown <= panelWireMs + kPanelSlackMs ? "met" : "missed");

    const int panelReads0 = *reads;
    const double panelCpu0 = CpuMilliseconds();
    QElapsedTimer panelWall;
    window.SetTimer(true);
    panelWall.start();
    QEventLoop panelLoop;
    QTimer::singleShot(cpuSeconds * 1000, &panelLoop, &QEventLoop::quit);
    panelLoop.exec();
    const double panelCpu = CpuMilliseconds() - panelCpu0;
    const auto panelWallMs = static_cast<double>(panelWall.elapsed());
    window.SetTimer(false);
    const int panelCycles = *reads - panelReads0;
    const double panelPct = 100.0 * panelCpu / panelWallMs;
    std::printf("automatic read-out with the panel open for %.0f ms: %d cycles of %.2f ms, CPU %.0f ms = %.2f %% of "
                "one core\n",
                panelWallMs, panelCycles, panelCycles > 0 ? panelWallMs / panelCycles : -1.0, panelCpu, panelPct);
    std::printf("FIGURE|CPU while the read-out runs %d s, panel open|%.2f %% of one core|under 1.5 %%|%s\n", cpuSeconds,
                panelPct, panelPct < 1.5 ? "met" : "missed");

    OnRadio(window, [](TQVCIVPort& p) { p.CloseComFile(); });
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
