// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// civctl: the transceiver's commands from a shell, for scripts and for checking a setup.
// Run() takes one command line; a command that needs the port opens the one named and
// runs its operation of the radio over it. The answer goes to `out`, what went wrong to `err`,
// and the outcome is the ExitStatus.
#include "platform/serial/ISerialLine.h"
#include "platform/serial/PortRegistry.h"

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

namespace civctl {

enum ExitStatus { Ok = 0, NoAnswer = 1, BadUsage = 2 };

struct Environment {
    // Defaults: the system's serial line and port list.
    std::function<std::unique_ptr<ISerialLine>()> makeLine;
    std::shared_ptr<const IPortRegistry> registry;
    // True once the program is asked to stop: the command then ends at its next step.
    std::function<bool()> stopRequested;
};

QString HelpText();

// Runs one command line (without the program name); returns the exit status.
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err, const Environment& env = {});

// True when the arguments ask for the server, which runs its own event loop and
// handles the quit signals itself, so it must run on the main thread.
bool IsServe(const QStringList& arguments);

// The rig-control server on the port until a quit signal; `args` follow "serve".
int Serve(const QStringList& args, const QString& settings, const QString& path, QTextStream& err,
          const Environment& env);

}  // namespace civctl
