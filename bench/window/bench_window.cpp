// SPDX-License-Identifier: GPL-3.0-or-later
// How live the window stays while its radio works: how late a timer event runs (one is
// posted every 10 ms) while the transceiver is silent and while the automatic read-out
// runs, the CPU the read-out costs, and the resident memory, against a simulated
// transceiver in another process at 9600 bits per second.
// Usage: bench_window CIVSIM [seconds-per-phase] [cpu-seconds]
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "window/CIVSelect.h"
#include "window/MessageBoxes.h"
#include "platform/serial/PortRegistry.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/ProcessFigures.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// A simulated transceiver in a process of its own; the port it offers.
class Sim {
public:
    // Appends --bps 9600, so every phase runs at that line speed. The simulator's first line of
    // output is taken as its port path. If it does not start or print within 5 s each, the port
    // stays empty and main treats that as a failed start.
    Sim(const QString& program, QStringList args)
    {
        args << QStringLiteral("--bps") << QStringLiteral("9600");
        fProcess.start(program, args);
        if (fProcess.waitForStarted(5000) && fProcess.waitForReadyRead(5000))
            fPort = QString::fromLocal8Bit(fProcess.readLine()).trimmed();
    }
    // Ends the simulator when the phase's scope closes. It waits up to 3 s so that the next phase
    // does not start while this one still holds its port.
    ~Sim()
    {
        fProcess.terminate();
        fProcess.waitForFinished(3000);
    }
    QString port() const { return fPort; }

private:
    QProcess fProcess;
    QString fPort;
};

// The registry lists only the simulator's port. The open coroutine is waited on before the window
// is returned, so the caller's measurements start after the open has finished.
std::unique_ptr<TCIVControl> connectedWindow(const QString& port)
{
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{port});
    auto boxes = std::make_shared<FakeMessageBoxes>();
    boxes->echo = true;
    boxes->countOnly = true;
    services.boxes = boxes;
    auto window = std::make_unique<TCIVControl>(nullptr, services);
    window->show();
    QCoro::waitFor(window->OpenBtnClick());
    return window;
}

// Runs Qt's events for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// How late each of the timer events posted every 10 ms over `ms` ran, in milliseconds.
std::vector<double> eventLateness(int ms)
{
    constexpr int kEveryMs = 10;
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    qint64 due = 0;
    // A std::function, so that the lambda can call itself. Each timer is posted only after the one
    // before it has run, so a late event does not pile up further events behind it. Lateness is
    // measured from the moment it was due, clamped at 0 for an early one. Over 10 000 ms that is
    // at most about 1000 events.
    std::function<void()> post = [&] {
        due = clock.nsecsElapsed() + qint64(kEveryMs) * 1000000;
        QTimer::singleShot(kEveryMs, Qt::PreciseTimer, &loop, [&] {
            late.push_back(static_cast<double>(std::max<qint64>(0, clock.nsecsElapsed() - due)) / 1e6);
            if (clock.elapsed() < ms)
                post();
            else
                loop.quit();
        });
    };
    post();
    loop.exec();
    return late;
}

void printLatency(const char* while_, const std::vector<double>& late)
{
    const double p50 = percentile(late, 0.5), p99 = percentile(late, 0.99);
    const double worst = late.empty() ? -1 : *std::max_element(late.begin(), late.end());
    std::printf("event latency while %s: %zu events, median %.2f ms, p99 %.2f ms, worst %.2f ms\n", while_, late.size(),
                p50, p99, worst);
    // A FIGURE line is name|value|target|met or missed. A p99 of −1, from no events, counts as
    // missed.
    std::printf("FIGURE|window event latency while %s (p99)|%.1f ms|under 20 ms|%s\n", while_, p99,
                p99 >= 0 && p99 < 20.0 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window CIVSIM [seconds-per-phase] [cpu-seconds]\n");
        return 2;
    }
    const QString civsim = QString::fromLocal8Bit(argv[1]);
    // Seconds are given on the command line and turned into milliseconds. A non-numeric value
    // gives 0, so the phase records a single event.
    const int phaseMs = (argc > 2 ? atoi(argv[2]) : 10) * 1000;
    const int cpuSeconds = argc > 3 ? atoi(argv[3]) : 60;

    {
        Sim silent(civsim, {QStringLiteral("--fault"), QStringLiteral("silence")});
        if (silent.port().isEmpty()) {
            std::fprintf(stderr, "civsim did not start\n");
            return 1;
        }
        auto window = connectedWindow(silent.port());
        window->SetTimer(true);
        printLatency("the transceiver is silent", eventLateness(phaseMs));
        window->SetTimer(false);
    }

    Sim sim(civsim, {});
    if (sim.port().isEmpty()) {
        std::fprintf(stderr, "civsim did not start\n");
        return 1;
    }
    auto window = connectedWindow(sim.port());
    window->SetTimer(true);
    runFor(500);  // the line settles
    printLatency("the read-out runs", eventLateness(phaseMs));

    // CPU while the read-out runs, with nothing else posted.
    int ticks = 0;
    // Counts the read-out timer's ticks by that timer's object name, so the CPU line can say how
    // many read-outs the time covered.
    QObject::connect(window->findChild<QTimer*>(QStringLiteral("Timer1")), &QTimer::timeout, &app,
                     [&ticks] { ++ticks; });
    const double cpu0 = CpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    runFor(cpuSeconds * 1000);
    const double cpu = CpuMilliseconds() - cpu0;
    // CPU time as a share of wall time. For example, 600 ms of CPU over 60 000 ms is 1.00 %, which
    // just misses the target of under 1 %.
    const double pct = 100.0 * cpu / static_cast<double>(wall.elapsed());
    std::printf("automatic read-out for %lld ms: %d ticks, CPU %.0f ms = %.2f %% of one core\n",
                static_cast<long long>(wall.elapsed()), ticks, cpu, pct);
    std::printf("FIGURE|window CPU while the read-out runs %d s|%.2f %% of one core|under 1 %%|%s\n", cpuSeconds, pct,
                pct < 1.0 ? "met" : "missed");

    const double mib = static_cast<double>(ResidentKiB()) / 1024.0;
    std::printf("resident memory after the read-out: %.1f MiB\n", mib);
    // A reading of 0 KiB counts as missed, as well as 40 MiB or more.
    std::printf("FIGURE|window resident memory|%.1f MiB|under 40 MiB|%s\n", mib,
                mib > 0 && mib < 40.0 ? "met" : "missed");
    window->SetTimer(false);
    window.reset();
    return 0;
}
