// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigCommands.h"

#include "server/DumpState.h"
#include "server/RigCommandsDetail.h"
#include "server/RigLevels.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

#include <chrono>
#include <optional>

namespace {

using rigcmd::error;
using rigcmd::one;
using rigcmd::whenDone;

// Milliseconds on the monotonic clock, so refresh deadlines do not move when the wall clock is
// changed.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Ok for a request its handler can take: all its words there, and a VFO this server
// serves; else the error it answers. Commands of the transceiver as a whole (PTT, levels)
// let any served VFO word pass.
int checkRequest(const TRigRequest& request)
{
    // Execute has already refused a request without a row, so this dereference does not meet a
    // null.
    const TRigCommandRow& row = *request.row;
    // A VFO word given to a command whose row takes no VFO is as bad as an argument that did not
    // parse.
    if (request.badArgument || (!request.vfoWord.isEmpty() && !row.vfo))
        return rigerr::BadArgument;
    // "l ?", "L ?", "u ?", "U ?": the names, the only word there.
    const bool names = (row.id == TRigCommand::GetLevel || row.id == TRigCommand::SetLevel ||
                        row.id == TRigCommand::GetFunc || row.id == TRigCommand::SetFunc) &&
                       request.args == QStringList{QStringLiteral("?")};
    // Rows taking the rest of the line accept any count; others need exactly their count. "L ?"
    // has one word where SetLevel's row wants two, so only the names exception lets it through.
    if (row.args != TRigCommandRow::kRestOfLine && request.args.size() != row.args && !names)
        return rigerr::BadArgument;
    // Words that pass can still name a VFO this server does not serve; that is NotAvailable, not a
    // bad argument.
    return rigvalues::IsServedVfo(request.vfo) ? rigerr::Ok : rigerr::NotAvailable;
}

// A reading this server can answer from; any other is refused.
bool servable(TRadio::Value v, const QString& text)
{
    using V = TRadio::Value;
    // No default, so every value needs a case; Count and anything outside the enum end as not
    // servable.
    switch (v) {
    // Only text that parses is served or cached as an answer, so handlers may rely on the parse
    // succeeding.
    case V::Frequency: return rigvalues::HzFromFrequencyText(text).has_value();
    case V::Mode: return rigmodes::ParseModeText(text).has_value();
    case V::Power: return rigvalues::PowerLevel(text).has_value();
    // Their handlers look at the text themselves.
    case V::DataMode:
    case V::Transmit:
    case V::SMeter:
    case V::FrequencyHz:
    case V::Split:
    case V::TxFrequencyHz:
    case V::TxMode:
    case V::PoMeter:
    case V::SwrMeter:
    // Only empty text is refused here.
    case V::AlcMeter: return !text.isEmpty();
    case V::Count: break;
    }
    return false;
}

}  // namespace

// fGuard is a reference to the radio's own transmitter guard, so the limit set here applies to
// every user of that guard.
TRigCommands::TRigCommands(TRadio& radio, int maxTxSeconds, QObject* parent)
    : QObject(parent), fRadio(radio), fGuard(radio.Transmitter())
{
    fGuard.SetMaxTxSeconds(maxTxSeconds);
    fGuard.SetCheckWhenOpened(true);
}

TRigCommands::~TRigCommands()
{
    // Releases a transmitter that may still be keyed before this object goes away, and blocks
    // until the release is done.
    ReleaseAndWait();
}

// --- shared reads ---

std::optional<TRigCommands::Result> TRigCommands::Fresh(Value which) const
{
    // Stale from a set's asking until a reading made after it, whoever asked for the set.
    const TRadioReading seen = fRadio.Last(which);
    // Both conditions are needed: a reading of 100 ms passes the 250 ms window and is answered;
    // one of 300 ms, or one whose text does not parse, leads to a new read.
    if (!seen.freshWithin(kFreshMs) || !servable(which, seen.value))
        return std::nullopt;
    // The age travels with the answer so Read can work out when it will expire.
    return Result{seen.value, rigerr::Ok, seen.ageMs};
}

void TRigCommands::Read(Value which, Waiter waiter)
{
    // A fresh value answers at once, with no exchange.
    if (const auto fresh = Fresh(which)) {
        waiter(*fresh);
        // Polled: read it again before it expires, so the next polls need not wait.
        const qint64 now = steadyMs();
        // Answered gives the time to read again, or a negative value for no refresh. With now 1000
        // and at 1200, the timer fires after 201 ms.
        if (const qint64 at = fRefresh.Answered(static_cast<int>(which), fresh->ageMs, now); at >= 0)
            QTimer::singleShot(std::chrono::milliseconds(at - now + 1), Qt::PreciseTimer, this, [this, which] {
                const auto still = Fresh(which);
                // Due decides again from the age at firing (-1 when no longer fresh); the null
                // waiter only refreshes the radio's reading.
                if (fRefresh.Due(static_cast<int>(which), still ? still->ageMs : -1, steadyMs()))
                    Join(which, nullptr);
            });
        return;
    }
    // Records the ask so the refresh logic knows this value is being polled.
    fRefresh.Asked(static_cast<int>(which), steadyMs());
    Join(which, std::move(waiter));
}

void TRigCommands::Join(Value which, Waiter waiter)
{
    // One joinable batch per value, indexed by the value's enum.
    std::shared_ptr<Batch>& joinable = fJoinable[static_cast<size_t>(which)];
    const quint64 sets = fRadio.SetsAsked(which);
    // A read asked for before a set of the value may tell it from before the set.
    if (joinable && joinable->setsAsked == sets) {
        if (waiter)
            joinable->waiters.push_back(std::move(waiter));
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->setsAsked = sets;
    if (waiter)
        batch->waiters.push_back(std::move(waiter));
    // Replacing the slot does not drop an older batch: its completion lambda still holds it and
    // answers its own waiters.
    joinable = batch;
    fRefresh.ReadStarted(static_cast<int>(which), steadyMs());
    // Counts only reads that really go to the radio, not joins or fresh answers.
    ++fExchanges;
    StartRead(which, [this, which, batch](const Result& got) {
        std::shared_ptr<Batch>& j = fJoinable[static_cast<size_t>(which)];
        // The slot is cleared only if it still holds this batch; a newer batch started after a set
        // must stay joinable.
        if (j == batch)
            j.reset();
        // Waiters are answered in the order they joined, all with the same result.
        for (const Waiter& w : batch->waiters)
            w(got);
    });
}

void TRigCommands::StartRead(Value which, Waiter done)
{
    // The radio's read, so the window and the next client see the value too. A read that
    // fails is refused when the transceiver said FA, else unanswered.
    whenDone(fRadio.Read(which), this, [this, which, done](const TRadio::Reply& r, int code) {
        // A failed job maps through Unanswered, so a device gone with its port closed reads as
        // NotConnected.
        if (code != rigerr::Ok)
            return done(Result{QString(), Unanswered(code)});
        // The radio's failure text means no value: Refused when the transceiver refused, else
        // treated as no answer.
        if (r.text == TRadio::FailureText(which))
            return done(Result{QString(), r.refused ? rigerr::Refused : Unanswered(rigerr::NoAnswer)});
        // A reply that does not parse is refused rather than passed to a handler.
        done(servable(which, r.text) ? Result{r.text, rigerr::Ok} : Result{QString(), rigerr::Refused});
    });
}

void TRigCommands::RunSet(const TRadioFuture<TRadioOutcome>& set, Reply reply)
{
    ++fExchanges;
    // The outcome's payload is unused; the reply is only the code, the typed outcome's or the
    // job's failure mapped by Unanswered.
    rigcmd::whenTyped(set, this, [this, reply](const TRadioOutcome&, int code) { reply(error(Unanswered(code))); });
}

int TRigCommands::Unanswered(int code) const
{
    // The exchange found the device gone, and the port is closed now.
    return code == rigerr::NoAnswer && !fRadio.PortOpen() ? rigerr::NotConnected : code;
}

// --- the commands ---

void TRigCommands::Execute(const TRigRequest& request, QObject* client, Reply reply)
{
    // Checked before checkRequest, which dereferences the row.
    if (request.kind != TRigRequest::Kind::Known || !request.row)
        return reply(error(rigerr::Unknown));
    if (const int e = checkRequest(request); e != rigerr::Ok)
        return reply(error(e));
    const QStringList& args = request.args;
    const TRigVfo vfo = request.vfo;
    // No default: the compiler names a command of the table without its handler.
    switch (request.row->id) {
    case TRigCommand::GetFreq: return GetFreq(vfo, reply);
    case TRigCommand::SetFreq: return SetFreq(vfo, args, reply);
    case TRigCommand::GetMode: return GetMode(vfo, reply);
    case TRigCommand::SetMode: return SetMode(vfo, args, reply);
    case TRigCommand::GetVfo: return GetVfo(reply);
    case TRigCommand::SetVfo: return SetVfo(args, reply);
    case TRigCommand::GetSplitVfo: return GetSplitVfo(reply);
    case TRigCommand::SetSplitVfo: return SetSplitVfo(args, reply);
    case TRigCommand::GetPtt: return GetPtt(args, reply);
    case TRigCommand::SetPtt: return SetPtt(args, client, reply);
    case TRigCommand::GetLevel: return GetLevel(args, reply);
    case TRigCommand::SetLevel: return SetLevel(args, reply);
    case TRigCommand::GetPowerStat: return GetPowerStat(args, reply);
    case TRigCommand::SetPowerStat: return SetPowerStat(args, reply);
    case TRigCommand::ChkVfo: return ChkVfo(client, reply);
    case TRigCommand::SetVfoOpt: return SetVfoOpt(args, client, reply);
    case TRigCommand::DumpState: return DumpState(args, reply);
    case TRigCommand::GetSplitFreq: return GetSplitFreq(vfo, reply);
    case TRigCommand::SetSplitFreq: return SetSplitFreq(vfo, args, reply);
    case TRigCommand::GetSplitMode: return GetSplitMode(vfo, reply);
    case TRigCommand::SetSplitMode: return SetSplitMode(vfo, args, reply);
    case TRigCommand::SendMorse: return SendMorse(request.rest, client, reply);
    case TRigCommand::StopMorse: return StopMorse(reply);
    case TRigCommand::GetVfoInfo: return GetVfoInfo(vfo, reply);
    case TRigCommand::GetRigInfo: return GetRigInfo(reply);
    case TRigCommand::GetVfoList: return reply(one(QStringLiteral("VFOs"), QStringLiteral("VFOA VFOB")));
    // No lock here: a client is never kept out.
    case TRigCommand::GetLockMode: return reply(one(QStringLiteral("Locked"), QStringLiteral("0")));
    case TRigCommand::DumpCaps: return DumpCaps(reply);
    case TRigCommand::GetFunc: return GetFunc(args, reply);
    case TRigCommand::SetFunc: return SetFunc(args, reply);
    case TRigCommand::SetMem: return SetMem(args, reply);
    case TRigCommand::GetMem: return GetMem(reply);
    case TRigCommand::GetChannel: return GetChannel(args, reply);
    case TRigCommand::GetRit:
    case TRigCommand::GetXit: return GetRitOffset(request.row->id == TRigCommand::GetRit, reply);
    case TRigCommand::SetRit:
    case TRigCommand::SetXit: return SetRitOffset(args, reply);
    case TRigCommand::VfoOp: return VfoOp(args, client, reply);
    // The session ends the connection itself; here it is only a command done.
    case TRigCommand::Quit: return reply(TRigAnswer{});
    }
    // Reached only for an id that no case names.
    reply(error(rigerr::Unknown));
}

void TRigCommands::GetFreq(TRigVfo vfo, Reply reply)
{
    ReportFrequency(vfo, false, QStringLiteral("Frequency"), std::move(reply));
}

void TRigCommands::SetFreq(TRigVfo vfo, const QStringList& args, Reply reply)
{
    SetFrequencyOf(vfo, false, args, std::move(reply));
}

void TRigCommands::GetMode(TRigVfo vfo, Reply reply)
{
    ReportMode(vfo, false, QStringLiteral("Mode"), QStringLiteral("Passband"), std::move(reply));
}

void TRigCommands::SetMode(TRigVfo vfo, const QStringList& args, Reply reply)
{
    SetModeOf(vfo, false, args, std::move(reply));
}

// The receiver's VFO or, with `tx`, the transmitter's: the split commands differ from the
// plain ones only in that and in their answers' keys.
void TRigCommands::ReportFrequency(TRigVfo vfo, bool tx, const QString& key, Reply reply)
{
    // The VFO is resolved first, since a transmit VFO may need the transceiver asked; only then is
    // its frequency read.
    Resolve(vfo, tx, [this, key, reply](int code, TVfoRef ref) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfoFrequency(
            ref, [key, reply](int c, qint64 hz) { reply(c == rigerr::Ok ? one(key, QString::number(hz)) : error(c)); });
    });
}

void TRigCommands::SetFrequencyOf(TRigVfo vfo, bool tx, const QStringList& args, Reply reply)
{
    // checkRequest already required this row's argument count, so first() has an element.
    const QString hzText = args.first();
    // A bad or out-of-range frequency is answered before Resolve, so it causes no exchange at all.
    if (const int code = rigcmd::FrequencyCode(hzText); code != rigerr::Ok)
        return reply(error(code));
    Resolve(vfo, tx, [this, hzText, reply](int code, TVfoRef ref) {
        if (code != rigerr::Ok)
            return reply(error(code));
        SetVfoFrequency(ref, hzText, reply);
    });
}

void TRigCommands::ReportMode(TRigVfo vfo, bool tx, const QString& modeKey, const QString& passbandKey, Reply reply)
{
    Resolve(vfo, tx, [this, modeKey, passbandKey, reply](int code, TVfoRef ref) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfoMode(ref, [modeKey, passbandKey, reply](int c, const VfoState& m) {
            if (c != rigerr::Ok)
                return reply(error(c));
            // Two lines: the mode name, then the passband width in numbers.
            TRigAnswer a;
            a.add(modeKey, m.mode);
            a.add(passbandKey, QString::number(m.width));
            reply(a);
        });
    });
}

void TRigCommands::SetModeOf(TRigVfo vfo, bool tx, const QStringList& args, Reply reply)
{
    Resolve(vfo, tx, [this, args, reply](int code, TVfoRef ref) {
        if (code != rigerr::Ok)
            return reply(error(code));
        SetVfoMode(ref, args, reply);
    });
}

void TRigCommands::GetPtt(const QStringList&, Reply reply)
{
    // CW text is on the air until its keying time is over, whatever a read finds between
    // its characters.
    if (fGuard.SendingCW())
        return reply(one(QStringLiteral("PTT"), QStringLiteral("1")));
    // Goes through Read, so a fresh transmit reading or a read already under way is shared.
    Read(Value::Transmit, [reply](const Result& r) {
        if (r.code != rigerr::Ok)
            return reply(error(r.code));
        // Any text other than "00" reports PTT 1.
        reply(one(QStringLiteral("PTT"), r.text == u"00" ? QStringLiteral("0") : QStringLiteral("1")));
    });
}

void TRigCommands::SetPtt(const QStringList& args, QObject* client, Reply reply)
{
    // 0 to 3 are accepted: 0 unkeys and 1 to 3 all key, through the guard and tied to this client
    // so ClientGone can release it.
    const auto ptt = rigvalues::ParseInt(args.first(), 0, 3);
    if (!ptt)
        return reply(error(rigerr::BadArgument));
    // The guard's outcome becomes the reply's code.
    auto answer = [reply](TRadioOutcome o) { reply(error(rigerr::OfOutcome(o))); };
    if (*ptt == 0)
        fGuard.Unkey(answer);
    else
        fGuard.Key(client, answer);
}

void TRigCommands::GetLevel(const QStringList& args, Reply reply)
{
    const QString level = args.first();
    // The gettable level names, which the false argument selects.
    if (level == u"?")
        return reply(one(QStringLiteral("Levels"), riglevels::Names(false)));
    if (level == u"STRENGTH")
        return Read(Value::SMeter, [reply, level](const Result& r) {
            if (r.code != rigerr::Ok)
                return reply(error(r.code));
            // A meter outside 0 to 9999 or not a number is refused rather than converted.
            const auto meter = rigvalues::ParseInt(r.text, 0, 9999);
            if (!meter)
                return reply(error(rigerr::Refused));
            reply(one(level, QString::number(rigvalues::StrengthDb(*meter))));
        });
    if (level == u"RFPOWER")
        return Read(Value::Power, [reply, level](const Result& r) {
            if (r.code != rigerr::Ok)
                return reply(error(r.code));
            // Dereferencing is sound because an Ok Power result passed servable, which checked
            // PowerLevel.
            reply(one(level, *rigvalues::PowerLevel(r.text)));
        });
    if (level == u"SWR")
        return GetMeterLevel(Value::SwrMeter, level, reply);
    if (level == u"ALC")
        return GetMeterLevel(Value::AlcMeter, level, reply);
    if (level == u"RFPOWER_METER" || level == u"RFPOWER_METER_WATTS")
        return GetMeterLevel(Value::PoMeter, level, reply);
    if (level == u"KEYSPD")
        return GetKeyerSpeed(reply);
    // Levels with their own scale are handled above or not at all, so they fall through to
    // NotAvailable.
    if (const TRigLevel* control = riglevels::LevelNamed(level); control && control->scale != TRigLevelScale::Own)
        return GetControlLevel(*control, reply);
    reply(error(rigerr::NotAvailable));
}

void TRigCommands::SetLevel(const QStringList& args, Reply reply)
{
    // With "?" only one word is present, so at(1) is never touched on this path.
    if (args.at(0) == u"?")
        return reply(one(QStringLiteral("Levels"), riglevels::Names(true)));
    if (args.at(0) == u"KEYSPD")
        return SetKeyerSpeed(args.at(1), reply);
    if (const TRigLevel* control = riglevels::LevelNamed(args.at(0)); control && control->scale != TRigLevelScale::Own)
        return SetControlLevel(*control, args.at(1), reply);
    // After KEYSPD and the table levels only RFPOWER can be set.
    if (args.at(0) != u"RFPOWER")
        return reply(error(rigerr::NotAvailable));
    // A level that does not convert sends nothing and is a bad argument.
    const auto power = rigvalues::PowerTextFromLevel(args.at(1));
    if (!power)
        return reply(error(rigerr::BadArgument));
    RunSet(fRadio.SetPower(*power), reply);
}

void TRigCommands::GetPowerStat(const QStringList&, Reply reply)
{
    // A frequency read serves as a probe; a fresh reading answers without an exchange.
    Read(Value::Frequency, [reply](const Result& r) {
        // A refusal is an answer too: the transceiver is there.
        const bool on = r.code == rigerr::Ok || r.code == rigerr::Refused;
        // Any code other than Ok or Refused, such as NoAnswer or NotConnected, reports power off.
        reply(one(QStringLiteral("Power Status"), on ? QStringLiteral("1") : QStringLiteral("0")));
    });
}

void TRigCommands::SetPowerStat(const QStringList& args, Reply reply)
{
    const auto on = rigvalues::ParseInt(args.first(), 0, 1);
    if (!on)
        return reply(error(rigerr::BadArgument));
    // 1 turns the transceiver on, 0 off; the reply is the set's code.
    RunSet(*on == 1 ? fRadio.RigOn() : fRadio.RigOff(), reply);
}

void TRigCommands::ChkVfo(QObject* client, Reply reply)
{
    // Per client: on only after that client's \set_vfo_opt 1.
    reply(one(QStringLiteral("ChkVFO"), VfoMode(client) ? QStringLiteral("1") : QStringLiteral("0")));
}

void TRigCommands::SetVfoOpt(const QStringList& args, QObject* client, Reply reply)
{
    const auto on = rigvalues::ParseInt(args.first(), 0, 1);
    if (!on)
        return reply(error(rigerr::BadArgument));
    // Inserting twice or removing an absent client changes nothing; ClientGone also removes it.
    if (*on == 1)
        fVfoMode.insert(client);
    else
        fVfoMode.remove(client);
    reply(TRigAnswer{});
}

void TRigCommands::DumpState(const QStringList&, Reply reply)
{
    TRigAnswer a;
    // Each state line goes out with an empty key, in DumpStateLines' order.
    for (const QString& line : DumpStateLines())
        a.add(QString(), line);
    reply(a);
}
