// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigCommands: carries out the protocol's commands (server/RigCommandTable.h) through the
// radio layer. Gets are answered from a value the radio saw within kFreshMs and after the
// last set of it, when one is there, and gets of one value that are waiting together
// share one exchange; sets always go to the transceiver, as sets of the radio. A polled
// value is read again shortly before it expires (TRigRefresh), as an ordinary radio job.
// The transmitter's safety is the radio's guard's (TTransmitGuard): T and CW go through it.
// A VFO named A or B is reached by the radio against the selection it tracks, in the one
// job of the operation, so clients and the window that select meanwhile cannot misdirect it.
// The handlers are in RigCommands.cpp and, by subject, RigCommands_split.cpp (the two
// VFOs and split), RigCommands_levels.cpp (meters, keyer, CW) and RigCommands_info.cpp.
#include "radio/Radio.h"
#include "radio/TransmitGuard.h"
#include "server/RigAnswer.h"
#include "server/RigRefresh.h"
#include "server/RigRequest.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TRigLevel;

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

    // The client went away: if it keyed the transmitter (PTT or CW), the transmitter is
    // released, unless the guard keeps it for the time limit (TPttRelease::Timeout).
    void ClientGone(QObject* client)
    {
        fVfoMode.remove(client);
        fGuard.ClientGone(client);
    }
    // The client's VFO mode (\set_vfo_opt 1): its commands then name a VFO first. Each
    // client has its own, off when it comes; the parser of its lines asks for it.
    bool VfoMode(const QObject* client) const { return fVfoMode.contains(client); }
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
    using Value = TRadio::Value;
    struct Result {
        QString text;
        int code = rigerr::Ok;
        qint64 ageMs = -1;  // a fresh value's: how old its reading is
    };
    using Waiter = std::function<void(const Result&)>;
    // A read of one value that gets asked for meanwhile may join.
    struct Batch {
        quint64 setsAsked = 0;  // the radio's count of sets of the value when it was asked for
        std::vector<Waiter> waiters;
    };

    // The value as the radio last saw it when that is fresh and servable; else one read,
    // shared by the gets of it asked for before a set of it.
    void Read(Value which, Waiter waiter);
    // Joins the read of `which` under way that may tell it, or starts one; a null waiter
    // only has the value read (a refresh).
    void Join(Value which, Waiter waiter);
    void StartRead(Value which, Waiter done);
    std::optional<Result> Fresh(Value which) const;
    // A job's code as the client hears it: unanswered because the port went away is not connected.
    int Unanswered(int code) const;
    // A set by a typed operation of the radio; the reply is its outcome.
    void RunSet(const TRadioFuture<TRadioOutcome>& set, Reply reply);

    // The handlers, one a command; `args` are checked against the command's row already,
    // and hold no VFO word: that is `vfo`, one this server serves (rigvalues::IsServedVfo).
    void GetFreq(TRigVfo vfo, Reply reply);
    void SetFreq(TRigVfo vfo, const QStringList& args, Reply reply);
    void GetMode(TRigVfo vfo, Reply reply);
    void SetMode(TRigVfo vfo, const QStringList& args, Reply reply);
    // The plain commands and the split ones: the receiver's VFO, or with `tx` the transmitter's.
    void ReportFrequency(TRigVfo vfo, bool tx, const QString& key, Reply reply);
    void SetFrequencyOf(TRigVfo vfo, bool tx, const QStringList& args, Reply reply);
    void ReportMode(TRigVfo vfo, bool tx, const QString& modeKey, const QString& passbandKey, Reply reply);
    void SetModeOf(TRigVfo vfo, bool tx, const QStringList& args, Reply reply);
    void GetVfo(Reply reply);
    void SetVfo(const QStringList& args, Reply reply);
    void GetSplitVfo(Reply reply);
    void SetSplitVfo(const QStringList& args, Reply reply);
    void GetPtt(const QStringList& args, Reply reply);
    void SetPtt(const QStringList& args, QObject* client, Reply reply);
    void GetLevel(const QStringList& args, Reply reply);
    void SetLevel(const QStringList& args, Reply reply);
    void GetPowerStat(const QStringList& args, Reply reply);
    void SetPowerStat(const QStringList& args, Reply reply);
    void ChkVfo(QObject* client, Reply reply);
    void SetVfoOpt(const QStringList& args, QObject* client, Reply reply);
    void DumpState(const QStringList& args, Reply reply);
    // Split and the transmit VFO (RigCommands_split.cpp).
    void GetSplitFreq(TRigVfo vfo, Reply reply);
    void SetSplitFreq(TRigVfo vfo, const QStringList& args, Reply reply);
    void GetSplitMode(TRigVfo vfo, Reply reply);
    void SetSplitMode(TRigVfo vfo, const QStringList& args, Reply reply);
    // Meters, keyer speed and CW (RigCommands_levels.cpp).
    void GetMeterLevel(Value meter, const QString& level, Reply reply);
    void GetKeyerSpeed(Reply reply);
    void SetKeyerSpeed(const QString& wpm, Reply reply);
    void SendMorse(const QString& text, QObject* client, Reply reply);
    void StopMorse(Reply reply);
    // server/RigCommands_controls.cpp
    void GetControlLevel(const TRigLevel& level, Reply reply);
    void SetControlLevel(const TRigLevel& level, const QString& value, Reply reply);
    void GetFunc(const QStringList& args, Reply reply);
    void SetFunc(const QStringList& args, Reply reply);
    void GetRitOffset(bool rit, Reply reply);
    void SetRitOffset(const QStringList& args, Reply reply);
    void VfoOp(const QStringList& args, QObject* client, Reply reply);
    // What the server and the transceiver can do, and both VFOs (RigCommands_info.cpp).
    void GetVfoInfo(TRigVfo vfo, Reply reply);
    void GetRigInfo(Reply reply);
    void DumpCaps(Reply reply);
    // Memory channels (RigCommands_memory.cpp).
    void SetMem(const QStringList& args, Reply reply);
    void GetMem(Reply reply);
    // FROM_VFO, TO_VFO, MCL: false for any other operation, and nothing is done.
    bool MemoryVfoOp(const QString& op, Reply reply);
    void GetChannel(const QStringList& args, Reply reply);

    // One VFO as the commands read it.
    struct VfoState {
        qint64 hz = 0;
        QString mode;  // the protocol's name ("PKTUSB")
        int width = 0;
    };
    // Which of the transceiver's VFOs `vfo` reaches: done(code, ref). A or B by name, for
    // the radio to find against its selection; TX is the unselected VFO while split is on,
    // so it asks the transceiver; the others do not. `txFirst`: currVFO and no VFO word
    // mean the transmit VFO too (i, I, x, X).
    void Resolve(TRigVfo vfo, bool txFirst, std::function<void(int code, TVfoRef ref)> done);
    // The frequency and the mode of a VFO: the selected or the unselected one from a fresh
    // reading when there is one, a VFO by name read in one job of the radio.
    void ReadVfoFrequency(TVfoRef vfo, std::function<void(int code, qint64 hz)> done);
    void ReadVfoMode(TVfoRef vfo, std::function<void(int code, const VfoState& mode)> done);
    void ReadVfo(TVfoRef vfo, std::function<void(int code, const VfoState& state)> done);
    void SetVfoFrequency(TVfoRef vfo, const QString& hzText, Reply reply);
    void SetVfoMode(TVfoRef vfo, const QStringList& modeAndWidth, Reply reply);

    TRadio& fRadio;
    std::array<std::shared_ptr<Batch>, TRadio::kValueCount> fJoinable;  // the read new gets may join
    TRigRefresh fRefresh{TRadio::kValueCount, kFreshMs};
    qint64 fExchanges = 0;
    int fMemChannel = 0;            // the channel E selected last through this server; 0: none yet
    QSet<const QObject*> fVfoMode;  // the clients in VFO mode
    TTransmitGuard& fGuard;         // the radio's
};
