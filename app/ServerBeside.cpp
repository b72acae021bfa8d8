// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerBeside.h"

#include "radio/TransmitGuard.h"

#include <QTextStream>
#include <QWidget>

namespace {

TRigSessionLimits SessionLimits(const TServerBesideOptions& options)
{
    TRigSessionLimits limits;
    limits.idleMs = options.idleSeconds * 1000;
    return limits;
}

}  // namespace

bool ParseServerArguments(const QStringList& arguments, TServerBesideOptions* options, QString* error)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        QString value;
        const bool listen = a == u"--listen" || a.startsWith(u"--listen=");
        const bool maxTx = a == u"--max-tx" || a.startsWith(u"--max-tx=");
        const bool idle = a == u"--idle" || a.startsWith(u"--idle=");
        const bool pttRelease = a == u"--ptt-release" || a.startsWith(u"--ptt-release=");
        if (!listen && !maxTx && !idle && !pttRelease)
            continue;
        if (a.contains(u'='))
            value = a.section(u'=', 1);
        else if (i + 1 < arguments.size())
            value = arguments.at(++i);
        else {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        if (listen) {
            options->listen = true;
            if (!ParseListenAddress(value, &options->host, &options->port, error)) {
                *error = QStringLiteral("--listen: ") + *error;
                return false;
            }
        } else if (pttRelease) {
            if (!ParsePttRelease(value, &options->pttRelease, error)) {
                *error = QStringLiteral("--ptt-release: ") + *error;
                return false;
            }
        } else if (idle) {
            if (!ParseSeconds(value, &options->idleSeconds, error)) {
                *error = QStringLiteral("--idle: ") + *error;
                return false;
            }
        } else {
            if (!ParseSeconds(value, &options->maxTxSeconds, error)) {
                *error = QStringLiteral("--max-tx: ") + *error;
                return false;
            }
        }
    }
    *error = PttReleaseConflict(options->pttRelease, options->maxTxSeconds);
    return error->isEmpty();
}

TServerBeside::TServerBeside(TRadio& radio, QWidget& window, const TServerBesideOptions& options)
    : fWindow(window), fOptions(options),
      fServer(std::make_unique<TRigServer>(radio, options.maxTxSeconds, SessionLimits(options)))
{
    fServer->Commands().Guard().SetPttRelease(options.pttRelease);
    // The title says who transmits, naming only a client that still keys it; the form
    // itself stays as it is.
    connect(fServer.get(), &TRigServer::TransmitChanged, this, [this](bool on, const QString& client) {
        if (fTitle.isNull())
            fTitle = fWindow.windowTitle();
        if (!on)
            fWindow.setWindowTitle(fTitle);
        else if (client.isEmpty())
            fWindow.setWindowTitle(QStringLiteral("%1 - transmitter may be keyed").arg(fTitle));
        else
            fWindow.setWindowTitle(QStringLiteral("%1 - transmitting for %2").arg(fTitle, client));
    });
    connect(fServer.get(), &TRigServer::FoundKeyed, this,
            [this] { QTextStream(stderr) << "civcontrol: " << FoundKeyedMessage(fOptions.maxTxSeconds) << Qt::endl; });
    // A quit signal closes the window, the usual way out, which ends the server first.
    connect(&fQuit, &StopSignals::received, &fWindow, [this](int) { fWindow.close(); });
}

TServerBeside::~TServerBeside()
{
    if (!fServer->Stop())
        QTextStream(stderr) << "civcontrol: " << MayStillBeKeyedMessage() << Qt::endl;
}

bool TServerBeside::Start(QTextStream& err)
{
    if (const QString warning = ListenWarning(fOptions.host, fOptions.port); !warning.isEmpty())
        err << warning << Qt::endl;
    if (!fServer->Listen(fOptions.host, fOptions.port)) {
        err << "civcontrol: cannot listen on " << fOptions.host.toString() << ':' << fOptions.port << ": "
            << fServer->ErrorString() << Qt::endl;
        return false;
    }
    err << "listening on " << fOptions.host.toString() << ':' << fServer->Port() << Qt::endl;
    return true;
}
