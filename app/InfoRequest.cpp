// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InfoRequest.h"

#include "rig/SettingsText.h"
#include "platform/rtl/Version.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// Arguments are scanned in order and the first help or version request found decides, so "-h
// --version" prints only the help.
std::optional<int> AnswerInfoRequest(int argc, char** argv, const char* program, const char* helpText)
{
    // Every other argument is left to the toolkit, which takes options of its own
    // (-platform, -display, ...).
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Only exact spellings match; "--help=x" or "--HELP" fall through and are left to the
        // later argument check.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(helpText, stdout);
            // The status is 1 when flushing standard output fails, so a failed write is not
            // reported as success.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            // The program name is taken as Latin-1 and the version line is printed in the local
            // encoding, followed by a newline.
            std::printf("%s\n", qPrintable(rtl::VersionLine(QString::fromLatin1(program))));
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    // No request among the arguments, so the caller goes on to start the window.
    return std::nullopt;
}

std::string WindowProgramHelp(const char* program, const char* about)
{
    // The help text quotes the default settings text literally; this assertion stops the build if
    // the constant and that quotation ever disagree.
    static_assert(std::string_view(rig::kDefaultSettings) == "COM3;9600;8;0;0;25",
                  "the help names the built-in settings text");
    // runApplication takes --settings, --listen, --max-tx, --idle and --ptt-release for
    // every window program.
    static constexpr char kOptions[] =
        "Options:\n"
        "  --settings TEXT       start with this settings text, over the remembered one:\n"
        "                        port;bits per second;data bits;parity;stop bits;\n"
        "                        read wait ms[;address] (default \"COM3;9600;8;0;0;25\";\n"
        "                        the address two hex digits 01 to DF, 94 when left out)\n"
        "  --listen [HOST:]PORT  also serve the network rig-control protocol there\n"
        "                        (default address 127.0.0.1:4532; no authentication)\n"
        "  --max-tx SECONDS      longest transmission the panel's PTT or a network\n"
        "                        client may make\n"
        "                        (default 180; 0: no limit)\n"
        "  --idle SECONDS        disconnect a network client that sends no line for\n"
        "                        that long (default 300; 0: no limit)\n"
        "  --ptt-release client|timeout\n"
        "                        client (default): a keying client that disconnects\n"
        "                        releases the transmitter; timeout: it stays keyed\n"
        "                        until T 0 or --max-tx (which must not be 0)\n"
        "  -h, --help            show this text and exit\n"
        "  -v, --version         show the program's name and version and exit\n"
        "\n"
        "The window also takes the Qt toolkit's own options, such as -platform offscreen.\n";
    // For "civcontrol" the text opens "Usage: civcontrol [OPTION]...", then the about text, whose
    // own closing newline plus the one added here leave a blank line before the options.
    return std::string("Usage: ") + program + " [OPTION]...\n" + about + "\n" + kOptions;
}
