// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up shared by the programs that show the control window.
#include <QString>

#include <memory>

class IPortRegistry;

struct ApplicationOptions {
    // The serial ports the window offers; null means the system's.
    std::shared_ptr<const IPortRegistry> registry;
    QString styleName = QStringLiteral("Auric");
    QString displayName = QStringLiteral("CIV Control");
    // Whether the window remembers its port, settings and place in the user's
    // configuration folder (civcontrol/civcontrol.conf).
    bool remember = true;
};

// Creates the application, selects the style, shows the window and runs the message loop
// until the window closes; returns the loop's exit code.
int runApplication(int& argc, char** argv, const ApplicationOptions& options = {});
