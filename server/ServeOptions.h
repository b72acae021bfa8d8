// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network server's options, as civctl serve and the window programs' --listen take
// them: --listen [HOST:]PORT, --max-tx SECONDS, --idle SECONDS, --ptt-release
// client|timeout. One list, one reading, one set of messages for every program.
#include "radio/TransmitGuard.h"
#include "server/RigServer.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

class QCommandLineParser;

struct TServeOptions {
    bool listen = false;  // --listen was given
    QHostAddress host{QHostAddress::LocalHost};
    quint16 port = TRigServer::kDefaultPort;
    int maxTxSeconds = TRigServer::kDefaultMaxTxSeconds;  // 0: no limit
    int idleSeconds = TRigServer::kDefaultIdleSeconds;    // 0: no limit
    TPttRelease pttRelease = TPttRelease::Client;
};

// Adds the four options to `parser`.
void AddServeOptions(QCommandLineParser& parser);
// Reads them from a parser that parsed its arguments, checking each value; false with
// a message naming the option ("--idle: '5m' is not a number of seconds (0 to 86400)"),
// or saying why two of them cannot go together. Options not given keep their defaults.
bool ReadServeOptions(const QCommandLineParser& parser, TServeOptions* options, QString* error);
// The options given that only the server heeds ("--idle", "--ptt-release"), when
// --listen is not given; --max-tx also bounds the window's own PTT, so it is not one.
QStringList ServerOnlyOptionsWithoutListen(const QCommandLineParser& parser);
// The options for a usage line: "[--listen [HOST:]PORT] [--max-tx SECONDS] ...".
QString ServeOptionsUsage();
