// SPDX-License-Identifier: GPL-3.0-or-later
// The meters a client reads while transmitting, the keyer's speed and CW.
#include "rig/MeterScale.h"
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigLevels.h"
#include "server/RigValues.h"

#include <algorithm>

using rigcmd::error;
using rigcmd::one;
using rigcmd::setOutcome;

namespace {

// The watts at full power: the levels are for a 100 W transceiver.
constexpr double kFullPowerWatts = 100.0;

}  // namespace

void TRigCommands::ReadNumber(std::function<int(TQVCIVPort&)> job, Waiter done)
{
    ++fExchanges;
    auto read = fRadio.Submit([job = std::move(job)](TQVCIVPort& port) {
        const int n = job(port);
        if (n >= 0)
            return Result{QString::number(n), rigerr::Ok};
        return Result{QString(), port.LastReplyRefused() ? rigerr::Refused : rigerr::NoAnswer};
    });
    rigcmd::whenDone(read, this, [this, done](const Result& r, int code) {
        const int c = code != rigerr::Ok ? code : r.code;
        done(Result{r.text, Unanswered(c)});
    });
}

void TRigCommands::GetMeterLevel(Value meter, const QString& level, Reply reply)
{
    Read(meter, [meter, level, reply](const Result& r) {
        if (r.code != rigerr::Ok)
            return reply(error(r.code));
        const auto reading = rigvalues::ParseInt(r.text, 0, 255);
        if (!reading)
            return reply(error(rigerr::Refused));
        double value = 0;
        switch (meter) {
        case Value::SwrMeter: value = meter::SwrRatio(*reading); break;
        case Value::AlcMeter: value = meter::AlcFraction(*reading); break;
        default: {
            // Past full power the scale goes on; a fraction of it stops at 1.
            const double fraction = std::min(meter::PoPercent(*reading) / 100.0, 1.0);
            value = level == u"RFPOWER_METER_WATTS" ? fraction * kFullPowerWatts : fraction;
            break;
        }
        }
        reply(one(level, riglevels::MeterText(value)));
    });
}

void TRigCommands::GetKeyerSpeed(Reply reply)
{
    ReadNumber([](TQVCIVPort& port) { return port.GetKeyerSpeed(); },
               [reply](const Result& r) {
                   reply(r.code == rigerr::Ok ? one(QStringLiteral("KEYSPD"), r.text) : error(r.code));
               });
}

void TRigCommands::SetKeyerSpeed(const QString& wpm, Reply reply)
{
    const auto speed = rigvalues::ParseInt(wpm, TQVCIVPort::kMinKeyerWpm, TQVCIVPort::kMaxKeyerWpm);
    if (!speed)
        return reply(error(rigerr::BadArgument));
    const int w = *speed;
    RunSetJob(
        {}, [w](TQVCIVPort& port) { return setOutcome(port, port.SetKeyerSpeed(w)); }, reply);
}

void TRigCommands::SendMorse(const QString& text, Reply reply)
{
    // Text the keyer has no sign for goes nowhere.
    if (!TQVCIVPort::IsCWText(text))
        return reply(error(rigerr::BadArgument));
    // Outside CW the transceiver refuses it (FA): -9, as any refusal.
    RunSetJob(
        {Value::Transmit}, [text](TQVCIVPort& port) { return setOutcome(port, port.SendCW(text)); }, reply);
}

void TRigCommands::StopMorse(Reply reply)
{
    RunSetJob(
        {Value::Transmit}, [](TQVCIVPort& port) { return setOutcome(port, port.StopCW()); }, reply);
}
