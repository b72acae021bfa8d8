// SPDX-License-Identifier: GPL-3.0-or-later
// civctl serve: the network rig-control server without a window, for a computer in
// the shack with no screen. It owns the port for as long as it runs.
#include "cli/CivCtl.h"

#include "platform/os/StopSignals.h"
#include "platform/rtl/Exception.h"
#include "radio/Radio.h"
#include "radio/RadioText.h"
#include "server/PortKeeper.h"
#include "server/RigServer.h"
#include "radio/TransmitGuard.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace civctl {

int Serve(const QStringList& args, const QString& settings, const QString& path, QTextStream& err,
          const Environment& env)
{
    QCommandLineParser parser;
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QString(), QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption maxTxOpt(QStringLiteral("max-tx"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption idleOpt(QStringLiteral("idle"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption pttReleaseOpt(QStringLiteral("ptt-release"), QString(), QStringLiteral("client|timeout"));
    parser.addOptions({listenOpt, maxTxOpt, idleOpt, pttReleaseOpt});
    if (!parser.parse(QStringList{QStringLiteral("serve")} + args) || !parser.positionalArguments().isEmpty()) {
        err << "civctl: "
            << (parser.errorText().isEmpty() ? QStringLiteral("serve takes no further arguments") : parser.errorText())
            << Qt::endl
            << "Usage: civctl [--port PATH] [--settings TEXT] serve [--listen [HOST:]PORT] [--max-tx SECONDS]"
               " [--idle SECONDS] [--ptt-release client|timeout]"
            << Qt::endl;
        return BadUsage;
    }
    QHostAddress host(QHostAddress::LocalHost);
    quint16 tcpPort = TRigServer::kDefaultPort;
    QString error;
    if (parser.isSet(listenOpt) && !ParseListenAddress(parser.value(listenOpt), &host, &tcpPort, &error)) {
        err << "civctl: --listen: " << error << Qt::endl;
        return BadUsage;
    }
    int maxTx = TRigServer::kDefaultMaxTxSeconds;
    if (parser.isSet(maxTxOpt) && !ParseSeconds(parser.value(maxTxOpt), &maxTx, &error)) {
        err << "civctl: --max-tx: " << error << Qt::endl;
        return BadUsage;
    }
    TPttRelease pttRelease = TPttRelease::Client;
    if (parser.isSet(pttReleaseOpt) && !ParsePttRelease(parser.value(pttReleaseOpt), &pttRelease, &error)) {
        err << "civctl: --ptt-release: " << error << Qt::endl;
        return BadUsage;
    }
    if (const QString conflict = PttReleaseConflict(pttRelease, maxTx); !conflict.isEmpty()) {
        err << "civctl: " << conflict << Qt::endl;
        return BadUsage;
    }
    TRigSessionLimits limits;
    if (int idle = 0; parser.isSet(idleOpt)) {
        if (!ParseSeconds(parser.value(idleOpt), &idle, &error)) {
            err << "civctl: --idle: " << error << Qt::endl;
            return BadUsage;
        }
        limits.idleMs = idle * 1000;
    }

    StopSignals quitSignals;
    TRadio radio(nullptr, env.makeLine, env.registry);
    TPortKeeper keeper(radio, path, settings);
    error = keeper.OpenNow();
    if (!error.isEmpty()) {
        err << error << Qt::endl;
        return BadUsage;
    }

    int status = Ok;
    {
        TRigServer server(radio, maxTx, limits);
        server.Commands().Guard().SetPttRelease(pttRelease);
        if (const QString warning = ListenWarning(host, tcpPort); !warning.isEmpty())
            err << warning << Qt::endl;
        if (!server.Listen(host, tcpPort)) {
            err << "civctl: cannot listen on " << host.toString() << ':' << tcpPort << ": " << server.ErrorString()
                << Qt::endl;
            return BadUsage;
        }
        err << "listening on " << host.toString() << ':' << server.Port() << Qt::endl;

        // A hang-up closes the port; it is opened again once the device is back, and a
        // release owed meanwhile goes out then (the server's guard sees the port open).
        QObject::connect(&keeper, &TPortKeeper::Lost, &server, [&err](const QString& device) {
            err << device << ": the device went away; opening it again when it is back" << Qt::endl;
        });
        QObject::connect(&keeper, &TPortKeeper::Reopened, &server,
                         [&err] { err << "the port is open again" << Qt::endl; });
        QObject::connect(&server, &TRigServer::FoundKeyed, &server,
                         [&err, maxTx] { err << FoundKeyedMessage(maxTx) << Qt::endl; });
        server.Commands().Guard().CheckAtStart();
        QObject::connect(&quitSignals, &StopSignals::received, QCoreApplication::instance(),
                         [](int) { QCoreApplication::exit(0); });
        status = QCoreApplication::exec();
        // The server's end releases the transmitter before the radio closes the port.
        if (!server.Stop())
            err << "civctl: " << MayStillBeKeyedMessage() << Qt::endl;
    }
    return status;
}

}  // namespace civctl
