// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigCommands: carries out the protocol's commands through the radio layer. Gets are
// answered from a value seen within kFreshMs when one is there, and gets of one value
// that are waiting together share one exchange; sets always go to the transceiver.
// The transmitter's safety is its guard's (TTransmitGuard), whose sets run through here.
#include "radio/Radio.h"
#include "server/RigAnswer.h"
#include "server/RigRequest.h"
#include "server/TransmitGuard.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TRigCommands : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kFreshMs = 250;
    using Reply = std::function<void(const TRigAnswer&)>;

    // maxTxSeconds 0: no limit on a transmission.
    TRigCommands(TRadio& radio, int maxTxSeconds, QObject* parent = nullptr);
    ~TRigCommands() override;

    // Runs one request for `client` (any QObject standing for one connection); `reply`
    // is called on this object's thread, at once or when the transceiver has answered.
    void Execute(const TRigRequest& request, QObject* client, Reply reply);

    // The client went away: if it keyed the transmitter, the transmitter is released.
    void ClientGone(QObject* client) { fGuard.ClientGone(client); }
    // Releases the transmitter now if it may be keyed, and waits for the release; false
    // when it may still be keyed.
    bool ReleaseAndWait() { return fGuard.ReleaseAndWait(); }
    // Releases the transmitter if it may be keyed, without waiting.
    void ReleaseIfKeyed() { fGuard.ReleaseIfKeyed(); }
    bool MayBeTransmitting() const { return fGuard.MayBeTransmitting(); }
    TTransmitGuard& Guard() { return fGuard; }

    // How many exchanges the server itself asked for (for the benchmarks).
    qint64 Exchanges() const { return fExchanges; }

private:
    enum Shared { Frequency, Mode, Data, Power, Transmit, Meter, kShared };
    struct Result {
        QString text;
        int code = rigerr::Ok;
    };
    using Waiter = std::function<void(const Result&)>;
    struct Batch {
        std::vector<Waiter> waiters;
    };
    struct SharedRead {
        std::shared_ptr<Batch> joinable;  // the read new gets may still join
        int setsInFlight = 0;
        qint64 setDoneMs = -1;  // when the last set of it finished, on fClock
        Result own;             // the last reading of a value the radio does not remember
        qint64 ownAtMs = -1;
    };

    void Read(Shared which, Waiter waiter);
    void StartRead(Shared which, std::function<void(const Result&)> done);
    std::optional<Result> Fresh(Shared which) const;
    // A set of `values`, run as one job; the reply is its answer.
    template <class Job>
    void RunSet(std::initializer_list<Shared> values, Job job, Reply reply);

    void GetMode(Reply reply);
    void SetMode(const TRigRequest& request, Reply reply);
    void SetPtt(const TRigRequest& request, QObject* client, Reply reply);
    void GetPowerStat(Reply reply);

    TRadio& fRadio;
    QElapsedTimer fClock;
    std::array<SharedRead, kShared> fReads;
    qint64 fExchanges = 0;
    TTransmitGuard fGuard;  // its sets run through RunSet, so it is made after what that uses
};
