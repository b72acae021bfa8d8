// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "window/CIVSelect.h"
#include "app/ErrorReport.h"
#include "app/ServerBeside.h"
#include "radio/TransmitGuard.h"
#include "app/SettingsArgument.h"
#include "app/Style.h"
#include "window/RememberedSettings.h"

#include "platform/os/StopSignals.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int runApplication(int& argc, char** argv, const ApplicationOptions& options)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("civcontrol"));
    QApplication::setApplicationDisplayName(options.displayName);
    QApplication::setDesktopFileName(QStringLiteral("civcontrol"));

    auto boxes = std::make_shared<QtMessageBoxes>();
    SelectStyle(options.styleName, *boxes);

    QTextStream err(stderr);
    TServerBesideOptions serverOptions;
    QString error;
    if (!ParseServerArguments(QApplication::arguments(), &serverOptions, &error)) {
        err << QApplication::applicationName() << ": " << error << Qt::endl;
        return 2;
    }
    // A text the link refuses starts no window.
    QString settingsText;
    if (!ParseSettingsArgument(QApplication::arguments(), &settingsText, &error)) {
        err << QApplication::applicationName() << ": " << error << Qt::endl;
        return 2;
    }

    TCIVControlServices services{options.registry, boxes, {}};
    services.settingsText = settingsText;
    if (options.remember)
        services.remembered = TRememberedSettings::UserFile();
    TCIVControl window(nullptr, std::move(services));
    // The panel's PTT keys under the same limit as a network client.
    window.Radio()->Transmitter().SetMaxTxSeconds(serverOptions.maxTxSeconds);
    // Made after the window, so it ends first: the transmitter is released while the
    // window's radio still has the port.
    std::unique_ptr<TServerBeside> server;
    if (serverOptions.listen) {
        server = std::make_unique<TServerBeside>(*window.Radio(), window, serverOptions);
        if (!server->Start(err))
            return 2;
    }
    window.show();
    // Stopped from outside, it still closes the window's port and its lock on the way out.
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::received, &app, [] { QApplication::quit(); });
    return QApplication::exec();
}
