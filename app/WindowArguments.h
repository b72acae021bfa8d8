// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window programs' own command line, read once the toolkit has taken its options
// (-platform, -style, ...): --settings TEXT, the network server's options, --help and
// --version (answered before the toolkit starts). Anything else is refused.
#include "server/ServeOptions.h"

#include <QString>
#include <QStringList>

struct TWindowArguments {
    QString settingsText;  // "" when --settings is not given
    TServeOptions server;
    // Options that do nothing without --listen: said on standard error, and the window starts.
    QStringList warnings;
};

enum class TWindowArgumentsCheck {
    Ok,
    BadUsage,  // an unknown option, a missing value, an argument that is no option
    BadValue,  // a value refused: the settings text, a number of seconds, an address
};

// Reads `arguments` (the program's name first); all but Ok come with the message, which
// names the option it is about.
TWindowArgumentsCheck ParseWindowArguments(const QStringList& arguments, TWindowArguments* out, QString* error);
