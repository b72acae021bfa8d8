// SPDX-License-Identifier: GPL-3.0-or-later
// The receive and transmit controls as levels and functions (server/RigLevels.h), the
// RIT/XIT offset, and the tuner.
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigLevels.h"
#include "server/RigValues.h"

using rigcmd::error;
using rigcmd::one;

namespace {

QString nameOf(std::string_view name)
{
    // The explicit length lets a string_view without a terminating null convert as Latin-1.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

void TRigCommands::GetControlLevel(const TRigLevel& level, Reply reply)
{
    // One exchange per control read; these are not batched through Read.
    ++fExchanges;
    rigcmd::whenTyped(fRadio.ReadControl(level.control), this,
                      [this, &level, reply](const TRadioResult<int>& r, int code) {
                          const int c = Unanswered(code);
                          if (c != rigerr::Ok)
                              return reply(error(c));
                          // A raw value ControlText cannot render is refused rather than sent as
                          // empty text.
                          const QString text = riglevels::ControlText(level, r.value);
                          reply(text.isEmpty() ? error(rigerr::Refused) : one(nameOf(level.name), text));
                      });
}

void TRigCommands::SetControlLevel(const TRigLevel& level, const QString& value, Reply reply)
{
    // Nothing is sent when the text does not convert to the control's raw value.
    const std::optional<int> v = riglevels::ControlValue(level, value);
    if (!v)
        return reply(error(rigerr::BadArgument));
    RunSet(fRadio.SetControl(level.control, *v), reply);
}

void TRigCommands::GetFunc(const QStringList& args, Reply reply)
{
    // With "?" only one word is there, so no further argument is read.
    if (args.first() == u"?")
        return reply(one(QStringLiteral("Functions"), riglevels::FuncNames()));
    const TRigFunc* func = riglevels::FuncNamed(args.first());
    if (!func)
        return reply(error(rigerr::NotAvailable));
    ++fExchanges;
    rigcmd::whenTyped(fRadio.ReadControl(func->control), this,
                      [this, func, reply](const TRadioResult<int>& r, int code) {
                          const int c = Unanswered(code);
                          if (c != rigerr::Ok)
                              return reply(error(c));
                          // The tuner is on while it tunes too.
                          const bool on = func->control == rig::TControl::Tuner ? r.value != 0 : r.value == func->on;
                          reply(one(nameOf(func->name), on ? QStringLiteral("1") : QStringLiteral("0")));
                      });
}

void TRigCommands::SetFunc(const QStringList& args, Reply reply)
{
    if (args.first() == u"?")
        return reply(one(QStringLiteral("Functions"), riglevels::FuncNames()));
    const TRigFunc* func = riglevels::FuncNamed(args.at(0));
    if (!func)
        return reply(error(rigerr::NotAvailable));
    // Only 0 or 1 is accepted.
    const auto on = rigvalues::ParseInt(args.at(1), 0, 1);
    if (!on)
        return reply(error(rigerr::BadArgument));
    // Off is the control's 0: for break-in, off whichever kind it was.
    RunSet(fRadio.SetControl(func->control, *on ? func->on : 0), reply);
}

void TRigCommands::GetRitOffset(bool rit, Reply reply)
{
    ++fExchanges;
    rigcmd::whenTyped(fRadio.ReadRitOffsetHz(), this, [this, rit, reply](const TRadioResult<int>& r, int code) {
        const int c = Unanswered(code);
        // The same offset is reported under RIT or XIT, only the key differs.
        reply(c == rigerr::Ok ? one(rit ? QStringLiteral("RIT") : QStringLiteral("XIT"), QString::number(r.value))
                              : error(c));
    });
}

void TRigCommands::SetRitOffset(const QStringList& args, Reply reply)
{
    // The range comes from the transceiver's description; a value outside it is a bad argument and
    // nothing is sent.
    const rig::OffsetRange range = rig::Transceiver().controls.ritOffset;
    const auto hz = rigvalues::ParseInt(args.first(), range.lowestHz, range.highestHz);
    if (!hz)
        return reply(error(rigerr::BadArgument));
    RunSet(fRadio.SetRitOffsetHz(*hz), reply);
}

void TRigCommands::VfoOp(const QStringList& args, QObject* client, Reply reply)
{
    if (args.first() == u"?")
        return reply(one(QStringLiteral("VFO Ops"), QStringLiteral("FROM_VFO TO_VFO MCL TUNE")));
    // MemoryVfoOp answers FROM_VFO, TO_VFO and MCL itself and returns true; any other operation
    // comes back here.
    if (MemoryVfoOp(args.first(), reply))
        return;
    if (args.first() != u"TUNE")
        return reply(error(rigerr::NotAvailable));
    // Keyed by this client from its asking until the tuning ends; released on every way
    // out as PTT is. Sent once: a broken or late reply is unanswered.
    ++fExchanges;
    // Only the radio is captured, for the port check in the reply.
    const TRadio* radio = &fRadio;
    fGuard.StartTuning(client, [radio, reply](TRadioOutcome o) {
        const int code = rigerr::OfOutcome(o);
        // The same mapping as Unanswered: no answer with the port closed is reported as not
        // connected.
        reply(error(code == rigerr::NoAnswer && !radio->PortOpen() ? rigerr::NotConnected : code));
    });
}
