// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigCommands.h"

#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"
#include "server/DumpState.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

#include <exception>
#include <optional>

namespace {

const QString kNotOpen = QStringLiteral("Communication is not open");

// What an exception from the radio layer means to a client.
int codeOf(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception& x) {
        // No port: the window is not connected, or the device went away.
        return x.Message == kNotOpen ? rigerr::NotAvailable : rigerr::NoAnswer;
    } catch (...) {
        return rigerr::NoAnswer;
    }
}

// Calls done(value, code) on `context`'s thread once `future` has finished: the value
// when the job returned one, otherwise the code its exception stands for.
template <class R, class F>
void whenDone(const TRadioFuture<R>& future, QObject* context, F done)
{
    future.OnFinished(context, [done](QFuture<R> f) {
        try {
            f.waitForFinished();
        } catch (...) {
            done(R{}, codeOf(std::current_exception()));
            return;
        }
        if (f.resultCount() == 0)
            done(R{}, rigerr::NoAnswer);
        else
            done(f.result(), rigerr::Ok);
    });
}

int setOutcome(TQVCIVPort& port, bool accepted)
{
    if (accepted)
        return rigerr::Ok;
    return port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
}

QString vfoA()
{
    return QStringLiteral("VFOA");
}

// An optional VFO word in front of `needed` further arguments: an error code, or Ok
// with the VFO word removed.
int takeVfo(QStringList& args, int needed)
{
    if (args.size() == needed + 1) {
        switch (rigvalues::ClassifyVfo(args.first())) {
        case rigvalues::Vfo::Ours: args.removeFirst(); return rigerr::Ok;
        case rigvalues::Vfo::Other: return rigerr::NotAvailable;
        case rigvalues::Vfo::NotAVfo: return rigerr::BadArgument;
        }
    }
    return args.size() == needed ? rigerr::Ok : rigerr::BadArgument;
}

TRigAnswer one(const QString& name, const QString& value)
{
    TRigAnswer a;
    a.add(name, value);
    return a;
}

}  // namespace

TRigCommands::TRigCommands(TRadio& radio, int maxTxSeconds, QObject* parent)
    : QObject(parent), fRadio(radio),
      fGuard(radio, maxTxSeconds, [this](TTransmitGuard::Job job, std::function<void(int)> done) {
          RunSet({Transmit}, std::move(job), [done = std::move(done)](const TRigAnswer& a) { done(a.code); });
      })
{
    fClock.start();
}

TRigCommands::~TRigCommands()
{
    ReleaseAndWait();
}

// --- shared reads ---

std::optional<TRigCommands::Result> TRigCommands::Fresh(Shared which) const
{
    const SharedRead& r = fReads[which];
    if (r.setsInFlight > 0)
        return std::nullopt;
    const qint64 now = fClock.elapsed();
    if (which == Frequency || which == Mode || which == Power) {
        const TRadioReading seen = fRadio.Last(which == Frequency ? TRadio::Value::Frequency
                                               : which == Mode    ? TRadio::Value::Mode
                                                                  : TRadio::Value::Power);
        // Only a reading made after the last set of the value tells it as it is now.
        if (!seen.freshWithin(kFreshMs) || now - seen.ageMs <= r.setDoneMs)
            return std::nullopt;
        return Result{seen.value, rigerr::Ok};
    }
    if (r.ownAtMs < 0 || now - r.ownAtMs > kFreshMs || r.ownAtMs <= r.setDoneMs)
        return std::nullopt;
    return r.own;
}

void TRigCommands::Read(Shared which, Waiter waiter)
{
    if (const auto fresh = Fresh(which)) {
        waiter(*fresh);
        return;
    }
    SharedRead& r = fReads[which];
    if (r.joinable) {
        r.joinable->waiters.push_back(std::move(waiter));
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->waiters.push_back(std::move(waiter));
    r.joinable = batch;
    ++fExchanges;
    StartRead(which, [this, which, batch](const Result& got) {
        SharedRead& sr = fReads[which];
        if (sr.joinable == batch)
            sr.joinable.reset();
        if (got.code == rigerr::Ok && (which == Data || which == Transmit || which == Meter)) {
            sr.own = got;
            sr.ownAtMs = fClock.elapsed();
        }
        for (const Waiter& w : batch->waiters)
            w(got);
    });
}

void TRigCommands::StartRead(Shared which, std::function<void(const Result&)> done)
{
    // A read that fails is refused when the transceiver said FA, else unanswered.
    const auto failure = [](bool refused) { return Result{QString(), refused ? rigerr::Refused : rigerr::NoAnswer}; };
    // Frequency, mode and power go through the radio's typed reads, so the window and the
    // next client see them too; `valid` tells a reading this server can serve.
    const auto typed = [this, done, failure](TRadio::Value v, auto failed, auto valid) {
        whenDone(fRadio.Read(v), this, [done, failure, failed, valid](const TRadio::Reply& r, int code) {
            if (code != rigerr::Ok)
                return done(Result{QString(), code});
            if (failed(r.text))
                return done(failure(r.refused));
            done(valid(r.text) ? Result{r.text, rigerr::Ok} : Result{QString(), rigerr::Refused});
        });
    };
    const auto direct = [this, done, failure](QString (*read)(TQVCIVPort&)) {
        whenDone(fRadio.Submit([read, failure](TQVCIVPort& port) {
            const QString text = read(port);
            return text.isEmpty() ? failure(port.LastReplyRefused()) : Result{text, rigerr::Ok};
        }),
                 this, [done](const Result& r, int code) {
                     done(code == rigerr::Ok ? r : Result{QString(), code});
                 });
    };
    const auto isEmpty = [](const QString& t) { return t.isEmpty(); };
    switch (which) {
    case Frequency:
        return typed(
            TRadio::Value::Frequency, [](const QString& t) { return t == u"Error"; },
            [](const QString& t) { return rigvalues::HzFromFrequencyText(t).has_value(); });
    case Mode:
        return typed(TRadio::Value::Mode, isEmpty,
                     [](const QString& t) { return rigmodes::ParseModeText(t).has_value(); });
    case Power:
        return typed(TRadio::Value::Power, isEmpty,
                     [](const QString& t) { return rigvalues::PowerLevel(t).has_value(); });
    case Data: return direct([](TQVCIVPort& port) { return port.GetDataMode(); });
    case Transmit: return direct([](TQVCIVPort& port) { return port.GetTransmit(); });
    case Meter: return direct([](TQVCIVPort& port) { return port.GetSMeter(); });
    case kShared: break;
    }
}

template <class Job>
void TRigCommands::RunSet(std::initializer_list<Shared> values, Job job, Reply reply)
{
    const std::vector<Shared> affected(values);
    for (Shared v : affected) {
        // Gets from now on wait for a reading made after the set.
        ++fReads[v].setsInFlight;
        fReads[v].joinable.reset();
    }
    ++fExchanges;
    whenDone(fRadio.Submit(std::move(job)), this, [this, affected, reply](int result, int code) {
        for (Shared v : affected) {
            --fReads[v].setsInFlight;
            fReads[v].setDoneMs = fClock.elapsed();
            fReads[v].ownAtMs = -1;
        }
        reply(TRigAnswer::Error(code == rigerr::Ok ? result : code));
    });
}

// --- the transmitter ---

void TRigCommands::SetPtt(const TRigRequest& request, QObject* client, Reply reply)
{
    QStringList args = request.args;
    if (const int c = takeVfo(args, 1); c != rigerr::Ok)
        return reply(TRigAnswer::Error(c));
    const auto ptt = rigvalues::ParseInt(args.first(), 0, 3);
    if (!ptt)
        return reply(TRigAnswer::Error(rigerr::BadArgument));
    auto answer = [reply](int code) { reply(TRigAnswer::Error(code)); };
    if (*ptt == 0)
        fGuard.Unkey(answer);
    else
        fGuard.Key(client, answer);
}

// --- commands ---

void TRigCommands::GetMode(Reply reply)
{
    struct Join {
        Result mode, data;
        int left = 2;
    };
    auto join = std::make_shared<Join>();
    auto finish = [join, reply] {
        if (--join->left > 0)
            return;
        const int code = join->mode.code != rigerr::Ok ? join->mode.code : join->data.code;
        if (code != rigerr::Ok)
            return reply(TRigAnswer::Error(code));
        const auto mode = rigmodes::ParseModeText(join->mode.text);
        const bool data = !join->data.text.startsWith(u"00");
        const QString name = rigmodes::Name(TRigMode{mode->first, data});
        if (name.isEmpty())
            return reply(TRigAnswer::Error(rigerr::NotAvailable));
        TRigAnswer a;
        a.add(QStringLiteral("Mode"), name);
        a.add(QStringLiteral("Passband"), QString::number(rigmodes::Passband(mode->first, mode->second)));
        reply(a);
    };
    Read(Mode, [join, finish](const Result& r) {
        join->mode = r;
        finish();
    });
    Read(Data, [join, finish](const Result& r) {
        join->data = r;
        finish();
    });
}

void TRigCommands::SetMode(const TRigRequest& request, Reply reply)
{
    if (request.args.size() != 2)
        return reply(TRigAnswer::Error(rigerr::BadArgument));
    const auto mode = rigmodes::FromName(request.args.at(0));
    const auto width = rigvalues::ParseInt(request.args.at(1), -1, 1'000'000);
    if (!mode || !width)
        return reply(TRigAnswer::Error(rigerr::BadArgument));
    const TRigMode m = *mode;
    const int w = *width;
    // The steps run as one job, so no other request comes between them.
    RunSet(
        {Mode, Data},
        [m, w](TQVCIVPort& port) {
            int filter = w == 0 ? 1 : rigmodes::NearestFilter(m.code, w);
            if (w < 0) {
                const auto now = rigmodes::ParseModeText(port.GetCurrentMode());
                if (!now)
                    return port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
                filter = now->second;
            }
            if (!port.SetCurrentMode(rigmodes::ModeText(m.code, filter)))
                return setOutcome(port, false);
            if (m.data)
                return setOutcome(port, port.SetDataMode(QStringLiteral("01") + rigmodes::ModeText(0, filter).mid(2)));
            // Leave the data mode where a mode that has one is asked for without it.
            const bool hasData = m.code == 0 || m.code == 1 || m.code == 2 || m.code == 5;
            return hasData ? setOutcome(port, port.SetDataMode(QStringLiteral("0000"))) : rigerr::Ok;
        },
        reply);
}

void TRigCommands::GetPowerStat(Reply reply)
{
    Read(Frequency, [reply](const Result& r) {
        // A refusal is an answer too: the transceiver is there.
        const bool on = r.code == rigerr::Ok || r.code == rigerr::Refused;
        reply(one(QStringLiteral("Power Status"), on ? QStringLiteral("1") : QStringLiteral("0")));
    });
}

void TRigCommands::Execute(const TRigRequest& request, QObject* client, Reply reply)
{
    const QString& c = request.command;
    QStringList args = request.args;
    auto bad = [&reply](int code) { reply(TRigAnswer::Error(code)); };

    if (c == u"get_freq") {
        if (const int e = takeVfo(args, 0); e != rigerr::Ok)
            return bad(e);
        return Read(Frequency, [reply](const Result& r) {
            if (r.code != rigerr::Ok)
                return reply(TRigAnswer::Error(r.code));
            reply(one(QStringLiteral("Frequency"), QString::number(*rigvalues::HzFromFrequencyText(r.text))));
        });
    }
    if (c == u"set_freq") {
        if (const int e = takeVfo(args, 1); e != rigerr::Ok)
            return bad(e);
        const auto hz = rigvalues::ParseHz(args.first());
        // Below 10 Hz the field would be all zeros, which is never sent.
        if (!hz || *hz < 10 || *hz >= rigvalues::kMaxSettableHz)
            return bad(rigerr::BadArgument);
        const QString text = rigvalues::FrequencyText(*hz);
        return RunSet(
            {Frequency}, [text](TQVCIVPort& port) { return setOutcome(port, port.SetFrequency(text)); }, reply);
    }
    if (c == u"get_mode") {
        if (const int e = takeVfo(args, 0); e != rigerr::Ok)
            return bad(e);
        return GetMode(reply);
    }
    if (c == u"set_mode")
        return SetMode(request, reply);
    if (c == u"get_vfo")
        return args.isEmpty() ? reply(one(QStringLiteral("VFO"), vfoA())) : bad(rigerr::BadArgument);
    if (c == u"set_vfo") {
        if (args.size() != 1)
            return bad(rigerr::BadArgument);
        switch (rigvalues::ClassifyVfo(args.first())) {
        case rigvalues::Vfo::Ours: return reply(TRigAnswer{});
        case rigvalues::Vfo::Other: return bad(rigerr::NotAvailable);
        case rigvalues::Vfo::NotAVfo: break;
        }
        return bad(rigerr::BadArgument);
    }
    if (c == u"get_split_vfo") {
        if (const int e = takeVfo(args, 0); e != rigerr::Ok)
            return bad(e);
        TRigAnswer a;
        a.add(QStringLiteral("Split"), QStringLiteral("0"));
        a.add(QStringLiteral("TX VFO"), vfoA());
        return reply(a);
    }
    if (c == u"set_split_vfo") {
        if (const int e = takeVfo(args, 2); e != rigerr::Ok)
            return bad(e);
        const auto split = rigvalues::ParseInt(args.at(0), 0, 1);
        const rigvalues::Vfo tx = rigvalues::ClassifyVfo(args.at(1));
        if (!split || tx == rigvalues::Vfo::NotAVfo)
            return bad(rigerr::BadArgument);
        return *split == 0 && tx == rigvalues::Vfo::Ours ? reply(TRigAnswer{}) : bad(rigerr::NotAvailable);
    }
    if (c == u"get_ptt") {
        if (const int e = takeVfo(args, 0); e != rigerr::Ok)
            return bad(e);
        return Read(Transmit, [reply](const Result& r) {
            if (r.code != rigerr::Ok)
                return reply(TRigAnswer::Error(r.code));
            reply(one(QStringLiteral("PTT"), r.text == u"00" ? QStringLiteral("0") : QStringLiteral("1")));
        });
    }
    if (c == u"set_ptt")
        return SetPtt(request, client, reply);
    if (c == u"get_level") {
        if (const int e = takeVfo(args, 1); e != rigerr::Ok)
            return bad(e);
        const QString level = args.first();
        if (level == u"STRENGTH")
            return Read(Meter, [reply, level](const Result& r) {
                if (r.code != rigerr::Ok)
                    return reply(TRigAnswer::Error(r.code));
                const auto meter = rigvalues::ParseInt(r.text, 0, 9999);
                if (!meter)
                    return reply(TRigAnswer::Error(rigerr::Refused));
                reply(one(level, QString::number(rigvalues::StrengthDb(*meter))));
            });
        if (level == u"RFPOWER")
            return Read(Power, [reply, level](const Result& r) {
                if (r.code != rigerr::Ok)
                    return reply(TRigAnswer::Error(r.code));
                reply(one(level, *rigvalues::PowerLevel(r.text)));
            });
        return bad(rigerr::NotAvailable);
    }
    if (c == u"set_level") {
        if (const int e = takeVfo(args, 2); e != rigerr::Ok)
            return bad(e);
        if (args.at(0) != u"RFPOWER")
            return bad(rigerr::NotAvailable);
        const auto power = rigvalues::PowerTextFromLevel(args.at(1));
        if (!power)
            return bad(rigerr::BadArgument);
        const QString text = *power;
        return RunSet(
            {Power}, [text](TQVCIVPort& port) { return setOutcome(port, port.SetPower(text)); }, reply);
    }
    if (c == u"get_powerstat")
        return args.isEmpty() ? GetPowerStat(reply) : bad(rigerr::BadArgument);
    if (c == u"set_powerstat") {
        const auto on = args.size() == 1 ? rigvalues::ParseInt(args.first(), 0, 1) : std::nullopt;
        if (!on)
            return bad(rigerr::BadArgument);
        const bool wantOn = *on == 1;
        return RunSet(
            {Frequency, Mode, Data, Power, Transmit, Meter},
            [wantOn](TQVCIVPort& port) { return setOutcome(port, wantOn ? port.RigON() : port.RigOFF()); }, reply);
    }
    if (c == u"chk_vfo")
        return args.isEmpty() ? reply(one(QStringLiteral("ChkVFO"), QStringLiteral("0"))) : bad(rigerr::BadArgument);
    if (c == u"dump_state") {
        TRigAnswer a;
        for (const QString& line : DumpStateLines())
            a.add(QString(), line);
        return reply(a);
    }
    bad(rigerr::Unknown);
}
