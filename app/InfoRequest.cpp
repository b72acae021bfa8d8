#include "app/InfoRequest.h"

#include "platform/rtl/Version.h"

#include <cstdio>
#include <cstring>

std::optional<int> AnswerInfoRequest(int argc, char** argv, const char* program, const char* helpText)
{
    // Every other argument is left to the toolkit, which takes options of its own
    // (-platform, -display, ...).
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(helpText, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            std::printf("%s\n", qPrintable(rtl::VersionLine(QString::fromLatin1(program))));
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}
