// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigServer: the network rig-control server. It listens (loopback unless told
// otherwise), keeps at most kMaxClients connections, and serves each through the one
// radio; with every place taken, a new client takes the place of the one idle longest.
// Stopping it closes every connection and releases the transmitter.
#include "server/RigCommands.h"
#include "server/RigSession.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>

class TRadio;

// Hands each accepted socket over as it is, before Qt wraps it in a QTcpSocket.
class TRigListener : public QTcpServer {
public:
    std::function<void(qintptr)> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

class TRigServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxClients = 16;
    static constexpr quint16 kDefaultPort = 4532;
    static constexpr int kDefaultIdleSeconds = TRigSessionLimits::kIdleMs / 1000;
    // The longest transmission a client may make, unless --max-tx says otherwise.
    static constexpr int kDefaultMaxTxSeconds = 180;

    // maxTxSeconds 0: no limit on a transmission; `limits` hold for every connection.
    TRigServer(TRadio& radio, int maxTxSeconds, const TRigSessionLimits& limits = {}, QObject* parent = nullptr);
    ~TRigServer() override;  // Stop()

    bool Listen(const QHostAddress& address, quint16 port);
    QString ErrorString() const { return fListener.errorString(); }
    QHostAddress Address() const { return fListener.serverAddress(); }
    quint16 Port() const { return fListener.serverPort(); }
    // Closes every connection and stops listening; releases the transmitter and waits
    // until the release has been sent. False when the release could not be confirmed:
    // the transmitter may still be keyed.
    bool Stop();

    int Clients() const { return static_cast<int>(fSessions.size()); }
    TRigCommands& Commands() { return fCommands; }

signals:
    // A client keyed the transmitter (its address and port); it may be keyed with no
    // keying client present (on, ""); or it was released (off).
    void TransmitChanged(bool on, const QString& client);
    // The transmitter was found keyed when the port opened, by nobody this server knows.
    void FoundKeyed();

private:
    void Accept(qintptr descriptor);

    TRadio& fRadio;
    TRigCommands fCommands;
    TRigSessionLimits fLimits;
    TRigListener fListener;
    QList<TRigSession*> fSessions;
};

// "[HOST:]PORT" ("4532", "0.0.0.0:4532", "[::1]:4532"); false with a message for
// anything else. HOST defaults to 127.0.0.1.
bool ParseListenAddress(const QString& text, QHostAddress* host, quint16* port, QString* error);
// A number of seconds from 0 to 86400 (--max-tx, --idle); false with a message else.
bool ParseSeconds(const QString& text, int* seconds, QString* error);
// The warning to give before binding anything but loopback; "" for loopback.
QString ListenWarning(const QHostAddress& host, quint16 port);
