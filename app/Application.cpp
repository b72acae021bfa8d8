// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "window/CIVSelect.h"
#include "app/ErrorReport.h"
#include "app/ServerBeside.h"
#include "radio/TransmitGuard.h"
#include "app/Style.h"
#include "app/WindowArguments.h"
#include "window/RememberedSettings.h"

#include "platform/os/StopSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

int runApplication(int& argc, char** argv, const ApplicationOptions& options)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("civcontrol"));
    QApplication::setApplicationDisplayName(options.displayName);
    QApplication::setDesktopFileName(QStringLiteral("civcontrol"));

    // Stopped from outside, it still closes the window's port and its lock on the way out;
    // heard from here on, so a signal during the start-up is answered once the loop runs.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::received, &app, [] { QApplication::quit(); });

    auto boxes = std::make_shared<QtMessageBoxes>();
    SelectStyle(options.styleName, *boxes);

    // The toolkit has taken its own options by now; the rest are the program's.
    QTextStream err(stderr);
    QString program = QFileInfo(QApplication::arguments().value(0)).fileName();
    if (program.isEmpty())
        program = QApplication::applicationName();
    TWindowArguments arguments;
    QString error;
    switch (ParseWindowArguments(QApplication::arguments(), &arguments, &error)) {
    case TWindowArgumentsCheck::Ok: break;
    case TWindowArgumentsCheck::BadUsage:
        err << program << ": " << error << Qt::endl << "Try '" << program << " --help'." << Qt::endl;
        return 2;
    case TWindowArgumentsCheck::BadValue:
        // A text the link refuses, or a server option's, starts no window.
        err << program << ": " << error << Qt::endl;
        return 2;
    }
    for (const QString& warning : arguments.warnings)
        err << program << ": " << warning << Qt::endl;

    TCIVControlServices services{options.registry, boxes, {}};
    services.settingsText = arguments.settingsText;
    if (options.remember)
        services.remembered = TRememberedSettings::UserFile();
    TCIVControl window(nullptr, std::move(services));
    // The panel's PTT keys under the same limit as a network client.
    window.Radio()->Transmitter().SetMaxTxSeconds(arguments.server.maxTxSeconds);
    // Made after the window, so it ends first: the transmitter is released while the
    // window's radio still has the port.
    std::unique_ptr<TServerBeside> server;
    if (arguments.server.listen) {
        server = std::make_unique<TServerBeside>(*window.Radio(), window, arguments.server, program, err);
        if (!server->Start())
            return 2;
    }
    window.show();
    return QApplication::exec();
}
