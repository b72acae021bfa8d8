// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/ServeStartup.h"

namespace {

// Only the idle time comes from the options; stall and output bounds keep their defaults. At most
// 86400 s gives 86,400,000 ms, which fits an int, and 0 stays 0, meaning no limit.
TRigSessionLimits SessionLimits(const TServeOptions& options)
{
    TRigSessionLimits limits;
    limits.idleMs = options.idleSeconds * 1000;
    return limits;
}

}  // namespace

TServeStartup::TServeStartup(TRadio& radio, const TServeOptions& options, const QString& program, QTextStream& err,
                             QObject* parent)
    : QObject(parent), fOptions(options), fProgram(program), fErr(err),
      fServer(std::make_unique<TRigServer>(radio, options.maxTxSeconds, SessionLimits(options)))
{
    // Set before anything listens, so the first client's key already follows this rule.
    fServer->Commands().Guard().SetPttRelease(options.pttRelease);
    connect(fServer.get(), &TRigServer::FoundKeyed, this,
            [this] { fErr << fProgram << ": " << FoundKeyedMessage(fOptions.maxTxSeconds) << Qt::endl; });
    connect(&fQuit, &StopSignals::received, this, &TServeStartup::QuitAsked);
}

TServeStartup::~TServeStartup()
{
    Stop();
}

bool TServeStartup::Start()
{
    // The warning comes before the bind, so it is printed even when listening then fails.
    if (const QString warning = ListenWarning(fOptions.host, fOptions.port); !warning.isEmpty())
        fErr << warning << Qt::endl;
    if (!fServer->Listen(fOptions.host, fOptions.port)) {
        fErr << fProgram << ": cannot listen on " << fOptions.host.toString() << ':' << fOptions.port << ": "
             << fServer->ErrorString() << Qt::endl;
        return false;
    }
    // The server's own port is shown, not the option: with port 0 the system picks one.
    fErr << "listening on " << fOptions.host.toString() << ':' << fServer->Port() << Qt::endl;
    // Looked for only once listening succeeded, so a failed start sends nothing to the radio.
    fServer->Commands().Guard().CheckAtStart();
    return true;
}

void TServeStartup::Stop()
{
    // The destructor also calls Stop, so after an explicit Stop the release is not attempted
    // twice.
    if (fStopped)
        return;
    fStopped = true;
    // Before the radio closes the port: the release goes out on it.
    if (!fServer->Stop())
        fErr << fProgram << ": " << MayStillBeKeyedMessage() << Qt::endl;
}
