// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/TransmitGuard.h"

#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "server/RigAnswer.h"

namespace {

int releaseJob(TQVCIVPort& port)
{
    if (port.ReleaseTransmit())
        return rigerr::Ok;
    return port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
}

}  // namespace

TTransmitGuard::TTransmitGuard(TRadio& radio, int maxTxSeconds, SetRunner runSet, QObject* parent)
    : QObject(parent), fRadio(radio), fMaxTxSeconds(maxTxSeconds), fRunSet(std::move(runSet))
{
    fMaxTx.setSingleShot(true);
    connect(&fMaxTx, &QTimer::timeout, this, &TTransmitGuard::Release);
    connect(&fRadio, &TRadio::PortOpened, this, &TTransmitGuard::OnPortOpened);
    // Released by another job (the window's Disconnect, say): nothing is keyed any more,
    // unless a key-down asked for since is still on its way.
    connect(&fRadio, &TRadio::TransmitReleased, this, [this] {
        if (fKeysInFlight == 0)
            Released();
    });
}

TTransmitGuard::~TTransmitGuard()
{
    ReleaseAndWait();
}

QList<QObject*> TTransmitGuard::Keyers() const
{
    return fKeyers.values();
}

void TTransmitGuard::StartTimeLimit()
{
    if (fMaxTxSeconds > 0 && !fMaxTx.isActive())
        fMaxTx.start(fMaxTxSeconds * 1000);
}

void TTransmitGuard::Key(QObject* client, std::function<void(int)> done)
{
    // Counted as keyed before it is sent: a lost FB may still have keyed it.
    fKeyers.insert(client);
    fMayTransmit = true;
    fGaveUp = false;
    StartTimeLimit();
    ++fKeysInFlight;
    QPointer<QObject> who(client);
    fRunSet(
        [](TQVCIVPort& port) {
            return port.SetTransmit(true) ? rigerr::Ok : port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
        },
        [this, who, done = std::move(done)](int code) {
            --fKeysInFlight;
            if (code == rigerr::Ok && fMayTransmit) {
                if (who && fKeyers.contains(who))
                    emit TransmitChanged(true, who);
                else if (fPttRelease == TPttRelease::Timeout && !fReleasing)
                    emit TransmitChanged(true, nullptr);  // its keyer gone meanwhile
                else
                    Release();  // gone, or released, while its key went out
            }
            done(code);
        });
}

void TTransmitGuard::Unkey(std::function<void(int)> done)
{
    fRunSet(releaseJob, [this, done = std::move(done)](int code) {
        if (code == rigerr::Ok)
            Released();
        else if (fMayTransmit)
            ReleaseFailed();
        done(code);
    });
}

void TTransmitGuard::ClientGone(QObject* client)
{
    if (!fKeyers.contains(client))
        return;
    if (fPttRelease == TPttRelease::Client)
        return Release();
    // Kept for T 0 from anyone or the time limit, which goes on.
    fKeyers.remove(client);
    if (fKeyers.isEmpty() && fMayTransmit)
        emit TransmitChanged(true, nullptr);
}

void TTransmitGuard::Release()
{
    fKeyers.clear();
    if (!fMayTransmit) {
        fMaxTx.stop();
        return;
    }
    // With no port the release cannot go out: say at once that nobody present keys it.
    if (!fRadio.PortOpen())
        emit TransmitChanged(true, nullptr);
    if (fReleasing)
        return;
    fReleasing = true;
    fRunSet(releaseJob, [this](int code) {
        fReleasing = false;
        // A client that keyed again meanwhile keeps it keyed: its key went out after this.
        if (!fKeyers.isEmpty())
            return;
        if (code == rigerr::Ok)
            Released();
        else
            ReleaseFailed();
    });
}

void TTransmitGuard::Released()
{
    fKeyers.clear();
    fMaxTx.stop();
    fOwed = false;
    fGaveUp = false;
    if (!fMayTransmit)
        return;
    fMayTransmit = false;
    emit TransmitChanged(false, nullptr);
}

void TTransmitGuard::ReleaseFailed()
{
    // Owed: sent again when the port opens, or at the time limit, which goes on.
    fOwed = true;
    emit TransmitChanged(true, nullptr);
}

void TTransmitGuard::OnPortOpened()
{
    if (fMayTransmit)
        Release();
    else
        CheckAtStart();
}

void TTransmitGuard::CheckAtStart()
{
    if (fMayTransmit || fChecking || !fRadio.PortOpen())
        return;
    fChecking = true;
    fRadio.Submit([](TQVCIVPort& port) { return port.GetTransmit(); })
        .OnFinished(this, [this](const QFuture<QString>& f) {
            fChecking = false;
            QString state;
            try {
                state = f.resultCount() > 0 ? f.result() : QString();
            } catch (...) {
                return;  // no port any more: looked at again when it opens
            }
            // Only a transmitter nobody here keyed; a key asked for meanwhile is counted already.
            if (state != u"01" || fMayTransmit)
                return;
            fMayTransmit = true;
            StartTimeLimit();
            emit FoundKeyed();
            emit TransmitChanged(true, nullptr);
        });
}

bool TTransmitGuard::ReleaseAndWait()
{
    fKeyers.clear();
    if (!fMayTransmit) {
        fMaxTx.stop();
        return true;
    }
    if (fGaveUp)
        return false;
    bool released = false;
    try {
        released = fRadio.Submit(releaseJob).result() == rigerr::Ok;
    } catch (...) {
        // No port: nothing can be sent.
    }
    if (released) {
        Released();
        return true;
    }
    fGaveUp = true;
    fOwed = true;
    return false;
}

QString FoundKeyedMessage(int maxTxSeconds)
{
    const QString limit = maxTxSeconds > 0
                              ? QStringLiteral("T 0 releases it, and so does the time limit in %1 s").arg(maxTxSeconds)
                              : QStringLiteral("T 0 releases it");
    return QStringLiteral("warning: the transmitter is keyed, and no client of this server keyed it; %1").arg(limit);
}

QString MayStillBeKeyedMessage()
{
    return QStringLiteral("warning: the transmitter may still be keyed: its release could not be sent or was not "
                          "confirmed");
}

bool ParsePttRelease(const QString& text, TPttRelease* release, QString* error)
{
    if (text == u"client")
        *release = TPttRelease::Client;
    else if (text == u"timeout")
        *release = TPttRelease::Timeout;
    else {
        *error = QStringLiteral("'%1' is neither client nor timeout").arg(text);
        return false;
    }
    return true;
}

QString PttReleaseConflict(TPttRelease release, int maxTxSeconds)
{
    if (release == TPttRelease::Timeout && maxTxSeconds == 0)
        return QStringLiteral("--ptt-release timeout needs a time limit: with --max-tx 0 nothing would release a "
                              "transmitter whose client went away");
    return QString();
}
