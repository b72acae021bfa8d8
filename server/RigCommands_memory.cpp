// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channels: E and e (the channel selected), V MEM (memory mode), G (the VFO
// into the channel, the channel into the VFO, a clear) and h (a channel's fields).
#include "rig/MemoryChannel.h"
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigModes.h"
#include "server/RigValues.h"

using rigcmd::error;
using rigcmd::one;

namespace {

// 1..101 as numbers, and P1 and P2 by name too.
std::optional<int> channelOf(const QString& word)
{
    if (const auto byName = rig::ChannelFromText(word))
        return byName;
    const auto n = rigvalues::ParseInt(word, 1, rig::Transceiver().channels.count);
    return n ? std::optional<int>(*n) : std::nullopt;
}

QString toneOf(const rig::ChannelSide& s)
{
    // Tenths of a hertz, as the protocol gives tones; 0 when the tone is off.
    return QString::number(s.tone == rig::ToneType::Tone ? s.repeaterToneDeciHz : 0);
}

QString squelchOf(const rig::ChannelSide& s)
{
    return QString::number(s.tone == rig::ToneType::Tsql ? s.squelchToneDeciHz : 0);
}

}  // namespace

void TRigCommands::SetMem(const QStringList& args, Reply reply)
{
    const auto channel = channelOf(args.first());
    if (!channel)
        return reply(error(rigerr::BadArgument));
    ++fExchanges;
    rigcmd::whenTyped(fRadio.SelectChannel(*channel), this,
                      [this, channel = *channel, reply](const TRadioOutcome&, int code) {
                          if (code == rigerr::Ok)
                              fMemChannel = channel;
                          reply(error(Unanswered(code)));
                      });
}

void TRigCommands::GetMem(Reply reply)
{
    // The transceiver is not asked: only a selection made here is known.
    if (fMemChannel == 0)
        return reply(error(rigerr::NotAvailable));
    reply(one(QStringLiteral("Memory"), QString::number(fMemChannel)));
}

bool TRigCommands::MemoryVfoOp(const QString& op, Reply reply)
{
    if (op == u"FROM_VFO")
        RunSet(fRadio.VfoToMemory(), reply);
    else if (op == u"TO_VFO")
        RunSet(fRadio.MemoryToVfo(), reply);
    else if (op == u"MCL")
        RunSet(fRadio.ClearSelectedChannel(), reply);
    else
        return false;
    return true;
}

void TRigCommands::GetChannel(const QStringList& args, Reply reply)
{
    const auto channel = channelOf(args.first());
    if (!channel)
        return reply(error(rigerr::BadArgument));
    ++fExchanges;
    rigcmd::whenTyped(
        fRadio.ReadChannel(*channel), this, [this, reply](const TRadioResult<rig::TMemoryChannel>& r, int code) {
            if (code != rigerr::Ok)
                return reply(error(Unanswered(code)));
            const rig::TMemoryChannel& c = r.value;
            TRigAnswer a;
            a.add(QStringLiteral("Channel"), QString::number(c.number));
            a.add(QStringLiteral("Empty"), c.blank ? QStringLiteral("1") : QStringLiteral("0"));
            if (c.blank)
                return reply(a);
            a.add(QStringLiteral("Name"), c.name.trimmed());
            a.add(QStringLiteral("Freq"), QString::number(c.rx.frequencyHz));
            a.add(QStringLiteral("Mode"), rigmodes::Name(TRigMode{c.rx.mode, c.rx.data}));
            a.add(QStringLiteral("Width"), QString::number(rigmodes::Passband(c.rx.mode, c.rx.filter)));
            a.add(QStringLiteral("Split"), c.split ? QStringLiteral("1") : QStringLiteral("0"));
            a.add(QStringLiteral("TX Freq"), QString::number(c.tx.frequencyHz));
            a.add(QStringLiteral("TX Mode"), rigmodes::Name(TRigMode{c.tx.mode, c.tx.data}));
            a.add(QStringLiteral("TX Width"), QString::number(rigmodes::Passband(c.tx.mode, c.tx.filter)));
            a.add(QStringLiteral("CTCSS"), toneOf(c.tx));
            a.add(QStringLiteral("CTCSS SQL"), squelchOf(c.rx));
            reply(a);
        });
}
