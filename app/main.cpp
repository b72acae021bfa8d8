// civcontrol: the control window on the system's serial ports.
#include "app/Application.h"
#include "app/InfoRequest.h"

namespace {

constexpr char kHelp[] = "Usage: civcontrol [OPTION]...\n"
                         "Runs a CI-V transceiver at address 94, as controller E0, from one window over a\n"
                         "serial port at 9600 bits per second, 8N1: connect, automatic read-out of frequency,\n"
                         "band and power, frequency and mode, power presets, band buttons, tune, power switch.\n"
                         "\n"
                         "Options:\n"
                         "  --listen [HOST:]PORT  also serve the network rig-control protocol there\n"
                         "                        (default address 127.0.0.1:4532; no authentication)\n"
                         "  --max-tx SECONDS      longest transmission a network client may make\n"
                         "                        (default 180; 0: no limit)\n"
                         "  --idle SECONDS        disconnect a network client that sends no line for\n"
                         "                        that long (default 300; 0: no limit)\n"
                         "  -h, --help            show this text and exit\n"
                         "  -v, --version         show the program's name and version and exit\n"
                         "\n"
                         "The window also takes the Qt toolkit's own options, such as -platform offscreen.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = AnswerInfoRequest(argc, argv, "civcontrol", kHelp))
        return *status;
    return runApplication(argc, argv);
}
