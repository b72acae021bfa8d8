// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// civctl scope: the spectrum scope's sweeps as lines of text, or a waterfall picture.
#include <QStringList>
#include <QTextStream>

#include <functional>

class TRadio;

namespace civctl {

inline constexpr const char* kScopeSynopsis =
    "scope [--count N] [--span HZ] [--mode centre|fixed] [--speed fast|mid|slow] [--png FILE]";

// "" when the arguments (args[0] is "scope") are good, else what is wrong with them.
QString ScopeArgumentsError(const QStringList& args);

// Runs the command: the settings asked for first, then the sweeps until --count or a
// stop. Returns the exit status.
int ScopeCommand(TRadio& radio, const QStringList& args, QTextStream& out,
                 const std::function<void(const QString&)>& say, const std::function<bool()>& stopRequested);

}  // namespace civctl
