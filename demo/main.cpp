// SPDX-License-Identifier: GPL-3.0-or-later
// civcontrol-demo: the control window with a simulated transceiver in the same
// process, listed first among the ports, so the program can be tried without a radio.
#include "app/Application.h"
#include "app/InfoRequest.h"
#include "platform/serial/PortRegistry.h"
#include "sim/SimulatedTransceiver.h"

#include <cstdio>

namespace {

constexpr char kAbout[] = "The control window of civcontrol with a simulated transceiver running in the same\n"
                          "process on a pseudo-terminal, listed first among the ports, so the program can be\n"
                          "tried without a radio: press Connect, then Start. With CIVCONTROL_DEMO_LOG=FILE in\n"
                          "the environment, the simulated transceiver appends every frame it receives to FILE.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status =
            AnswerInfoRequest(argc, argv, "civcontrol-demo", WindowProgramHelp("civcontrol-demo", kAbout).c_str()))
        return *status;
    civsim::Options simOptions;
    simOptions.bitsPerSecond = 9600;  // timing as on a real line
    simOptions.logFile = qEnvironmentVariable("CIVCONTROL_DEMO_LOG");
    civsim::SimulatedTransceiver sim(simOptions);
    if (!sim.start()) {
        std::fprintf(stderr, "civcontrol-demo: the simulated transceiver did not start: %s\n",
                     qPrintable(sim.errorString()));
        return 1;
    }
    std::fprintf(stderr, "civcontrol-demo: simulated transceiver on %s\n", qPrintable(sim.portPath()));

    QStringList ports{sim.portPath()};
    ports += SerialPortRegistry().ports();
    ApplicationOptions options;
    options.registry = std::make_shared<ListPortRegistry>(ports);
    // The demo's ports are gone when it ends: it leaves the program's remembered ones be.
    options.remember = false;
    return runApplication(argc, argv, options);
}
