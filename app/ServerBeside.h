// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rig-control server beside the window, when the program is started with
// --listen [HOST:]PORT. It serves through the window's radio, shows in the window's
// title which client transmits, and ends (releasing the transmitter) before the
// window's radio closes the port.
#include "platform/os/StopSignals.h"
#include "server/RigServer.h"

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTextStream>

#include <memory>

class QWidget;
class TRadio;

struct TServerBesideOptions {
    bool listen = false;
    QHostAddress host{QHostAddress::LocalHost};
    quint16 port = TRigServer::kDefaultPort;
    int maxTxSeconds = TRigServer::kDefaultMaxTxSeconds;  // 0: no limit
    int idleSeconds = TRigServer::kDefaultIdleSeconds;    // 0: no limit
    TPttRelease pttRelease = TPttRelease::Client;
};

// --listen [HOST:]PORT, --max-tx SECONDS, --idle SECONDS and --ptt-release
// client|timeout among the program's arguments; false with a message when one of them
// is malformed, or timeout comes with no time limit. Other arguments are left to Qt.
bool ParseServerArguments(const QStringList& arguments, TServerBesideOptions* options, QString* error);

class TServerBeside : public QObject {
    Q_OBJECT

public:
    TServerBeside(TRadio& radio, QWidget& window, const TServerBesideOptions& options);
    ~TServerBeside() override;
    // Warns before binding beyond loopback, listens, and says where on `err`.
    bool Start(QTextStream& err);
    TRigServer& Server() { return *fServer; }

private:
    QWidget& fWindow;
    QString fTitle;
    TServerBesideOptions fOptions;
    std::unique_ptr<TRigServer> fServer;
    StopSignals fQuit;
};
