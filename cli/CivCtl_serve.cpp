// SPDX-License-Identifier: GPL-3.0-or-later
// civctl serve: the network rig-control server without a window, for a computer in
// the shack with no screen. It owns the port for as long as it runs.
#include "cli/CivCtl.h"

#include "radio/Radio.h"
#include "server/PortKeeper.h"
#include "server/ServeOptions.h"
#include "server/ServeStartup.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace civctl {

int Serve(const QStringList& args, const QString& settings, const QString& path, QTextStream& err,
          const Environment& env)
{
    QCommandLineParser parser;
    AddServeOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("serve")} + args) || !parser.positionalArguments().isEmpty()) {
        err << "civctl: "
            << (parser.errorText().isEmpty() ? QStringLiteral("serve takes no further arguments") : parser.errorText())
            << Qt::endl
            << "Usage: civctl [--port PATH] [--settings TEXT] serve " << ServeOptionsUsage() << Qt::endl;
        return BadUsage;
    }
    TServeOptions options;
    QString error;
    if (!ReadServeOptions(parser, &options, &error)) {
        err << "civctl: " << error << Qt::endl;
        return BadUsage;
    }

    TRadio radio(nullptr, env.makeLine, env.registry);
    // Made first, so a quit signal while the port opens ends the program the usual way.
    TServeStartup serve(radio, options, QStringLiteral("civctl"), err);
    QObject::connect(&serve, &TServeStartup::QuitAsked, QCoreApplication::instance(),
                     [](int) { QCoreApplication::exit(0); });
    TPortKeeper keeper(radio, path, settings);
    error = keeper.OpenNow();
    if (!error.isEmpty()) {
        err << error << Qt::endl;
        return BadUsage;
    }
    if (!serve.Start())
        return BadUsage;

    // A hang-up closes the port; it is opened again once the device is back, and a
    // release owed meanwhile goes out then (the server's guard sees the port open).
    QObject::connect(&keeper, &TPortKeeper::Lost, &serve, [&err](const QString& device) {
        err << device << ": the device went away; opening it again when it is back" << Qt::endl;
    });
    QObject::connect(&keeper, &TPortKeeper::Reopened, &serve, [&err] { err << "the port is open again" << Qt::endl; });
    const int status = QCoreApplication::exec();
    // The server's end releases the transmitter before the radio closes the port.
    serve.Stop();
    return status;
}

}  // namespace civctl
