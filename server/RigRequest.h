// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigRequest: one command line of the rig-control protocol, parsed. A command is one
// letter or a long name after a backslash (server/RigCommandTable.h); a "+" in front asks
// for the extended answer.
#include "server/RigCommandTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TRigRequest {
    enum class Kind { Empty, Known, Unknown };

    Kind kind = Kind::Empty;
    bool extended = false;
    const TRigCommandRow* row = nullptr;  // set when Known
    QString command;                      // the long name ("get_freq"), also for one-letter commands
    QStringList args;

    bool isSet() const { return command.startsWith(u"set_"); }
    bool isQuit() const { return row && row->id == TRigCommand::Quit; }

    // `line` is one line of text, without its ending.
    static TRigRequest Parse(const QByteArray& line);
};
