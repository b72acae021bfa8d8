// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic read-out cycles of the window against the simulated transceiver with faults
// switched at random, then a band round trip. Prints its figures; exits 1 when a rule
// broke: the window stops answering, descriptors or memory grow, or a band register
// receives anything but a frequency and mode the transceiver reported.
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
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer holds freed memory back in quarantine: resident memory says nothing
// there, and its leak check judges instead.
constexpr bool kJudgeMemory = false;
#else
constexpr bool kJudgeMemory = true;
#endif

namespace {

enum class Trouble { None, Silence, Noise, Echo, Late, Broadcast, HangUp };

const char* name(Trouble t)
{
    switch (t) {
    case Trouble::None: return "none";
    case Trouble::Silence: return "silence";
    case Trouble::Noise: return "noise";
    case Trouble::Echo: return "echo";
    case Trouble::Late: return "late";
    case Trouble::Broadcast: return "broadcast";
    case Trouble::HangUp: return "hang-up";
    }
    return "?";
}

civsim::Fault faultOf(Trouble t)
{
    switch (t) {
    case Trouble::Silence: return civsim::Fault::Silence;
    case Trouble::Noise: return civsim::Fault::Noise;
    case Trouble::Echo: return civsim::Fault::Echo;
    case Trouble::Late: return civsim::Fault::LateReply;
    default: return civsim::Fault::Broadcast;
    }
}

// Decodes the packed-decimal frequency field of a frame in hex text, 1 Hz resolution.
qint64 fieldHz(const QString& hex, int firstByte)
{
    qint64 hz = 0;
    for (int i = 4; i >= 0; --i) {
        const QString b = hex.mid(2 * (firstByte + i), 2);
        hz = hz * 100 + b.left(1).toInt() * 10 + b.right(1).toInt();
    }
    return hz;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int faultEvery = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;

    civsim::SimulatedTransceiver sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // What the transceiver reports, and so the only values a register may receive.
    const QList<qint64> dial{14074000, 14100000, 14250000, 7074000, 7150000, 5000000, 21300000};
    QSet<qint64> reported(dial.begin(), dial.end());
    QSet<QString> reportedModes{QStringLiteral("0101"), QStringLiteral("0001"), QStringLiteral("0301")};
    civsim::BandRegister initial[12][4];
    for (int b = 1; b <= 11; ++b)
        for (int r = 1; r <= 3; ++r) {
            initial[b][r] = sim.bandRegister(b, r);
            reported.insert(initial[b][r].frequencyHz);
            reportedModes.insert(QStringLiteral("%1%2")
                                     .arg(initial[b][r].mode, 2, 16, QLatin1Char('0'))
                                     .arg(initial[b][r].filter, 2, 16, QLatin1Char('0'))
                                     .toUpper());
        }

    auto boxes = std::make_shared<FakeMessageBoxes>();
    boxes->countOnly = true;
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    services.boxes = boxes;
    TCIVControl window(nullptr, services);
    window.show();
    QCoro::waitFor(window.OpenBtnClick());
    QCoro::waitFor(window.StartBtnClick());
    QTimer* timer = window.findChild<QTimer*>();

    int ticks = 0, faultTicks = 0, hangUps = 0, badWrites = 0, registerWrites = 0;
    Trouble trouble = Trouble::None;
    int troubleLeft = 0;
    QMap<QString, int> troubleCounts;
    int warmFds = 0;
    QStringList warmTargets;
    qint64 warmRss = 0;
    QRandomGenerator rng(20261215);
    QElapsedTimer clock;
    clock.start();

    auto auditLog = [&] {
        for (const QString& f : sim.frameLog()) {
            // A register write: FEFE94E0 1A01 band reg f1..f5 mode filter b1..b7 FD.
            if (f.size() != 46 || !f.startsWith(QStringLiteral("FEFE94E01A01")))
                continue;
            ++registerWrites;
            const int band = f.mid(12, 2).toInt();
            const int reg = f.mid(14, 2).toInt();
            const QString mode = f.mid(26, 4);
            const QString further = f.mid(30, 14);
            QString expectedFurther;
            if (band >= 1 && band <= 11 && reg >= 1 && reg <= 3)
                for (quint8 b : initial[band][reg].further)
                    expectedFurther += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            if (!reported.contains(fieldHz(f, 8)) || !reportedModes.contains(mode) || further != expectedFurther) {
                ++badWrites;
                std::fprintf(stderr, "register write not as reported: %s\n", qPrintable(f));
            }
        }
        sim.clearLog();
    };

    QObject::connect(timer, &QTimer::timeout, &app, [&] {
        ++ticks;
        auditLog();
        // Warmed up, and calm: connected, the line open, no fault in force.
        const int warmTick = cycles >= 10000 ? 1000 : cycles / 10 + 1;
        if (warmFds == 0 && ticks >= warmTick && trouble == Trouble::None &&
            OnRadio(window, [](TQVCIVPort& p) { return p.Line().isOpen(); })) {
            warmFds = OpenDescriptorCount();
            warmTargets = OpenDescriptorTargets();
            warmRss = ResidentKiB();
        }
        if (troubleLeft > 0 && --troubleLeft == 0) {
            sim.clearFaults();
            trouble = Trouble::None;
        }
        if (trouble == Trouble::None && rng.bounded(faultEvery) == 0) {
            trouble = static_cast<Trouble>(1 + rng.bounded(6));
            troubleLeft = 1 + rng.bounded(3);
            troubleCounts[QString::fromLatin1(name(trouble))]++;
            if (trouble == Trouble::HangUp) {
                ++hangUps;
                sim.hangUp(50);
                // A hang-up switches the read-out off: no tick comes to end this trouble,
                // so the operator connects again once the transceiver is back.
                QTimer::singleShot(300, &window, [&] {
                    if (trouble != Trouble::HangUp)
                        return;
                    trouble = Trouble::None;
                    troubleLeft = 0;
                    window.findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
                    window.SetTimer(true);
                });
            } else {
                sim.setFault(faultOf(trouble), true);
            }
        }
        if (trouble != Trouble::None)
            ++faultTicks;
        // After a hang-up the operator connects again once the transceiver is back.
        if (trouble == Trouble::HangUp && troubleLeft == 1) {
            QTimer::singleShot(100, &window, [&] {
                window.findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
                window.SetTimer(true);
            });
        }
        // The dial turns now and then.
        if (rng.bounded(200) == 0)
            sim.setFrequencyHz(dial[rng.bounded(dial.size())]);
        if (ticks % 1000 == 0)
            std::fprintf(stderr, "%d cycles, %.0f s\n", ticks, static_cast<double>(clock.elapsed()) / 1000.0);
    });

    while (ticks < cycles)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Calm again: the window answers, and a band round trip brings 20 m back.
    sim.clearFaults();
    window.findChild<QPushButton*>(QStringLiteral("OpenBtn"))->click();
    window.SetTimer(true);
    sim.setFrequencyHz(14074000);
    sim.setMode(0x01, 0x01);
    QElapsedTimer answer;
    answer.start();
    auto* freqLbl = window.findChild<QLabel*>(QStringLiteral("FrequencyLbl"));
    while (freqLbl->text() != QStringLiteral("14.074.00") && answer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool answers = freqLbl->text() == QStringLiteral("14.074.00");
    // A click returns at once; its handler runs on until its exchanges are done.
    auto settle = [&window] {
        while (window.Working())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    settle();
    const qint64 onForty = sim.frequencyHz();
    window.findChild<QPushButton*>(QStringLiteral("Button5"))->click();
    settle();
    const bool roundTrip =
        sim.frequencyHz() == 14074000 && sim.mode() == 0x01 && onForty >= 6900000 && onForty < 7500000;
    auditLog();
    window.SetTimer(false);

    const int endFds = OpenDescriptorCount();
    const qint64 endRss = ResidentKiB();
    std::printf("fault soak: %d read-out cycles in %.1f s, %d of them under a fault, %d hang-ups\n", ticks,
                static_cast<double>(clock.elapsed()) / 1000.0, faultTicks, hangUps);
    for (auto it = troubleCounts.cbegin(); it != troubleCounts.cend(); ++it)
        std::printf("  %-10s %d times\n", qPrintable(it.key()), it.value());
    std::printf("error reports shown %d, error boxes %d\n", boxes->reportCount, boxes->boxCount);
    for (auto it = boxes->reportTally.cbegin(); it != boxes->reportTally.cend(); ++it)
        std::printf("  \"%s\" %d times\n", qPrintable(it.key()), it.value());
    std::printf("open descriptors: %d after warm-up, %d at the end\n", warmFds, endFds);
    if (endFds > warmFds)
        std::printf("descriptors after warm-up:\n  %s\nat the end:\n  %s\n", qPrintable(warmTargets.join("\n  ")),
                    qPrintable(OpenDescriptorTargets().join("\n  ")));
    std::printf("resident memory: %lld KiB after warm-up, %lld KiB at the end (%+lld KiB)\n",
                static_cast<long long>(warmRss), static_cast<long long>(endRss),
                static_cast<long long>(endRss - warmRss));
    if (!kJudgeMemory)
        std::printf("(resident memory not judged under AddressSanitizer)\n");
    std::printf("register writes %d, not as the transceiver reported %d\n", registerWrites, badWrites);
    std::printf("window answers afterwards: %s; band round trip: %s\n", answers ? "yes" : "NO",
                roundTrip ? "yes" : "NO");

    const bool ok =
        answers && roundTrip && badWrites == 0 && endFds <= warmFds && (!kJudgeMemory || endRss - warmRss <= 1024);
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
