// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TServeStartup: the network server as every program starts it (civctl serve, a window
// program's --listen): the time limits and the release rule on the transmitter guard,
// the warning before binding beyond loopback, the listening line, the notice of a
// transmitter found keyed, the quit signals, and the end that releases the transmitter.
#include "platform/os/StopSignals.h"
#include "server/ServeOptions.h"

#include <QObject>
#include <QString>
#include <QTextStream>

#include <memory>

class TRadio;

class TServeStartup : public QObject {
    Q_OBJECT

public:
    // What it says on `err` (which outlives it) starts with `program` ("civctl: ...").
    // The quit signals are heard from here on.
    TServeStartup(TRadio& radio, const TServeOptions& options, const QString& program, QTextStream& err,
                  QObject* parent = nullptr);
    ~TServeStartup() override;  // Stop()

    // Listens where the options say and says where; then looks whether the transmitter
    // is keyed already. False with the message when it cannot listen.
    bool Start();
    // Ends the server and releases the transmitter, saying so when it may still be
    // keyed. Only the first call does anything.
    void Stop();

    TRigServer& Server() { return *fServer; }
    const TServeOptions& Options() const { return fOptions; }

signals:
    void QuitAsked(int signal);

private:
    TServeOptions fOptions;
    QString fProgram;
    QTextStream& fErr;
    StopSignals fQuit;
    std::unique_ptr<TRigServer> fServer;
    bool fStopped = false;
};
