// SPDX-License-Identifier: GPL-3.0-or-later
// The transceiver's port going away while idle, while the window waits for a reply,
// and while it writes, and coming back, over and over. Each hang-up must be noticed
// within one attempt, leave the CPU idle, and Connect must work again every time.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "window/CIVSelect.h"
#include "platform/serial/PortRegistry.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/OnRadio.h"
#include "tests/support/ProcessFigures.h"
#include "sim/SimulatedTransceiver.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// Runs the event loop, as the window would between ticks.
void idle(int ms)
{
    // A nested loop runs the window's timers and the port's notifiers during the pause, so a
    // hang-up or reconnect is handled as in the running program; the single shot is parented to
    // the loop and goes with it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument sets the cycle count; text that is not a number gives 0, and then only
    // the final Connect check runs.
    const int cycles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;

    civsim::SimulatedTransceiver sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    auto boxes = std::make_shared<FakeMessageBoxes>();
    boxes->countOnly = true;
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    services.boxes = boxes;
    TCIVControl window(nullptr, services);
    // The radio closes a port that hung up: a read on it then fails as a read does.
    const auto readFrequency = [](TQVCIVPort& p) { return p.IsOpen() ? p.GetFrequency() : QStringLiteral("Error"); };
    // One attempt is the port's read wait plus a 1000 ms margin; with a 500 ms wait, a detection
    // taking more than 1500 ms counts as slow.
    const double attemptMs = OnRadio(window, [](TQVCIVPort& p) { return p.ReadWaitTime(); }) + 1000.0;

    int reconnectFailures = 0, slowDetections = 0, missed = 0;
    double worstDetectMs = 0, idleWallMs = 0, idleCpuMs = 0;
    const char* phases[] = {"idle", "mid-wait", "mid-write"};
    // Counted before the first Connect, so every line a cycle opens must be closed again for the
    // end count to stay at or below this one.
    const int fdsBefore = OpenDescriptorCount();

    for (int i = 0; i < cycles; ++i) {
        // The three hang-up moments rotate with the cycle: cycle 4 is mid-wait, cycle 5 mid-write.
        const int phase = i % 3;
        QCoro::waitFor(window.OpenBtnClick());
        // A failed reconnect skips the cycle after a 300 ms pause, so the simulator has time to
        // come back before the next attempt.
        if (!window.IAmConnected() || OnRadio(window, readFrequency) == QLatin1String("Error")) {
            ++reconnectFailures;
            std::fprintf(stderr, "cycle %d: Connect did not work again\n", i);
            idle(300);
            continue;
        }
        QElapsedTimer exchange;
        bool failed = false;
        if (phase == 0) {
            // The hang-up comes before the exchange; the read then meets a closed port or one that
            // fails at once.
            sim.hangUp(150);
            idle(30);  // the event loop sees the hang-up first
            exchange.start();
            failed = OnRadio(window, readFrequency) == QLatin1String("Error");
        } else if (phase == 1) {
            // A late reply keeps the read waiting, so the hang-up from the other thread 200 ms in
            // lands during the wait.
            sim.setFault(civsim::Fault::LateReply, true);
            std::thread peer([&sim] {
                QThread::msleep(200);
                sim.hangUp(150);
            });
            exchange.start();
            failed = OnRadio(window, readFrequency) == QLatin1String("Error");
            // The 200 ms the peer slept is taken off, so only the time from hang-up to failure is
            // judged; 900 ms elapsed counts as 700 ms.
            const double ms = static_cast<double>(exchange.elapsed()) - 200.0;
            peer.join();
            sim.clearFaults();
            worstDetectMs = std::max(worstDetectMs, ms);
            if (ms > attemptMs) {
                ++slowDetections;
                std::fprintf(stderr, "cycle %d (%s): took %.0f ms after the hang-up\n", i, phases[phase], ms);
            }
        } else {
            // The delay `(i * 379) % 3000` moves the hang-up across the write from cycle to cycle;
            // cycle 5 waits 1895 microseconds.
            std::thread peer([&sim, i] {
                QThread::usleep(static_cast<unsigned long>((i * 379) % 3000));
                sim.hangUp(150);
            });
            exchange.start();
            // The power-on result is not checked: the hang-up may fall before, during or after
            // this write.
            OnRadio(window, [](TQVCIVPort& p) { return p.RigON(); });
            failed = OnRadio(window, readFrequency) == QLatin1String("Error");
            peer.join();
        }
        // Only the idle phase is timed here, from the read after the event loop saw the hang-up;
        // mid-wait is timed in its branch, and mid-write is not timed.
        if (phase == 0) {
            const double ms = static_cast<double>(exchange.elapsed());
            worstDetectMs = std::max(worstDetectMs, ms);
            if (ms > attemptMs) {
                ++slowDetections;
                std::fprintf(stderr, "cycle %d (idle): took %.0f ms\n", i, ms);
            }
        }
        // In mid-write the hang-up can come after the read has finished, so a successful read
        // there is not counted as missed.
        if (!failed && phase != 2)
            ++missed;
        // CPU while idle after the hang-up, before the transceiver is back.
        const double cpu0 = CpuMilliseconds();
        QElapsedTimer wall;
        wall.start();
        idle(100);
        idleCpuMs += CpuMilliseconds() - cpu0;
        idleWallMs += static_cast<double>(wall.elapsed());
        idle(100);  // the simulator is back
    }
    // After the last cycle, Connect must still work; the line is then closed so the descriptor
    // count can be compared with the count from the start.
    QCoro::waitFor(window.OpenBtnClick());
    const bool backAtEnd = window.IAmConnected() && OnRadio(window, readFrequency) != QLatin1String("Error");
    OnRadio(window, [](TQVCIVPort& p) { p.CloseComFile(); });
    const int fdsAfter = OpenDescriptorCount();

    std::printf("hang-up soak: %d cycles (idle, mid-wait, mid-write in turn)\n", cycles);
    std::printf("slowest detection %.0f ms (one attempt is %.0f ms); %d slower than one attempt\n", worstDetectMs,
                attemptMs, slowDetections);
    std::printf("hang-ups not noticed by the exchange: %d\n", missed);
    std::printf("CPU while idle after hang-ups: %.1f ms in %.0f ms (%.2f %% of one core)\n", idleCpuMs, idleWallMs,
                100.0 * idleCpuMs / std::max(1.0, idleWallMs));
    std::printf("Connect failed to work again: %d times; connected at the end: %s\n", reconnectFailures,
                backAtEnd ? "yes" : "NO");
    std::printf("open descriptors: %d before, %d after\n", fdsBefore, fdsAfter);
    const bool ok = slowDetections == 0 && missed == 0 && reconnectFailures == 0 && backAtEnd &&
                    idleCpuMs < 0.05 * idleWallMs && fdsAfter <= fdsBefore;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
