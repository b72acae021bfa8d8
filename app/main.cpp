// SPDX-License-Identifier: GPL-3.0-or-later
// civcontrol: the control window on the system's serial ports.
#include "app/Application.h"
#include "app/InfoRequest.h"

namespace {

// This text appears in --help between the usage line and the option list.
constexpr char kAbout[] = "Runs a CI-V transceiver at address 94, as controller E0, from one window over a\n"
                          "serial port at 9600 bits per second, 8N1: connect, automatic read-out of frequency,\n"
                          "band and power, frequency and mode, power presets, band buttons, tune, power switch.\n"
                          "Settings (Ctrl+,) change the port, the bit rate, the read wait and the address.\n"
                          "The port connected to, the settings and the window's place are remembered in\n"
                          "~/.config/civcontrol/civcontrol.conf (under XDG_CONFIG_HOME when that is set);\n"
                          "delete that file to forget them.\n";

}  // namespace

int main(int argc, char** argv)
{
    // This is answered before any application object exists, so it needs no display; the temporary
    // help string lives until the end of the full expression, so its c_str stays valid for the
    // call.
    if (const auto status =
            AnswerInfoRequest(argc, argv, "civcontrol", WindowProgramHelp("civcontrol", kAbout).c_str()))
        return *status;
    // Default options: the system's ports, the Auric style, and settings remembered in the user's
    // file.
    return runApplication(argc, argv);
}
