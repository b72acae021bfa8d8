// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigServer.h"

#include "radio/Radio.h"
#include "server/RigSession.h"

#include <algorithm>

TRigServer::TRigServer(TRadio& radio, int maxTxSeconds, const TRigSessionLimits& limits, QObject* parent)
    : QObject(parent), fRadio(radio), fCommands(radio, maxTxSeconds), fLimits(limits)
{
    fListener.accepted = [this](qintptr descriptor) { Accept(descriptor); };
    connect(&fCommands.Guard(), &TTransmitGuard::TransmitChanged, this, [this](bool on, QObject* client) {
        auto* session = qobject_cast<TRigSession*>(client);
        emit TransmitChanged(on, on && session ? session->Peer() : QString());
    });
    connect(&fCommands.Guard(), &TTransmitGuard::FoundKeyed, this, &TRigServer::FoundKeyed);
}

TRigServer::~TRigServer()
{
    Stop();
    // Sessions that ended but wait for their deleteLater are children still; each tells
    // fCommands it is gone, so they must go while fCommands exists.
    qDeleteAll(findChildren<TRigSession*>(QString(), Qt::FindDirectChildrenOnly));
}

bool TRigServer::Listen(const QHostAddress& address, quint16 port)
{
    return fListener.listen(address, port);
}

bool TRigServer::Stop()
{
    fListener.close();
    const QList<TRigSession*> sessions = fSessions;
    fSessions.clear();
    for (TRigSession* s : sessions)
        delete s;
    // What the clients asked and the radio has not begun is not waited for: the release
    // comes right after the exchange under way, so a stop takes one exchange and a release.
    fRadio.DropQueued();
    return fCommands.ReleaseAndWait();
}

void TRigServer::Accept(qintptr descriptor)
{
    if (fSessions.size() >= kMaxClients) {
        // Clients that connect and then say nothing must not lock the others out: the one
        // idle longest makes room, and its Finished takes it off the list. A client keying
        // the transmitter goes last: a long transmission is no idleness.
        const QList<QObject*> keyers = fCommands.Guard().Keyers();
        const auto rank = [&keyers](TRigSession* s) { return std::pair(!keyers.contains(s), s->IdleMs()); };
        const auto idlest = std::max_element(fSessions.cbegin(), fSessions.cend(),
                                             [&rank](TRigSession* a, TRigSession* b) { return rank(a) < rank(b); });
        (*idlest)->Close();
    }
    auto* session = new TRigSession(descriptor, fCommands, fLimits, this);
    fSessions.append(session);
    connect(session, &TRigSession::Finished, this, [this](TRigSession* s) {
        fSessions.removeOne(s);
        s->deleteLater();
    });
}

bool ParseListenAddress(const QString& text, QHostAddress* host, quint16* port, QString* error)
{
    QString hostText = QStringLiteral("127.0.0.1");
    QString portText = text;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0) {
            *error = QStringLiteral("'%1' is not [HOST]:PORT").arg(text);
            return false;
        }
        hostText = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else if (const qsizetype colon = text.lastIndexOf(u':'); colon >= 0) {
        hostText = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const uint p = portText.toUInt(&ok);
    if (!ok || p > 65535 || portText.startsWith(u'+')) {
        *error = QStringLiteral("'%1' is not a port number (0 to 65535)").arg(portText);
        return false;
    }
    QHostAddress h;
    if (hostText == u"localhost")
        h = QHostAddress(QHostAddress::LocalHost);
    else if (!h.setAddress(hostText)) {
        *error = QStringLiteral("'%1' is not an IP address").arg(hostText);
        return false;
    }
    *host = h;
    *port = static_cast<quint16>(p);
    return true;
}

bool ParseSeconds(const QString& text, int* seconds, QString* error)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > 24 * 3600) {
        *error = QStringLiteral("'%1' is not a number of seconds (0 to 86400)").arg(text);
        return false;
    }
    *seconds = value;
    return true;
}

QString ListenWarning(const QHostAddress& host, quint16 port)
{
    if (host.isLoopback())
        return QString();
    return QStringLiteral("warning: listening on %1:%2, beyond this computer. The rig-control protocol has no "
                          "authentication: anyone who reaches this port controls the transmitter.")
        .arg(host.toString())
        .arg(port);
}
