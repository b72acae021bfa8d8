// SPDX-License-Identifier: GPL-3.0-or-later
// The meters a client reads while transmitting, the keyer's speed and CW.
#include "rig/Capabilities.h"
#include "rig/MeterScale.h"
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"
#include "server/RigLevels.h"
#include "server/RigValues.h"

#include <algorithm>

using rigcmd::error;
using rigcmd::one;

namespace {

// The guard's answer to a client. The guard is the radio's and may answer after this
// server has gone, so the answer holds the radio, never the server.
TTransmitGuard::Done guardAnswer(const TRadio& radio, TRigCommands::Reply reply)
{
    return [radio = &radio, reply = std::move(reply)](TRadioOutcome o) {
        const int code = rigerr::OfOutcome(o);
        // The exchange found the device gone, and the port is closed now.
        reply(error(code == rigerr::NoAnswer && !radio->PortOpen() ? rigerr::NotConnected : code));
    };
}

}  // namespace

void TRigCommands::GetMeterLevel(Value meter, const QString& level, Reply reply)
{
    // Read after a key change (T, CW, a release): the radio tells the meters stale from its
    // asking to its end, so no reading from before it is served.
    Read(meter, [meter, level, reply](const Result& r) {
        if (r.code != rigerr::Ok)
            return reply(error(r.code));
        const auto reading = rigvalues::ParseInt(r.text, 0, 255);
        if (!reading)
            return reply(error(rigerr::Refused));
        double value = 0;
        if (meter == Value::SwrMeter) {
            value = riglevels::MeterValue(rig::Meter::Swr, *reading);
        } else if (meter == Value::AlcMeter) {
            value = riglevels::MeterValue(rig::Meter::Alc, *reading);
        } else {
            // The power meter. Past full power the scale goes on; a fraction of it stops at 1.
            const double fraction = std::min(riglevels::MeterValue(rig::Meter::Po, *reading) / 100.0, 1.0);
            value = level == u"RFPOWER_METER_WATTS" ? fraction * rig::Transceiver().fullWatts : fraction;
        }
        reply(one(level, riglevels::MeterText(value)));
    });
}

void TRigCommands::GetKeyerSpeed(Reply reply)
{
    ++fExchanges;
    rigcmd::whenTyped(fRadio.ReadKeyerSpeed(), this, [this, reply](const TRadioResult<int>& r, int code) {
        const int c = Unanswered(code);
        reply(c == rigerr::Ok ? one(QStringLiteral("KEYSPD"), QString::number(r.value)) : error(c));
    });
}

void TRigCommands::SetKeyerSpeed(const QString& wpm, Reply reply)
{
    const auto speed = rigvalues::ParseInt(wpm, rig::Transceiver().lowestWpm, rig::Transceiver().highestWpm);
    if (!speed)
        return reply(error(rigerr::BadArgument));
    RunSet(fRadio.SetKeyerSpeed(*speed), reply);
}

void TRigCommands::SendMorse(const QString& text, QObject* client, Reply reply)
{
    // Text the keyer has no sign for goes nowhere.
    if (!IsRadioCWText(text))
        return reply(error(rigerr::BadArgument));
    // Under the guard: keyed until the keyer is done, released on every way out. Each frame
    // goes once; a broken or late reply is unanswered (-5), outside CW a refusal (-9).
    ++fExchanges;
    fGuard.SendCW(client, text, guardAnswer(fRadio, reply));
}

void TRigCommands::StopMorse(Reply reply)
{
    ++fExchanges;
    fGuard.StopCW(guardAnswer(fRadio, reply));
}
