// SPDX-License-Identifier: GPL-3.0-or-later
// What clients ask to learn about the transceiver: one VFO, both VFOs at once, and the
// capability list.
#include "server/DumpState.h"
#include "server/RigCommands.h"
#include "server/RigCommandsDetail.h"

using rigcmd::error;
using rigcmd::vfoName;

void TRigCommands::GetVfoInfo(TRigVfo vfo, Reply reply)
{
    Resolve(vfo, false, [this, reply](int code, TVfoRef ref) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfo(ref, [this, reply](int c, const VfoState& state) {
            if (c != rigerr::Ok)
                return reply(error(c));
            Read(Value::Split, [state, reply](const Result& split) {
                if (split.code != rigerr::Ok)
                    return reply(error(split.code));
                TRigAnswer a;
                a.add(QStringLiteral("Freq"), QString::number(state.hz));
                a.add(QStringLiteral("Mode"), state.mode);
                a.add(QStringLiteral("Width"), QString::number(state.width));
                a.add(QStringLiteral("Split"), split.text == u"01" ? QStringLiteral("1") : QStringLiteral("0"));
                a.add(QStringLiteral("SatMode"), QStringLiteral("0"));
                reply(a);
            });
        });
    });
}

void TRigCommands::GetRigInfo(Reply reply)
{
    // VFO A's fields, then VFO B's, then the transceiver's: one line, as clients split it
    // at the blanks. RX=1 marks the VFO received on, TX=1 the one transmitted on. Each VFO
    // is read by its name, so a selection made meanwhile cannot swap their fields.
    ReadVfo(TVfoRef::A, [this, reply](int code, const VfoState& vfoA) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfo(TVfoRef::B, [this, reply, vfoA](int c, const VfoState& vfoB) {
            if (c != rigerr::Ok)
                return reply(error(c));
            Read(Value::Split, [this, reply, vfoA, vfoB](const Result& split) {
                if (split.code != rigerr::Ok)
                    return reply(error(split.code));
                Read(Value::Transmit, [this, reply, vfoA, vfoB, split](const Result& ptt) {
                    if (ptt.code != rigerr::Ok)
                        return reply(error(ptt.code));
                    const bool on = split.text == u"01";
                    const bool b = rigcmd::selectedIsB(fRadio);
                    auto fields = [](bool isB, const VfoState& s, bool rx, bool tx) {
                        return QStringLiteral("VFO=%1 Freq=%2 Mode=%3 Width=%4 RX=%5 TX=%6")
                            .arg(vfoName(isB))
                            .arg(s.hz)
                            .arg(s.mode)
                            .arg(s.width)
                            .arg(rx ? 1 : 0)
                            .arg(tx ? 1 : 0);
                    };
                    // With split on the unselected VFO transmits, else the selected one.
                    const QString a = fields(false, vfoA, !b, b == on);
                    const QString bText = fields(true, vfoB, b, b != on);
                    const bool keyed = ptt.text != u"00" || fGuard.SendingCW();
                    TRigAnswer answer;
                    answer.add(QString(), QStringLiteral("%1 %2 Split=%3 SatMode=0 PTT=%4 CRC=0x00000000")
                                              .arg(a, bText, on ? QStringLiteral("1") : QStringLiteral("0"),
                                                   keyed ? QStringLiteral("1") : QStringLiteral("0")));
                    reply(answer);
                });
            });
        });
    });
}

void TRigCommands::DumpCaps(Reply reply)
{
    TRigAnswer a;
    for (const QString& line : DumpCapsLines())
        a.add(QString(), line);
    reply(a);
}
