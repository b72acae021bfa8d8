// SPDX-License-Identifier: GPL-3.0-or-later
// Listening between exchanges, and the exchanges around it, against arbitrary bytes with
// broadcasts in any place. Whatever reaches the observers must be a whole broadcast of
// the transceiver (FE FE 00 94 ... FD) as it came off the line, and an exchange still
// accepts only a frame of 94 that answers it.
#include "fuzz/FuzzLine.h"
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_listen";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The first byte chooses, bit by bit, a listen (0) or a frequency read (1) for each turn.
    const quint8 plan = data[0];
    auto owned = std::make_unique<RecordingFuzzLine>(data + 1, size - 1);
    RecordingFuzzLine* line = owned.get();
    TQVCIVPort port(nullptr, std::move(owned), std::make_shared<ListPortRegistry>(QStringList{}));
    QList<QByteArray> heard;
    port.setUnaskedObserver([&heard](const QByteArray& frame) { heard.append(frame); });
    port.setBroadcastObserver([](quint8 command, const QString& text) {
        check(command == 0x00 || command == 0x01);
        check(command != 0x00 || text.size() <= TQVCIVPort::kFreqDigits);
    });
    if (!port.OpenComFile(QStringLiteral("fuzz")))
        return 0;
    for (int turn = 0; turn < 8; ++turn) {
        try {
            if (plan & (1u << turn)) {
                if (port.SendReceive(QStringLiteral("FEFE94E003FD"), 11)) {
                    check(port.GetRxBufferCount() == 11 && port.RxByte(3) == 0xE0 && port.RxByte(4) == 0x94 &&
                          port.RxByte(5) == 0x03 && port.RxByte(11) == 0xFD);
                }
            } else {
                const int frames = port.ListenUnasked();
                check(frames >= 0);
            }
        } catch (const Exception&) {
            std::abort();  // neither raises on an open port
        }
    }
    for (const QByteArray& frame : heard) {
        check(frame.size() >= 6 && quint8(frame[0]) == 0xFE && quint8(frame[1]) == 0xFE);
        check(quint8(frame[2]) == 0x00 && quint8(frame[3]) == 0x94 && quint8(frame.back()) == 0xFD);
        const QByteArray body = frame.mid(2, frame.size() - 3);
        check(!body.contains(char(0xFE)) && !body.contains(char(0xFD)));
        check(line->delivered.contains(frame));
        if (quint8(frame[4]) == 0x00 && frame.size() == 11) {
            const qint64 hz = TQVCIVPort::FreqFieldToHz(reinterpret_cast<const quint8*>(frame.constData()) + 5);
            check(hz >= -1 && hz <= 9999999999LL);
        }
    }
    return 0;
}
