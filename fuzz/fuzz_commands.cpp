// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the link fed arbitrary reply bytes. Beyond "no crash", these rules
// must hold whatever the line sends: a band register is only ever written with the
// frequency and mode asked for, the further bytes the register reported and a data mode
// the transceiver reported; a recalled band sets only a decimal frequency and a data mode
// the transceiver has; every value a read returns came from a whole frame of 94 that
// answers it; nothing but CW text goes to the keyer; a control is set only to a value its
// row allows; and a tuning goes out once at most.
#include "link/CIVPort.h"
#include "rig/Capabilities.h"
#include "platform/rtl/Exception.h"
#include "fuzz/FuzzLine.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

bool isBcd(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

// Whether the bytes hold a whole frame from 94 to E0 that is exactly this body.
bool holdsReply(const QByteArray& read, const QByteArray& body)
{
    return read.contains(QByteArray::fromHex("FEFEE094") + body + QByteArray::fromHex("FD"));
}

// Whether the bytes hold a data mode reply (1A 06) with this data mode.
bool holdsDataModeReply(const QByteArray& read, quint8 dataMode)
{
    const QByteArray head = QByteArray::fromHex("FEFEE0941A06") + char(dataMode);
    for (qsizetype at = read.indexOf(head); at >= 0 && at + 9 <= read.size(); at = read.indexOf(head, at + 1))
        if (quint8(read[at + 8]) == 0xFD)
            return true;
    return false;
}

// Whether the bytes hold a whole reply of register 05 01 whose further bytes are these
// but for the high half of the first, the data mode; `kept` says whether that half is the
// register's own.
bool holdsRegisterReply(const QByteArray& read, const QByteArray& further, bool* kept)
{
    const QByteArray head = QByteArray::fromHex("FEFEE0941A010501");
    for (qsizetype at = read.indexOf(head); at >= 0 && at + 23 <= read.size(); at = read.indexOf(head, at + 1)) {
        const QByteArray theirs = read.mid(at + 15, 7);
        if (quint8(read[at + 22]) == 0xFD && theirs.mid(1) == further.mid(1) &&
            (quint8(theirs[0]) & 0x0F) == (quint8(further[0]) & 0x0F)) {
            *kept = (quint8(theirs[0]) >> 4) == (quint8(further[0]) >> 4);
            return true;
        }
    }
    return false;
}

bool isCWByte(quint8 b)
{
    return (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || QByteArray(" /?.,-=+'():\"@").contains(char(b));
}

void checkWrites(const QList<QByteArray>& writes, const QList<QByteArray>& readBefore)
{
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const QByteArray& w = writes[i];
        // A wake-up run too long for the buffers goes out on its own.
        if (w.count(char(0xFE)) == w.size())
            continue;
        require(w.size() <= TQVCIVPort::kBufferSize, "frame longer than the buffer");
        const auto* b = reinterpret_cast<const quint8*>(w.constData());
        // Register write: FE FE 94 E0 1A 01 band reg f1..f5 mode filter b1..b7 FD.
        if (w.size() == 23 && b[4] == 0x1A && b[5] == 0x01) {
            const QByteArray expected = QByteArray::fromHex("00400714000101");
            require(w.mid(8, 7) == expected, "register written with another frequency or mode");
            // The seven further bytes come from a whole reply of the same register, read
            // after the register's read went out. Retries resend the same frame; the reply
            // that fed it came before the first.
            qsizetype first = i;
            while (first > 0 && writes[first - 1] == w)
                --first;
            bool kept = false;
            require(holdsRegisterReply(readBefore[first], w.mid(15, 7), &kept),
                    "register written without a whole reply of that register carrying its further bytes");
            // A data mode the transceiver reported before the register was read.
            const quint8 dataMode = b[15] >> 4;
            bool reported = false;
            for (qsizetype k = 0; k < first && !reported; ++k)
                reported = holdsDataModeReply(readBefore[k + 1], dataMode);
            require(kept || (dataMode <= 3 && reported), "register written with a data mode nobody reported");
        }
        // Data mode set: off, or a data mode with a filter.
        if (w.size() == 9 && b[4] == 0x1A && b[5] == 0x06)
            require((b[6] == 0 && b[7] == 0) || (b[6] >= 1 && b[6] <= 3 && b[7] >= 1 && b[7] <= 3),
                    "data mode set to something the transceiver does not have");
        // Frequency of a VFO: every byte packed decimal.
        if (w.size() == 12 && b[4] == 0x25)
            for (int k = 6; k < 11; ++k)
                require(isBcd(b[k]), "VFO frequency set with a non-decimal field");
        // CW: stop, or up to thirty characters the keyer knows.
        if (b[4] == 0x17) {
            const qsizetype n = w.size() - 6;
            require(n >= 1 && n <= TQVCIVPort::kCWFrameChars, "CW frame empty or too long");
            if (!(n == 1 && b[5] == 0xFF))
                for (qsizetype k = 0; k < n; ++k)
                    require(isCWByte(b[5 + k]), "CW frame with a character the keyer does not know");
        }
        // A control set: a value its row allows, in the digits its kind takes.
        // (1C 01 02 is the tuning, StartTuning's alone.)
        const bool tuning = w.size() == 8 && b[4] == 0x1C && b[5] == 0x01 && b[6] == 0x02;
        if (w.size() >= 7 && b[4] != 0x1A && !tuning)
            for (const rig::ControlRow& row : rig::Transceiver().controls.rows) {
                const int at = row.sub == rig::kNoSub ? 5 : 6;
                const int digits = row.kind == rig::ControlKind::Level ? 2 : 1;
                if (b[4] != row.command || (row.sub != rig::kNoSub && b[5] != row.sub) || w.size() != at + digits + 1)
                    continue;
                int value = 0;
                for (int k = at; k < at + digits; ++k) {
                    require(isBcd(b[k]), "control set with a non-decimal value");
                    value = value * 100 + (b[k] >> 4) * 10 + (b[k] & 0x0F);
                }
                require(row.allows(value), "control set to a value its row does not allow");
            }
        // Frequency set: every byte packed decimal.
        if (w.size() == 11 && b[4] == 0x05)
            for (int k = 5; k < 10; ++k)
                require(isBcd(b[k]), "frequency set with a non-decimal field");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto line = std::make_unique<FuzzLine>(data + 1, size - 1);
    FuzzLine* raw = line.get();
    TQVCIVPort port(nullptr, std::move(line), std::make_shared<ListPortRegistry>(QStringList{}));
    port.OpenComFile(QStringLiteral("/dev/fuzz"));
    // What the last read's value must have come from; empty when it failed.
    QByteArray answeredBy;
    const auto hzBody = [](qint64 hz) {
        QByteArray f;
        for (int k = 0; k < 5; ++k, hz /= 100)
            f.append(char((hz % 100 / 10) << 4 | hz % 10));
        return f;
    };
    const auto levelBody = [](int level) {
        return QByteArray::fromHex(QByteArray::number(level).rightJustified(4, '0'));
    };
    try {
        switch (data[0] % 31) {
        case 0: port.GetFrequency(); break;
        case 1: port.SetFrequency(QStringLiteral("14.074.00")); break;
        case 2: port.GetCurrentMode(); break;
        case 3: port.SetCurrentMode(QStringLiteral("0101")); break;
        case 4: port.GetPowerSetting(); break;
        case 5: port.SetPower(QStringLiteral("0128")); break;
        case 6: port.ReadSMeter(); break;
        case 7: port.RigON(); break;
        case 8: port.RigOFF(); break;
        case 9: port.ChangeBand(QStringLiteral("05"), QStringLiteral("01")); break;
        case 10:
            port.UpdateBandStack(QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("1407400"),
                                 QStringLiteral("0101"));
            break;
        case 11: port.SendReceive(QStringLiteral("FEFE94E003FD"), data[0] % 121); break;
        case 12: {
            // A tick of the window: frequency, then the text forms it shows.
            const QString f = port.GetFrequency();
            TQVCIVPort::FormatFreqStr(f);
            for (int p = 1; p <= TQVCIVPort::kBufferSize - 3; p += 7)
                port.RxBufferToFreqStr(p);
            break;
        }
        case 13: {
            const qint64 hz = port.GetFrequencyHz();
            require(hz >= -1 && hz <= TQVCIVPort::kMaxFrequencyHz, "frequency in hertz out of range");
            if (hz >= 0)
                answeredBy = QByteArray::fromHex("03") + hzBody(hz);
            break;
        }
        case 14: port.SetFrequencyHz(29450158); break;
        case 15: {
            const quint8 subs[] = {0x02, 0x11, 0x12, 0x13};
            const quint8 sub = subs[(data[0] / 26) % 4];
            const int level = port.ReadMeter(sub);
            require(level >= -1 && level <= 255, "meter level out of range");
            if (level >= 0)
                answeredBy = QByteArray::fromHex("15") + char(sub) + levelBody(level);
            break;
        }
        case 16: {
            const int split = port.GetSplit();
            require(split >= -1 && split <= 1, "split state out of range");
            if (split >= 0)
                answeredBy = QByteArray::fromHex("0F") + char(split);
            break;
        }
        case 17: port.SetSplit((data[0] & 0x80) != 0); break;
        case 18:
            port.SelectVFOA();
            port.SelectVFOB();
            port.SwapVFO();
            break;
        case 19: {
            const bool unselected = (data[0] & 0x80) != 0;
            const qint64 hz = port.GetVFOFrequencyHz(unselected);
            require(hz >= -1 && hz <= TQVCIVPort::kMaxFrequencyHz, "VFO frequency out of range");
            if (hz >= 0)
                answeredBy = QByteArray::fromHex("25") + char(unselected) + hzBody(hz);
            break;
        }
        case 20: port.SetVFOFrequencyHz((data[0] & 0x80) != 0, 7074001); break;
        case 21: {
            const bool unselected = (data[0] & 0x80) != 0;
            const QString mode = port.GetVFOMode(unselected);
            require(mode.isEmpty() || mode.size() == 6, "VFO mode of another length");
            if (!mode.isEmpty())
                answeredBy = QByteArray::fromHex("26") + char(unselected) + QByteArray::fromHex(mode.toLatin1());
            break;
        }
        case 22: port.SetVFOMode((data[0] & 0x80) != 0, QStringLiteral("010102")); break;
        case 23:
            port.SendCW(QStringLiteral("cq cq de dl1abc dl1abc dl1abc pse k"));
            port.StopCW();
            break;
        case 24: {
            const int wpm = port.GetKeyerSpeed();
            require(wpm == -1 || (wpm >= TQVCIVPort::kMinKeyerWpm && wpm <= TQVCIVPort::kMaxKeyerWpm),
                    "keyer speed out of range");
            if (wpm >= 0) {
                // Some level of the reply's stands for that speed.
                bool found = false;
                const QByteArray read = raw->readSinceLastWrite();
                for (int level = 0; level <= 255 && !found; ++level)
                    found = qRound(6 + level * 42 / 255.0) == wpm &&
                            holdsReply(read, QByteArray::fromHex("140C") + levelBody(level));
                require(found, "keyer speed from no reply");
            }
            break;
        }
        case 25: {
            // Switched on at any rate.
            const int rates[] = {4800, 9600, 19200, 38400, 57600, 115200};
            port.setBaudRate(rates[(data[0] / 26) % 6]);
            port.RigON();
            break;
        }
        case 26: {
            const auto& rows = rig::Transceiver().controls.rows;
            const rig::ControlRow& row = rows[std::size_t(data[0] / 31) % rows.size()];
            const int value = port.ReadControl(row.id);
            require(value == -1 || row.reports(value), "control value its row does not know");
            if (value >= 0) {
                answeredBy = QByteArray(1, char(row.command));
                if (row.sub != rig::kNoSub)
                    answeredBy.append(char(row.sub));
                answeredBy += row.kind == rig::ControlKind::Level
                                  ? levelBody(value)
                                  : QByteArray::fromHex(QByteArray::number(value).rightJustified(2, '0'));
            }
            break;
        }
        case 27: {
            const int hz = port.GetFilterWidthHz();
            require(hz == -1 || (hz >= 50 && hz <= 10000), "filter width out of range");
            break;
        }
        case 28: {
            const auto hz = port.GetRitOffsetHz();
            require(!hz || (*hz >= -9999 && *hz <= 9999), "offset out of range");
            break;
        }
        case 29: port.SetFilter(2); break;
        case 30: {
            port.StartTuning();
            require(raw->writes().count(QByteArray::fromHex("FEFE94E01C0102FD")) <= 1, "a tuning sent twice");
            break;
        }
        }
    } catch (const Exception&) {
        // Conversion errors of undecodable replies are reported, not crashes.
    }
    require(port.GetRxBufferCount() >= 0 && port.GetRxBufferCount() <= TQVCIVPort::kBufferSize, "reply count");
    if (!answeredBy.isEmpty())
        require(holdsReply(raw->readSinceLastWrite(), answeredBy), "a value read from no whole reply of 94");
    checkWrites(raw->writes(), raw->readBeforeWrite());
    return 0;
}
