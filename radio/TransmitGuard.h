// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTransmitGuard: the one guard of every way of keying the transmitter (PTT, CW text,
// the tuner), owned by the radio. It knows who keyed it and how, and releases it on every
// way out: a release asked for, the keying client gone, the time limit, Disconnect, the
// program's end. A release stops CW text the keyer may still be sending (17 FF) before
// 1C 00 00. A release that could not be sent (no port, no answer) is owed and goes out
// as soon as the port is open again; the time limit goes on meanwhile. A transmitter
// found keyed when the port opens (after a crash, or by another program) is counted as
// keyed by nobody present: a release or the time limit ends it. With
// TPttRelease::Timeout a keying client that goes leaves it so too: programs that open a
// connection per command (T 1 in one, T 0 in the next) keep their transmission.
//
// CW text counts as keyed from its first frame until the keyer is done by its keying
// time (at the keyer's speed, read before it is sent), or until it is stopped. A tuning
// counts as keyed from its asking until its job ends. A raw frame that keys counts as a
// key-down.
#include "radio/RadioResult.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

class TRadio;

// What a keying client's going does (--ptt-release): releases the transmitter (Client),
// or leaves it keyed by nobody present, for a release or the time limit (Timeout).
enum class TPttRelease { Client, Timeout };

class TTransmitGuard : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(TRadioOutcome)>;
    // The time limit the programs start with when none is given.
    static constexpr int kDefaultMaxTxSeconds = 180;

    explicit TTransmitGuard(TRadio& radio);
    ~TTransmitGuard() override;

    // 0: no limit on a transmission. Counts from the next key-down.
    void SetMaxTxSeconds(int seconds) { fMaxTxSeconds = seconds; }
    int MaxTxSeconds() const { return fMaxTxSeconds; }
    void SetPttRelease(TPttRelease release) { fPttRelease = release; }
    TPttRelease PttRelease() const { return fPttRelease; }

    // Key-down for `client` (T 1, the panel's PTT); done with the outcome of the key-down.
    void Key(QObject* client, Done done);
    // A release asked for (T 0, PTT off): CW text is stopped too.
    void Unkey(Done done);
    // CW text for `client`, each frame sent once; keyed until the keyer is done.
    void SendCW(QObject* client, const QString& text, Done done);
    // Tunes the antenna for `client`: the transceiver keys a carrier until it answers. Sent
    // once; done with the tuning's outcome (Unclear for a broken reply, and then released,
    // as it may still be keyed). Every way out of PTT ends it too, by its release.
    void StartTuning(QObject* client, Done done);
    // Stops the keyer (17 FF); the transmitter is released if nothing else keys it.
    void StopCW(Done done);
    using RawDone = std::function<void(TRadioResult<QString>)>;
    // A raw frame for `client` (TRadio::Exchange: sent once, the reply as hex). One that
    // may key the transmitter (radio/RawKeying.h) counts as keyed by `client` from its
    // asking, as a key-down does, until a way out releases it, CW text stopped first: the
    // keying time of raw text is not known, so nothing ends it by itself. Others only go out.
    void SendRaw(QObject* client, const QString& frameHex, int replyBytes, RawDone done);
    // The client went away: what it keyed is released, or with TPttRelease::Timeout left
    // keyed by nobody present.
    void ClientGone(QObject* client);
    // Releases the transmitter if it may be keyed, without waiting.
    void ReleaseIfKeyed() { Release(); }
    // The program ends: releases now if it may be keyed and waits for it. False when the
    // release could not be confirmed, so the transmitter may still be keyed; later calls
    // then try no more and say false again.
    bool ReleaseAndWait();
    // The program ends and leaves the CW text it sent to the keyer, which goes on
    // sending it as it was asked to (civctl cw): no stop goes out for it, now or when the
    // radio closes. A transmitter keyed by PTT is not left so: ReleaseAndWait is for it.
    // Waits for it.
    void LeaveToKeyerAndWait();
    // Reads the transmit state when the port is open and nothing is known to be keyed:
    // a transmitter keyed before the program began is found so (FoundKeyed).
    void CheckAtStart();
    // Each time the port opens with nothing known keyed, CheckAtStart: for a program that
    // shares the transmitter (the server). Off, the port's opening sends nothing of ours.
    void SetCheckWhenOpened(bool on) { fCheckWhenOpened = on; }

    bool MayBeTransmitting() const { return fMayTransmit; }
    // CW text is being sent: its keying time is not over and it was not stopped.
    bool SendingCW() const { return !fCW.isEmpty(); }
    bool ReleaseOwed() const { return fOwed; }
    // The clients keying it now, by any way.
    QList<QObject*> Keyers() const;

signals:
    // Keyed by `client`; keyed with no keying client present (null); or released (false).
    void TransmitChanged(bool on, QObject* client);
    // The transmitter was keyed when the port opened, by nobody this program knows.
    void FoundKeyed();

private:
    // How long the keyer takes to send `text` at `wpm`, its gaps included.
    static qint64 KeyingMs(const QString& text, int wpm);
    void Keyed(QObject* client);
    void Release();
    void Released();
    void ReleaseFailed();
    void OnPortOpened();
    void StartTimeLimit();
    void CWDone(QTimer* timer);
    void DropCW();
    bool KeyedBySomeone() const { return !fKeyers.isEmpty() || !fCW.isEmpty() || !fTunings.isEmpty(); }

    TRadio& fRadio;
    int fMaxTxSeconds = kDefaultMaxTxSeconds;
    TPttRelease fPttRelease = TPttRelease::Client;
    QSet<QObject*> fKeyers;  // keyed by PTT
    // CW text under way: each text's keying time, and who sent it (null once gone).
    QHash<QTimer*, QPointer<QObject>> fCW;
    // Tunings under way, by a number of their own, and who asked (null once gone).
    QHash<quint64, QPointer<QObject>> fTunings;
    quint64 fNextTuning = 0;
    bool fMayTransmit = false;
    bool fOwed = false;       // a release failed and none has been confirmed since
    bool fReleasing = false;  // a release is on its way
    bool fGaveUp = false;     // the last try at the end failed
    bool fChecking = false;
    bool fCheckWhenOpened = false;
    int fKeysInFlight = 0;  // key-downs and CW asked for and not yet answered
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
