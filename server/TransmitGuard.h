// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTransmitGuard: the transmitter's safety for the server. It knows who keyed the
// transmitter and releases it on every way out: T 0, the keying client gone, the time
// limit, the server's end. A release that could not be sent (no port, no answer) is owed
// and goes out as soon as the port is open again; the time limit goes on meanwhile. A
// transmitter found keyed when the port opens (after a crash, or by another program) is
// counted as keyed by nobody present: T 0 or the time limit releases it. With
// TPttRelease::Timeout a keying client that goes leaves it so too: programs that open a
// connection per command (T 1 in one, T 0 in the next) keep their transmission.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

class TRadio;
class TQVCIVPort;

// What a keying client's going does (--ptt-release): releases the transmitter (Client),
// or leaves it keyed by nobody present, for T 0 or the time limit (Timeout).
enum class TPttRelease { Client, Timeout };

class TTransmitGuard : public QObject {
    Q_OBJECT

public:
    // Runs a set of the transmitter as one radio job and tells its outcome (a protocol
    // code) on this object's thread; the commands mark their readings stale around it.
    using Job = std::function<int(TQVCIVPort&)>;
    using SetRunner = std::function<void(Job job, std::function<void(int code)> done)>;

    // maxTxSeconds 0: no limit on a transmission.
    TTransmitGuard(TRadio& radio, int maxTxSeconds, SetRunner runSet, QObject* parent = nullptr);
    ~TTransmitGuard() override;

    // T 1 for `client`; done(code) with the outcome of the key-down.
    void Key(QObject* client, std::function<void(int code)> done);
    // T 0; done(code) with the outcome of the release.
    void Unkey(std::function<void(int code)> done);
    // The client went away: if it keyed the transmitter, the transmitter is released,
    // or with TPttRelease::Timeout left keyed by nobody present.
    void ClientGone(QObject* client);
    void SetPttRelease(TPttRelease release) { fPttRelease = release; }
    TPttRelease PttRelease() const { return fPttRelease; }
    // Releases the transmitter if it may be keyed, without waiting.
    void ReleaseIfKeyed() { Release(); }
    // The server ends: releases now if it may be keyed and waits for it. False when the
    // release could not be confirmed, so the transmitter may still be keyed; later calls
    // then try no more and say false again.
    bool ReleaseAndWait();
    // Reads the transmit state when the port is open and nothing is known to be keyed:
    // a transmitter keyed before the server began is found so (FoundKeyed).
    void CheckAtStart();

    bool MayBeTransmitting() const { return fMayTransmit; }
    bool ReleaseOwed() const { return fOwed; }
    // The clients keying it now.
    QList<QObject*> Keyers() const;

signals:
    // Keyed by `client`; keyed with no keying client present (null); or released (false).
    void TransmitChanged(bool on, QObject* client);
    // The transmitter was keyed when the port opened, by nobody this server knows.
    void FoundKeyed();

private:
    void Release();
    void Released();
    void ReleaseFailed();
    void OnPortOpened();
    void StartTimeLimit();

    TRadio& fRadio;
    int fMaxTxSeconds;
    TPttRelease fPttRelease = TPttRelease::Client;
    SetRunner fRunSet;
    QSet<QObject*> fKeyers;
    bool fMayTransmit = false;
    bool fOwed = false;       // a release failed and none has been confirmed since
    bool fReleasing = false;  // a release is on its way
    bool fGaveUp = false;     // the last try at the end failed
    bool fChecking = false;
    int fKeysInFlight = 0;  // key-downs asked for and not yet answered
    QTimer fMaxTx;
};

// What the programs say on standard error when the transmitter was found keyed, and
// when it may still be keyed at their end.
QString FoundKeyedMessage(int maxTxSeconds);
QString MayStillBeKeyedMessage();

// --ptt-release's value, "client" or "timeout"; false with a message else.
bool ParsePttRelease(const QString& text, TPttRelease* release, QString* error);
// Why the two options cannot go together, "" when they can: with Timeout and no time
// limit nothing would release a transmitter whose client went away.
QString PttReleaseConflict(TPttRelease release, int maxTxSeconds);
