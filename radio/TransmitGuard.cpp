// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/TransmitGuard.h"

#include "radio/Radio.h"
#include "radio/RawKeying.h"

#include <QFuture>

#include <algorithm>

namespace {

// The keyer's units (a dot's length) of each sign, the gap after it included: a dot or
// dash, a one-unit gap after each, three after the sign's last. Signs the keyer does
// not know count as the longest there is, so the keying time is never short.
int signUnits(char c)
{
    static constexpr struct {
        char sign;
        const char* code;
    } kSigns[] = {
        {'A', ".-"},     {'B', "-..."},    {'C', "-.-."},   {'D', "-.."},    {'E', "."},      {'F', "..-."},
        {'G', "--."},    {'H', "...."},    {'I', ".."},     {'J', ".---"},   {'K', "-.-"},    {'L', ".-.."},
        {'M', "--"},     {'N', "-."},      {'O', "---"},    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},
        {'S', "..."},    {'T', "-"},       {'U', "..-"},    {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},
        {'Y', "-.--"},   {'Z', "--.."},    {'0', "-----"},  {'1', ".----"},  {'2', "..---"},  {'3', "...--"},
        {'4', "....-"},  {'5', "....."},   {'6', "-...."},  {'7', "--..."},  {'8', "---.."},  {'9', "----."},
        {'/', "-..-."},  {'?', "..--.."},  {'.', ".-.-.-"}, {',', "--..--"}, {'-', "-....-"}, {'=', "-...-"},
        {'+', ".-.-."},  {'\'', ".----."}, {'(', "-.--."},  {')', "-.--.-"}, {':', "---..."}, {'"', ".-..-."},
        {'@', ".--.-."},
    };
    if (c == ' ')
        return 4;  // with the three after the sign before: a word's seven
    for (const auto& s : kSigns) {
        if (s.sign != c)
            continue;
        int units = 0;
        for (const char* e = s.code; *e; ++e)
            units += (*e == '-' ? 3 : 1) + 1;
        return units + 2;
    }
    return 24;
}

// How long after the text's end the guard still counts it keyed: the keyer's own delay
// and the exchange's wire time.
constexpr qint64 kKeyerSlackMs = 500;

}  // namespace

TTransmitGuard::TTransmitGuard(TRadio& radio) : QObject(&radio), fRadio(radio)
{
    fMaxTx.setSingleShot(true);
    connect(&fMaxTx, &QTimer::timeout, this, &TTransmitGuard::Release);
    connect(&fRadio, &TRadio::PortOpened, this, &TTransmitGuard::OnPortOpened);
    // Released by another job (Disconnect, say): nothing is keyed any more, unless a
    // key-down asked for since is still on its way.
    connect(&fRadio, &TRadio::TransmitReleased, this, [this] {
        if (fKeysInFlight == 0)
            Released();
    });
}

TTransmitGuard::~TTransmitGuard()
{
    DropCW();
}

void TTransmitGuard::DropCW()
{
    qDeleteAll(fCW.keys());
    fCW.clear();
}

qint64 TTransmitGuard::KeyingMs(const QString& text, int wpm)
{
    // A dot is 1200 / wpm ms (the word PARIS, 50 units, takes a minute at 1 wpm).
    qint64 units = 0;
    for (const QChar c : text.toUpper())
        units += signUnits(c.toLatin1());
    return (units * 1200 + wpm - 1) / std::max(wpm, 1) + kKeyerSlackMs;
}

QList<QObject*> TTransmitGuard::Keyers() const
{
    QSet<QObject*> all = fKeyers;
    for (const QPointer<QObject>& who : fCW)
        if (who)
            all.insert(who.data());
    for (const QPointer<QObject>& who : fTunings)
        if (who)
            all.insert(who.data());
    return all.values();
}

void TTransmitGuard::StartTimeLimit()
{
    if (fMaxTxSeconds > 0 && !fMaxTx.isActive())
        fMaxTx.start(fMaxTxSeconds * 1000);
}

void TTransmitGuard::Keyed(QObject* client)
{
    // Counted as keyed before it is sent: a lost FB may still have keyed it.
    fMayTransmit = true;
    fGaveUp = false;
    StartTimeLimit();
    ++fKeysInFlight;
    Q_UNUSED(client);
}

void TTransmitGuard::Key(QObject* client, Done done)
{
    fKeyers.insert(client);
    Keyed(client);
    QPointer<QObject> who(client);
    fRadio.KeyDown().OnFinished(this, [this, who, done = std::move(done)](const QFuture<TRadioOutcome>& f) {
        --fKeysInFlight;
        const TRadioOutcome outcome = f.resultCount() > 0 ? f.result() : TRadioOutcome{TRadioFailure::NotConnected};
        // No port: nothing went out, so nothing keys for it.
        if (outcome.failure == TRadioFailure::NotConnected && fKeyers.contains(who)) {
            fKeyers.remove(who);
            if (!KeyedBySomeone() && fKeysInFlight == 0 && !fOwed)
                Released();
        }
        if (outcome.ok() && fMayTransmit) {
            if (who && fKeyers.contains(who))
                emit TransmitChanged(true, who);
            else if (fPttRelease == TPttRelease::Timeout && !fReleasing)
                emit TransmitChanged(true, nullptr);  // its keyer gone meanwhile
            else
                Release();  // gone, or released, while its key went out
        }
        done(outcome);
    });
}

void TTransmitGuard::SendCW(QObject* client, const QString& text, Done done)
{
    Keyed(client);
    // Keyed from the first frame on: a timer of its own ends it when the keyer is done.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] { CWDone(timer); });
    fCW.insert(timer, QPointer<QObject>(client));
    // Texts follow one another in the keyer: this one starts when those before it end.
    qint64 before = 0;
    for (auto it = fCW.cbegin(); it != fCW.cend(); ++it)
        if (it.key() != timer && it.key()->isActive())
            before = std::max<qint64>(before, it.key()->remainingTime());
    QPointer<QTimer> mine(timer);
    fRadio.SendCWText(text).OnFinished(
        this, [this, mine, before, text, done = std::move(done)](const QFuture<TRadioResult<int>>& f) {
            --fKeysInFlight;
            const TRadioResult<int> r =
                f.resultCount() > 0 ? f.result() : TRadioResult<int>{{TRadioFailure::NotConnected}, 0};
            // Refused, or never sent: nothing keys for it. Unclear or unanswered: it may
            // have gone out, and the keyer may be sending it.
            const bool sent = r.ok() || r.failure == TRadioFailure::Unclear || r.failure == TRadioFailure::HungUp ||
                              r.failure == TRadioFailure::NoAnswer;
            // Gone already: released or stopped while it went out.
            if (mine && fCW.contains(mine)) {
                if (sent && fMayTransmit) {
                    mine->start(static_cast<int>(std::min<qint64>(before + KeyingMs(text, r.value), INT_MAX)));
                    const QPointer<QObject> who = fCW.value(mine);
                    emit TransmitChanged(true, who ? who.data() : nullptr);
                } else {
                    CWDone(mine);
                }
            }
            done(static_cast<const TRadioOutcome&>(r));
        });
}

void TTransmitGuard::StartTuning(QObject* client, Done done)
{
    // The carrier may be up as soon as the frame is out, before anything is heard.
    Keyed(client);
    const quint64 tuning = ++fNextTuning;
    fTunings.insert(tuning, QPointer<QObject>(client));
    emit TransmitChanged(true, client);
    fRadio.TuneAntenna().OnFinished(this, [this, tuning, done = std::move(done)](const QFuture<TRadioOutcome>& f) {
        --fKeysInFlight;
        const TRadioOutcome outcome = f.resultCount() > 0 ? f.result() : TRadioOutcome{TRadioFailure::NotConnected};
        // Still ours: no release or other way out ended it meanwhile.
        if (fTunings.remove(tuning) > 0) {
            // Answered, refused or never sent: the carrier is down. Else it may be up still.
            const bool over = outcome.ok() || outcome.failure == TRadioFailure::Refused ||
                              outcome.failure == TRadioFailure::NotConnected;
            if (!over)
                Release();
            else if (!KeyedBySomeone() && fKeysInFlight == 0 && !fOwed && !fReleasing)
                Released();
        }
        done(outcome);
    });
}

void TTransmitGuard::SendRaw(QObject* client, const QString& frameHex, int replyBytes, RawDone done)
{
    const auto resultOf = [](const QFuture<TRadioResult<QString>>& f) {
        return f.resultCount() > 0 ? f.result() : TRadioResult<QString>{{TRadioFailure::NotConnected}, {}};
    };
    if (!RawKeyingOf(frameHex).keys()) {
        fRadio.Exchange(frameHex, replyBytes)
            .OnFinished(this, [resultOf, done = std::move(done)](const QFuture<TRadioResult<QString>>& f) {
                done(resultOf(f));
            });
        return;
    }
    fKeyers.insert(client);
    Keyed(client);
    QPointer<QObject> who(client);
    fRadio.Exchange(frameHex, replyBytes)
        .OnFinished(this, [this, who, resultOf, done = std::move(done)](const QFuture<TRadioResult<QString>>& f) {
            --fKeysInFlight;
            const TRadioResult<QString> r = resultOf(f);
            // Refused before it was sent, or no port: nothing went out, so nothing keys for it.
            // Any other end may have keyed it, whatever the reply said.
            const bool sent = r.failure != TRadioFailure::NotConnected && r.failure != TRadioFailure::Invalid;
            if (!sent && fKeyers.contains(who)) {
                fKeyers.remove(who);
                if (!KeyedBySomeone() && fKeysInFlight == 0 && !fOwed)
                    Released();
            }
            if (sent && fMayTransmit) {
                if (who && fKeyers.contains(who))
                    emit TransmitChanged(true, who);
                else if (fPttRelease == TPttRelease::Timeout && !fReleasing)
                    emit TransmitChanged(true, nullptr);  // its keyer gone meanwhile
                else
                    Release();  // gone, or released, while it went out
            }
            done(r);
        });
}

void TTransmitGuard::CWDone(QTimer* timer)
{
    fCW.remove(timer);
    timer->deleteLater();
    if (KeyedBySomeone() || fKeysInFlight > 0 || !fMayTransmit)
        return;
    fRadio.ForgetKeyer();
    Released();
}

void TTransmitGuard::StopCW(Done done)
{
    fRadio.StopKeyer().OnFinished(this, [this, done = std::move(done)](const QFuture<TRadioOutcome>& f) {
        const TRadioOutcome outcome = f.resultCount() > 0 ? f.result() : TRadioOutcome{TRadioFailure::NotConnected};
        if (outcome.ok()) {
            DropCW();
            if (fKeyers.isEmpty() && fKeysInFlight == 0)
                Released();
        }
        done(outcome);
    });
}

void TTransmitGuard::Unkey(Done done)
{
    fRadio.ReleaseTransmitter().OnFinished(this, [this, done = std::move(done)](const QFuture<TRadioOutcome>& f) {
        const TRadioOutcome outcome = f.resultCount() > 0 ? f.result() : TRadioOutcome{TRadioFailure::NotConnected};
        if (outcome.ok())
            Released();
        else if (fMayTransmit)
            ReleaseFailed();
        done(outcome);
    });
}

void TTransmitGuard::ClientGone(QObject* client)
{
    bool keysOtherwise = false;
    for (const QPointer<QObject>& who : fCW)
        keysOtherwise = keysOtherwise || who == client;
    for (const QPointer<QObject>& who : fTunings)
        keysOtherwise = keysOtherwise || who == client;
    if (!fKeyers.contains(client) && !keysOtherwise)
        return;
    if (fPttRelease == TPttRelease::Client)
        return Release();
    // Kept for a release from anyone or the time limit, which goes on.
    fKeyers.remove(client);
    for (QPointer<QObject>& who : fCW)
        if (who == client)
            who = nullptr;
    for (QPointer<QObject>& who : fTunings)
        if (who == client)
            who = nullptr;
    if (Keyers().isEmpty() && fMayTransmit)
        emit TransmitChanged(true, nullptr);
}

void TTransmitGuard::Release()
{
    fKeyers.clear();
    fTunings.clear();
    DropCW();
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
    fRadio.ReleaseTransmitter().OnFinished(this, [this](const QFuture<TRadioOutcome>& f) {
        fReleasing = false;
        const TRadioOutcome outcome = f.resultCount() > 0 ? f.result() : TRadioOutcome{TRadioFailure::NotConnected};
        // A client that keyed again meanwhile keeps it keyed: its key went out after this.
        if (KeyedBySomeone())
            return;
        if (outcome.ok())
            Released();
        else
            ReleaseFailed();
    });
}

void TTransmitGuard::Released()
{
    fKeyers.clear();
    fTunings.clear();
    DropCW();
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
    // A key asked for since the port opened goes out on it now: that is no release owed.
    if (fMayTransmit && fKeysInFlight == 0)
        Release();
    else if (!fMayTransmit && fCheckWhenOpened)
        CheckAtStart();
}

void TTransmitGuard::CheckAtStart()
{
    if (fMayTransmit || fChecking || !fRadio.PortOpen())
        return;
    fChecking = true;
    fRadio.ReadTransmitting().OnFinished(this, [this](const QFuture<TRadioResult<bool>>& f) {
        fChecking = false;
        if (f.resultCount() == 0)
            return;  // no port any more: looked at again when it opens
        const TRadioResult<bool> r = f.result();
        // Only a transmitter nobody here keyed; a key asked for meanwhile is counted already.
        if (!r.ok() || !r.value || fMayTransmit)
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
    fTunings.clear();
    DropCW();
    if (!fMayTransmit) {
        fMaxTx.stop();
        return true;
    }
    if (fGaveUp)
        return false;
    bool released = false;
    try {
        TRadioFuture<TRadioOutcome> release = fRadio.ReleaseTransmitter();
        released = release.result().ok();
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

void TTransmitGuard::LeaveToKeyerAndWait()
{
    if (!fKeyers.isEmpty() || !fTunings.isEmpty())
        return;
    DropCW();
    try {
        fRadio.ForgetKeyer().waitForFinished();
    } catch (...) {
        // Dropped: the radio is closing, and nothing keys.
    }
    Released();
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
