// civcontrol-demo: the control window with a simulated transceiver in the same
// process, listed first among the ports, so the program can be tried without a radio.
#include "app/Application.h"
#include "platform/serial/PortRegistry.h"
#include "sim/SimulatedTransceiver.h"

#include <cstdio>

int main(int argc, char** argv)
{
    civsim::Options simOptions;
    simOptions.bitsPerSecond = 9600;  // timing as on a real line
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
    return runApplication(argc, argv, options);
}
