// SPDX-License-Identifier: GPL-3.0-or-later
// The two VFOs, split and the transmit VFO: which VFO a word reaches, and the reads and
// sets of either VFO's frequency and mode.
#include "rig/Capabilities.h"
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

using rigcmd::error;
using rigcmd::one;
using rigcmd::selectedIsB;
using rigcmd::vfoName;

namespace {

// A frequency as a client may write it: 1 Hz up to what the five-byte field holds.
std::optional<qint64> settableHz(const QString& text)
{
    const auto hz = rigvalues::ParseHz(text);
    if (!hz || *hz < 1 || *hz >= rigvalues::kMaxSettableHz)
        return std::nullopt;
    return hz;
}

}  // namespace

// Answers BadArgument when the text does not parse or falls outside 1 Hz up to (not including)
// kMaxSettableHz, and Refused when it parses but rig::InRange rejects it. SetVfoFrequency sends a
// set only when this answers Ok.
int rigcmd::FrequencyCode(const QString& hzText)
{
    const auto hz = settableHz(hzText);
    if (!hz)
        return rigerr::BadArgument;
    // Outside what the transceiver tunes it would refuse it: refused here, nothing sent.
    return rig::InRange(*hz) ? rigerr::Ok : rigerr::Refused;
}

// Turns a client's VFO word into a TVfoRef and calls done once. Named VFOs and Current or Rx
// answer at once, within this call. Tx, and Current when txFirst is set, wait for a Split read.
// Any other word gets NotAvailable.
void TRigCommands::Resolve(TRigVfo vfo, bool txFirst, std::function<void(int code, TVfoRef ref)> done)
{
    if (const auto named = rigcmd::namedVfo(vfo))
        return done(rigerr::Ok, *named);
    if (vfo == TRigVfo::Tx || (txFirst && vfo == TRigVfo::Current))
        return Read(Value::Split, [done](const Result& r) {
            // Split on ("01") puts the transmitter on the unselected VFO. A failed read still
            // passes Selected, so callers must test the code before using the ref.
            done(r.code, r.code == rigerr::Ok && r.text == u"01" ? TVfoRef::Unselected : TVfoRef::Selected);
        });
    if (vfo == TRigVfo::Current || vfo == TRigVfo::Rx)
        return done(rigerr::Ok, TVfoRef::Selected);
    done(rigerr::NotAvailable, TVfoRef::Selected);
}

// A and B are asked of the radio directly, one exchange each. Selected and Unselected are served
// through Read. Unselected takes the transmit frequency value.
void TRigCommands::ReadVfoFrequency(TVfoRef vfo, std::function<void(int code, qint64 hz)> done)
{
    if (vfo == TVfoRef::A || vfo == TVfoRef::B) {
        // Against the radio's selection at its turn, which a reading kept from before it may not match.
        ++fExchanges;
        return rigcmd::whenTyped(
            fRadio.ReadVfoFrequencyHz(vfo), this,
            [this, done](const TRadioResult<qint64>& r, int code) { done(Unanswered(code), r.value); });
    }
    Read(vfo == TVfoRef::Unselected ? Value::TxFrequencyHz : Value::FrequencyHz, [done](const Result& r) {
        if (r.code != rigerr::Ok)
            return done(r.code, 0);
        bool ok = false;
        // Text that is not a whole number answers Refused, with the 0 that toLongLong gives.
        const qint64 hz = r.text.toLongLong(&ok);
        done(ok ? rigerr::Ok : rigerr::Refused, hz);
    });
}

// answer turns a mode and filter into a name and passband. An empty name, a mode the client has no
// word for, makes the whole read NotAvailable even when the radio answered.
void TRigCommands::ReadVfoMode(TVfoRef vfo, std::function<void(int code, const VfoState& mode)> done)
{
    auto answer = [done](TRigMode mode, int filter) {
        VfoState m;
        m.mode = rigmodes::Name(mode);
        m.width = rigmodes::Passband(mode.code, filter);
        done(m.mode.isEmpty() ? rigerr::NotAvailable : rigerr::Ok, m);
    };
    if (vfo == TVfoRef::A || vfo == TVfoRef::B) {
        ++fExchanges;
        return rigcmd::whenTyped(fRadio.ReadVfoMode(vfo), this,
                                 [this, done, answer](const TRadioResult<TVfoMode>& r, int code) {
                                     if (code != rigerr::Ok)
                                         return done(Unanswered(code), VfoState{});
                                     answer(TRigMode{r.value.code, r.value.data}, r.value.filter);
                                 });
    }
    // The unselected VFO comes as one TxMode text holding the mode and filter. Text that does not
    // parse is Refused.
    if (vfo == TVfoRef::Unselected)
        return Read(Value::TxMode, [done, answer](const Result& r) {
            if (r.code != rigerr::Ok)
                return done(r.code, VfoState{});
            const auto mode = rigmodes::ParseVfoModeText(r.text);
            if (!mode)
                return done(rigerr::Refused, VfoState{});
            answer(mode->first, mode->second);
        });
    // The selected VFO needs two reads, mode and data mode. left counts down from 2, so finish
    // goes on only at the second reply, whichever comes first. The shared pointer keeps both
    // results alive until then.
    struct Join {
        Result mode, data;
        int left = 2;
    };
    auto join = std::make_shared<Join>();
    auto finish = [this, join, done, answer] {
        if (--join->left > 0)
            return;
        // A failed mode read's code is reported ahead of the data read's.
        const int code = join->mode.code != rigerr::Ok ? join->mode.code : join->data.code;
        if (code != rigerr::Ok)
            return done(code, VfoState{});
        const auto mode = rigmodes::ParseModeText(join->mode.text);
        // Data is off only when its text starts with "00"; "01" turns it on.
        const TRigMode rigMode{mode->first, !join->data.text.startsWith(u"00")};
        // Modes without a settable width report the passband of their filter number. The others
        // cost one more exchange to read the width the filter has now.
        if (!rig::Transceiver().controls.takesWidth(rigMode.code))
            return answer(rigMode, mode->second);
        // The passband as the filter is set now (1A 03), not the filter's first width.
        ++fExchanges;
        rigcmd::whenTyped(fRadio.ReadFilterWidthHz(), this, [this, done, rigMode](const TRadioResult<int>& r, int c) {
            if (c != rigerr::Ok)
                return done(Unanswered(c), VfoState{});
            VfoState m;
            m.mode = rigmodes::Name(rigMode);
            m.width = r.value;
            done(m.mode.isEmpty() ? rigerr::NotAvailable : rigerr::Ok, m);
        });
    };
    // Both reads are issued back to back; neither waits for the other.
    Read(Value::Mode, [join, finish](const Result& r) {
        join->mode = r;
        finish();
    });
    Read(Value::DataMode, [join, finish](const Result& r) {
        join->data = r;
        finish();
    });
}

void TRigCommands::ReadVfo(TVfoRef vfo, std::function<void(int code, const VfoState& state)> done)
{
    // The frequency comes first; a failure there stops before the mode is read. A mode failure
    // still carries hz, but with its own code.
    ReadVfoFrequency(vfo, [this, vfo, done](int code, qint64 hz) {
        if (code != rigerr::Ok)
            return done(code, VfoState{});
        ReadVfoMode(vfo, [hz, done](int c, const VfoState& mode) {
            VfoState state = mode;
            state.hz = hz;
            done(c, state);
        });
    });
}

void TRigCommands::SetVfoFrequency(TVfoRef vfo, const QString& hzText, Reply reply)
{
    if (const int code = rigcmd::FrequencyCode(hzText); code != rigerr::Ok)
        return reply(error(code));
    // FrequencyCode answered Ok only after settableHz parsed this same text, so the dereference
    // has a value.
    RunSet(fRadio.SetVfoFrequencyHz(vfo, *settableHz(hzText)), reply);
}

void TRigCommands::SetVfoMode(TVfoRef vfo, const QStringList& modeAndWidth, Reply reply)
{
    const auto mode = rigmodes::FromName(modeAndWidth.at(0));
    // -1 up to 1,000,000 Hz. The meaning of 0 and -1 is in the comment below.
    const auto width = rigvalues::ParseInt(modeAndWidth.at(1), -1, 1'000'000);
    if (!mode || !width)
        return reply(error(rigerr::BadArgument));
    // Width 0: the mode's normal filter (FIL1); -1: the filter the VFO has, read in the
    // same job; else the nearest, and in the VFO in use its width set to the nearest the
    // mode takes (1A 03). FM's widths are its filters': another is refused, nothing sent.
    const bool fixed = !rig::Transceiver().controls.takesWidth(mode->code);
    // For example, width 0 gives filter 1, -1 gives 0 (keep the VFO's), and 2400 gives the filter
    // NearestFilter picks for that mode.
    int filter = *width == 0 ? 1 : *width < 0 ? 0 : rigmodes::NearestFilter(mode->code, *width);
    // A fixed-width mode takes a positive width only when FixedFilter finds a filter with that
    // width. A result of 0 stops here, before SetVfoMode is built.
    if (*width > 0 && fixed) {
        filter = rigmodes::FixedFilter(mode->code, *width);
        if (filter == 0)
            return reply(error(rigerr::Refused));
    }
    const TRadioFuture<TRadioOutcome> set = fRadio.SetVfoMode(vfo, TVfoMode{mode->code, mode->data, filter});
    // The mode set alone is enough when no width was asked, the mode's widths are fixed, or the
    // VFO is not the selected one.
    if (*width <= 0 || fixed || vfo != TVfoRef::Selected)
        return RunSet(set, reply);
    const int hz = rigmodes::NearestWidthHz(mode->code, *width);
    ++fExchanges;
    // The width goes only after the mode set succeeded. A failed mode set is answered with its own
    // code, and SetFilterWidthHz is never sent.
    rigcmd::whenTyped(set, this, [this, hz, reply](const TRadioOutcome&, int code) {
        if (code != rigerr::Ok)
            return reply(error(Unanswered(code)));
        RunSet(fRadio.SetFilterWidthHz(hz), reply);
    });
}

void TRigCommands::GetVfo(Reply reply)
{
    // Nothing is asked of the transceiver; the answer is the selection fRadio holds.
    reply(one(QStringLiteral("VFO"), vfoName(selectedIsB(fRadio))));
}

void TRigCommands::SetVfo(const QStringList& args, Reply reply)
{
    const auto vfo = rigvalues::ParseVfo(args.first());
    if (!vfo)
        return reply(error(rigerr::BadArgument));
    // Both already mean the selected VFO, so they answer success and send nothing.
    if (*vfo == TRigVfo::Current || *vfo == TRigVfo::Rx)
        return reply(TRigAnswer{});
    if (*vfo == TRigVfo::Memory)
        return RunSet(fRadio.SelectMemoryMode(), reply);
    const auto b = rigvalues::NamesVfoB(*vfo);
    // NamesVfoB gives no answer for words that are neither A nor B, and those are not served.
    if (!b)
        return reply(error(rigerr::NotAvailable));
    // Sent even when it is the one selected last: the front panel may have changed it.
    RunSet(fRadio.SelectVfo(*b ? TVfoRef::B : TVfoRef::A), reply);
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
        a.add(QStringLiteral("TX VFO"), vfoName(on != selectedIsB(fRadio)));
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
    // Only the split state is sent; the transmit VFO word is checked, never sent. With split off,
    // any served VFO is accepted.
    if (on && ((b && *b == selectedIsB(fRadio)) || *tx == TRigVfo::Current || *tx == TRigVfo::Rx))
        return reply(error(rigerr::NotAvailable));
    RunSet(fRadio.SetSplit(on), reply);
}

void TRigCommands::GetSplitFreq(TRigVfo vfo, Reply reply)
{
    ReportFrequency(vfo, true, QStringLiteral("TX Frequency"), std::move(reply));
}

void TRigCommands::SetSplitFreq(TRigVfo vfo, const QStringList& args, Reply reply)
{
    SetFrequencyOf(vfo, true, args, std::move(reply));
}

void TRigCommands::GetSplitMode(TRigVfo vfo, Reply reply)
{
    ReportMode(vfo, true, QStringLiteral("TX Mode"), QStringLiteral("TX Passband"), std::move(reply));
}

void TRigCommands::SetSplitMode(TRigVfo vfo, const QStringList& args, Reply reply)
{
    // Checked here as in SetVfoMode, so a bad mode or width answers BadArgument before any VFO is
    // resolved.
    if (!rigmodes::FromName(args.at(0)) || !rigvalues::ParseInt(args.at(1), -1, 1'000'000))
        return reply(error(rigerr::BadArgument));
    SetModeOf(vfo, true, args, std::move(reply));
}
