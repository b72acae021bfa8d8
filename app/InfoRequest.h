// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --help and --version for the window programs. They are answered before the
// application object exists, so both work without a display (the manual pages are
// made from them at build time, where there is none).
#include <optional>
#include <string>

// Prints helpText or the version line to standard output when the command line asks
// for either, and returns the exit status; returns nothing when the window should start.
std::optional<int> AnswerInfoRequest(int argc, char** argv, const char* program, const char* helpText);

// The help text of a window program: its usage line, `about`, then the options every
// window program takes, the server beside the window among them, from this one list.
std::string WindowProgramHelp(const char* program, const char* about);
