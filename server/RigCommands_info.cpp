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
    Resolve(vfo, false, [this, reply](int code, bool unselected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfo(unselected, [this, reply](int c, const VfoState& state) {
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
    // at the blanks. RX=1 marks the VFO received on, TX=1 the one transmitted on.
    ReadVfo(false, [this, reply](int code, const VfoState& selected) {
        if (code != rigerr::Ok)
            return reply(error(code));
        ReadVfo(true, [this, reply, selected](int c, const VfoState& unselected) {
            if (c != rigerr::Ok)
                return reply(error(c));
            Read(Value::Split, [this, reply, selected, unselected](const Result& split) {
                if (split.code != rigerr::Ok)
                    return reply(error(split.code));
                Read(Value::Transmit, [this, reply, selected, unselected, split](const Result& ptt) {
                    if (ptt.code != rigerr::Ok)
                        return reply(error(ptt.code));
                    const bool on = split.text == u"01";
                    auto fields = [](bool vfoB, const VfoState& s, bool rx, bool tx) {
                        return QStringLiteral("VFO=%1 Freq=%2 Mode=%3 Width=%4 RX=%5 TX=%6")
                            .arg(vfoName(vfoB))
                            .arg(s.hz)
                            .arg(s.mode)
                            .arg(s.width)
                            .arg(rx ? 1 : 0)
                            .arg(tx ? 1 : 0);
                    };
                    const QString a = fVfoB ? fields(false, unselected, false, on) : fields(false, selected, true, !on);
                    const QString b = fVfoB ? fields(true, selected, true, !on) : fields(true, unselected, false, on);
                    TRigAnswer answer;
                    answer.add(QString(), QStringLiteral("%1 %2 Split=%3 SatMode=0 PTT=%4 CRC=0x00000000")
                                              .arg(a, b, on ? QStringLiteral("1") : QStringLiteral("0"),
                                                   ptt.text == u"00" ? QStringLiteral("0") : QStringLiteral("1")));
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
