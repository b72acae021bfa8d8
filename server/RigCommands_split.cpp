// SPDX-License-Identifier: GPL-3.0-or-later
// The two VFOs, split and the transmit VFO: which VFO a word reaches, and the reads and
// sets of either VFO's frequency and mode.
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

using rigcmd::error;
using rigcmd::one;
using rigcmd::setOutcome;
using rigcmd::vfoName;

namespace {

// Selecting a VFO changes what the selected and the unselected VFO hold.
constexpr auto kVfoValues = {TRadio::Value::Frequency, TRadio::Value::FrequencyHz,   TRadio::Value::Mode,
                             TRadio::Value::DataMode,  TRadio::Value::TxFrequencyHz, TRadio::Value::TxMode};

std::optional<qint64> settableHz(const QString& text)
{
    const auto hz = rigvalues::ParseHz(text);
    if (!hz || *hz < 1 || *hz > TQVCIVPort::kMaxFrequencyHz)
        return std::nullopt;
    return hz;
}

}  // namespace

void TRigCommands::Resolve(TRigVfo vfo, bool txFirst, std::function<void(int code, bool unselected)> done)
{
    if (const auto b = rigvalues::NamesVfoB(vfo))
        return done(rigerr::Ok, *b != fVfoB);
    if (vfo == TRigVfo::Tx || (txFirst && vfo == TRigVfo::Current))
        return Read(Value::Split, [done](const Result& r) { done(r.code, r.code == rigerr::Ok && r.text == u"01"); });
    if (vfo == TRigVfo::Current || vfo == TRigVfo::Rx)
        return done(rigerr::Ok, false);
    done(rigerr::NotAvailable, false);
}

void TRigCommands::ReadVfoFrequency(bool unselected, std::function<void(int code, qint64 hz)> done)
{
    Read(unselected ? Value::TxFrequencyHz : Value::FrequencyHz, [done](const Result& r) {
        if (r.code != rigerr::Ok)
            return done(r.code, 0);
        bool ok = false;
        const qint64 hz = r.text.toLongLong(&ok);
        done(ok ? rigerr::Ok : rigerr::Refused, hz);
    });
}

void TRigCommands::ReadVfoMode(bool unselected, std::function<void(int code, const VfoState& mode)> done)
{
    auto answer = [done](TRigMode mode, int filter) {
        VfoState m;
        m.mode = rigmodes::Name(mode);
        m.width = rigmodes::Passband(mode.code, filter);
        done(m.mode.isEmpty() ? rigerr::NotAvailable : rigerr::Ok, m);
    };
    if (unselected)
        return Read(Value::TxMode, [done, answer](const Result& r) {
            if (r.code != rigerr::Ok)
                return done(r.code, VfoState{});
            const auto mode = rigmodes::ParseVfoModeText(r.text);
            if (!mode)
                return done(rigerr::Refused, VfoState{});
            answer(mode->first, mode->second);
        });
    struct Join {
        Result mode, data;
        int left = 2;
    };
    auto join = std::make_shared<Join>();
    auto finish = [join, done, answer] {
        if (--join->left > 0)
            return;
        const int code = join->mode.code != rigerr::Ok ? join->mode.code : join->data.code;
        if (code != rigerr::Ok)
            return done(code, VfoState{});
        const auto mode = rigmodes::ParseModeText(join->mode.text);
        answer(TRigMode{mode->first, !join->data.text.startsWith(u"00")}, mode->second);
    };
    Read(Value::Mode, [join, finish](const Result& r) {
        join->mode = r;
        finish();
    });
    Read(Value::DataMode, [join, finish](const Result& r) {
        join->data = r;
        finish();
    });
}

void TRigCommands::ReadVfo(bool unselected, std::function<void(int code, const VfoState& state)> done)
{
    ReadVfoFrequency(unselected, [this, unselected, done](int code, qint64 hz) {
        if (code != rigerr::Ok)
            return done(code, VfoState{});
        ReadVfoMode(unselected, [hz, done](int c, const VfoState& mode) {
            VfoState state = mode;
            state.hz = hz;
            done(c, state);
        });
    });
}

void TRigCommands::SetVfoFrequency(bool unselected, const QString& hzText, Reply reply)
{
    const auto hz = settableHz(hzText);
    if (!hz)
        return reply(error(rigerr::BadArgument));
    const qint64 h = *hz;
    // Sent once: a frequency the transceiver refuses (FA) is refused to the client.
    if (unselected)
        return RunSetJob(
            {Value::TxFrequencyHz}, [h](TQVCIVPort& port) { return setOutcome(port, port.SetVFOFrequencyHz(true, h)); },
            reply);
    RunSetJob(
        {Value::Frequency, Value::FrequencyHz},
        [h](TQVCIVPort& port) { return setOutcome(port, port.SetFrequencyHz(h)); }, reply);
}

void TRigCommands::SetVfoMode(bool unselected, const QStringList& modeAndWidth, Reply reply)
{
    const auto mode = rigmodes::FromName(modeAndWidth.at(0));
    const auto width = rigvalues::ParseInt(modeAndWidth.at(1), -1, 1'000'000);
    if (!mode || !width)
        return reply(error(rigerr::BadArgument));
    const TRigMode m = *mode;
    const int w = *width;
    // The steps run as one job, so no other request comes between them.
    if (!unselected)
        return RunSetJob(
            {Value::Mode, Value::DataMode}, [m, w](TQVCIVPort& port) { return rigcmd::SetSelectedMode(port, m, w); },
            reply);
    RunSetJob(
        {Value::TxMode},
        [m, w](TQVCIVPort& port) {
            int filter = w == 0 ? 1 : rigmodes::NearestFilter(m.code, w);
            if (w < 0) {
                const auto now = rigmodes::ParseVfoModeText(port.GetVFOMode(true));
                if (!now)
                    return port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer;
                filter = now->second;
            }
            return setOutcome(port, port.SetVFOMode(true, rigmodes::VfoModeText(m, filter)));
        },
        reply);
}

void TRigCommands::GetVfo(Reply reply)
{
    reply(one(QStringLiteral("VFO"), vfoName(fVfoB)));
}

void TRigCommands::SetVfo(const QStringList& args, Reply reply)
{
    const auto vfo = rigvalues::ParseVfo(args.first());
    if (!vfo)
        return reply(error(rigerr::BadArgument));
    if (*vfo == TRigVfo::Current || *vfo == TRigVfo::Rx)
        return reply(TRigAnswer{});
    const auto b = rigvalues::NamesVfoB(*vfo);
    if (!b)
        return reply(error(rigerr::NotAvailable));
    const bool toB = *b;
    // Sent even when it is the one we selected last: the front panel may have changed it.
    RunSetJob(
        kVfoValues, [toB](TQVCIVPort& port) { return setOutcome(port, toB ? port.SelectVFOB() : port.SelectVFOA()); },
        [this, toB, reply](const TRigAnswer& a) {
            if (a.code == rigerr::Ok)
                fVfoB = toB;
            reply(a);
        });
}

void TRigCommands::GetSplitVfo(Reply reply)
{
    Read(Value::Split, [this, reply](const Result& r) {
        if (r.code != rigerr::Ok)
            return reply(error(r.code));
        const bool on = r.text == u"01";
        TRigAnswer a;
        a.add(QStringLiteral("Split"), on ? QStringLiteral("1") : QStringLiteral("0"));
        // The transceiver transmits on the unselected VFO while split is on.
        a.add(QStringLiteral("TX VFO"), vfoName(on != fVfoB));
        reply(a);
    });
}

void TRigCommands::SetSplitVfo(const QStringList& args, Reply reply)
{
    const auto split = rigvalues::ParseInt(args.at(0), 0, 1);
    const auto tx = rigvalues::ParseVfo(args.at(1));
    if (!split || !tx)
        return reply(error(rigerr::BadArgument));
    if (!rigvalues::IsServedVfo(*tx))
        return reply(error(rigerr::NotAvailable));
    const bool on = *split == 1;
    // With split on the transmitter takes the unselected VFO: no other can be asked for.
    const auto b = rigvalues::NamesVfoB(*tx);
    if (on && ((b && *b == fVfoB) || *tx == TRigVfo::Current || *tx == TRigVfo::Rx))
        return reply(error(rigerr::NotAvailable));
    RunSetJob(
        {Value::Split}, [on](TQVCIVPort& port) { return setOutcome(port, port.SetSplit(on)); }, reply);
}

void TRigCommands::GetSplitFreq(TRigVfo vfo, Reply reply)
{
    Resolve(vfo, true, [this, reply](int code, bool unselected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfoFrequency(unselected, [reply](int c, qint64 hz) {
            reply(c == rigerr::Ok ? one(QStringLiteral("TX Frequency"), QString::number(hz)) : error(c));
        });
    });
}

void TRigCommands::SetSplitFreq(TRigVfo vfo, const QStringList& args, Reply reply)
{
    const QString hzText = args.first();
    if (!settableHz(hzText))
        return reply(error(rigerr::BadArgument));
    Resolve(vfo, true, [this, hzText, reply](int code, bool unselected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        SetVfoFrequency(unselected, hzText, reply);
    });
}

void TRigCommands::GetSplitMode(TRigVfo vfo, Reply reply)
{
    Resolve(vfo, true, [this, reply](int code, bool unselected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfoMode(unselected, [reply](int c, const VfoState& m) {
            if (c != rigerr::Ok)
                return reply(error(c));
            TRigAnswer a;
            a.add(QStringLiteral("TX Mode"), m.mode);
            a.add(QStringLiteral("TX Passband"), QString::number(m.width));
            reply(a);
        });
    });
}

void TRigCommands::SetSplitMode(TRigVfo vfo, const QStringList& args, Reply reply)
{
    if (!rigmodes::FromName(args.at(0)) || !rigvalues::ParseInt(args.at(1), -1, 1'000'000))
        return reply(error(rigerr::BadArgument));
    Resolve(vfo, true, [this, args, reply](int code, bool unselected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        SetVfoMode(unselected, args, reply);
    });
}
