// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/RawKeying.h"

#include <QByteArray>

namespace {

constexpr quint8 kPreamble = 0xFE;
constexpr quint8 kEnd = 0xFD;

// The body of a frame: to, from, command and what follows, without FE and FD.
void judge(const QByteArray& body, TRawKeying* k)
{
    if (body.size() < 4)
        return;  // a command alone keys nothing
    const auto at = [&body](qsizetype i) { return quint8(body[i]); };
    const quint8 command = at(2);
    if (command == 0x1C && body.size() >= 5) {
        k->ptt = k->ptt || (at(3) == 0x00 && at(4) == 0x01);
        k->tuning = k->tuning || (at(3) == 0x01 && at(4) == 0x02);
    } else if (command == 0x17) {
        k->cw = k->cw || !(body.size() == 4 && at(3) == 0xFF);
    }
}

}  // namespace

TRawKeying RawKeyingOf(const QString& frameHex)
{
    TRawKeying k;
    if (frameHex.size() % 2 != 0)
        return k;
    for (const QChar c : frameHex) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return k;
    }
    const QByteArray bytes = QByteArray::fromHex(frameHex.toLatin1());
    // As a transceiver reads the bus: a frame starts at FE, and an FE inside one breaks it
    // off and starts the next.
    QByteArray body;
    bool inFrame = false;
    for (const char ch : bytes) {
        const auto b = quint8(ch);
        if (b == kPreamble) {
            inFrame = true;
            body.clear();
        } else if (!inFrame) {
            continue;
        } else if (b == kEnd) {
            judge(body, &k);
            inFrame = false;
        } else {
            body.append(ch);
        }
    }
    return k;
}
