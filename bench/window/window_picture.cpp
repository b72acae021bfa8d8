// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the control window as an operator sees it against the simulated transceiver:
// connected, read-out running, and with --panel the operating panel open, on receive or
// (--transmit) on the air. The pictures in docs/ are made with it; run it with
// QT_SCALE_FACTOR=2 for the picture at twice the size.
// Usage: window_picture OUT.png [--panel] [--transmit]
#include "app/Style.h"
#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/FakeMessageBoxes.h"
#include "window/CIVSelect.h"

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_picture OUT.png [--panel] [--transmit]\n");
        return 2;
    }
    const bool panel = args.contains(QStringLiteral("--panel"));
    const bool transmit = args.contains(QStringLiteral("--transmit"));

    civsim::Options options;
    options.frequencyHz = 14'074'000;
    options.mode = 0x01;
    options.sMeter = 150;
    options.power = 128;
    options.swrReading = transmit ? 56 : 29;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // A digital-mode operator's 20 m: USB with the data mode on.
    sim.setDataMode(0x01, 0x01);
    // The panel's groups as such an operator has them: the preamp and NB on, a little RIT,
    // the tuner in line.
    sim.setControl(0x16, 0x02, 1);
    sim.setControl(0x16, 0x22, 1);
    sim.setControl(0x21, 0x01, 1);
    sim.setRitOffsetHz(120);
    sim.setControl(0x1C, 0x01, 1);
    auto boxes = std::make_shared<FakeMessageBoxes>();
    SelectStyle(QStringLiteral("Auric"), *boxes);
    TCIVControlServices services;
    services.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    services.boxes = boxes;
    TCIVControl window(nullptr, services);
    window.show();
    QCoro::waitFor(window.OpenBtnClick());
    // The boxes filled as an operator who read them would have them.
    QCoro::waitFor(window.FreqReadClick());
    QCoro::waitFor(window.ModeReadBtnClick());
    if (transmit)
        sim.setTransmitting(true);
    if (panel)
        window.SetPanelOpen(true);
    window.SetTimer(true);
    runFor(2500);
    const QPixmap picture = window.grab();
    window.SetTimer(false);
    runFor(200);
    if (!picture.save(args.at(1))) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    std::printf("%s: %d x %d\n", qPrintable(args.at(1)), picture.width(), picture.height());
    return 0;
}
