// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the link fed arbitrary reply bytes. Beyond "no crash", two rules
// must hold whatever the line sends: a band register is only ever written with the
// frequency and mode asked for, and a recalled band sets only a decimal frequency.
#include "link/CIVPort.h"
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

// Whether the bytes hold a whole reply of register 05 01 whose further bytes are these.
bool holdsRegisterReply(const QByteArray& read, const QByteArray& further)
{
    const QByteArray head = QByteArray::fromHex("FEFEE0941A010501");
    for (qsizetype at = read.indexOf(head); at >= 0 && at + 23 <= read.size(); at = read.indexOf(head, at + 1))
        if (quint8(read[at + 22]) == 0xFD && read.mid(at + 15, 7) == further)
            return true;
    return false;
}

void checkWrites(const QList<QByteArray>& writes, const QList<QByteArray>& readBefore)
{
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const QByteArray& w = writes[i];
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
            require(holdsRegisterReply(readBefore[first], w.mid(15, 7)),
                    "register written without a whole reply of that register carrying its further bytes");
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
    try {
        switch (data[0] % 13) {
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
        }
    } catch (const Exception&) {
        // Conversion errors of undecodable replies are reported, not crashes.
    }
    require(port.GetRxBufferCount() >= 0 && port.GetRxBufferCount() <= TQVCIVPort::kBufferSize, "reply count");
    checkWrites(raw->writes(), raw->readBeforeWrite());
    return 0;
}
