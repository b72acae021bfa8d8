// SPDX-License-Identifier: GPL-3.0-or-later
// The scope's assembler against arbitrary frames, and the link's exchanges and listening
// with waveform frames in any place. A sweep handed on must be whole and within its
// bounds; no waveform frame may ever answer a command, not even a read of 27 00.
#include "fuzz/FuzzLine.h"
#include "link/CIVPort.h"
#include "link/ScopeAssembler.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

void checkSweep(const rig::TScopeSweep& s)
{
    check(s.lowHz < s.highHz);
    check(s.highHz <= 9'999'999'999LL + 9'999'999'999LL);
    check(s.lowHz >= -999'999'999LL - 9'999'999'999LL);
    check(static_cast<quint8>(s.mode) <= 0x03);
    check(s.amplitudesClamped >= 0 && s.amplitudesClamped <= static_cast<int>(rig::kScopePoints));
    for (quint8 a : s.amplitudes)
        check(a <= rig::kScopeAmplitudeMax);
}

// The input cut into frames at each FD, each given the preamble and the addresses of a
// waveform frame of 94 when its first byte is even.
void assembleFrames(const uint8_t* data, size_t size)
{
    ScopeAssembler assembler;
    quint64 handed = 0;
    assembler.setSweepHandler([&handed](const rig::TScopeSweep& s) {
        checkSweep(s);
        ++handed;
    });
    QByteArray frame;
    for (size_t i = 0; i < size; ++i) {
        frame.append(char(data[i]));
        if (data[i] != 0xFD)
            continue;
        if (!frame.isEmpty() && (quint8(frame[0]) & 1) == 0)
            frame = QByteArray::fromHex("FEFE00942700") + frame.mid(1);
        const quint64 before = assembler.sweepsAssembled() + assembler.sweepsDropped();
        const bool taken = assembler.feed(frame);
        check(taken == assembler.isScopeFrame(frame));
        // A frame ends at most one sweep, and drops at most two (the one it broke, and
        // itself as a bad first division).
        check(assembler.sweepsAssembled() + assembler.sweepsDropped() <= before + 2);
        frame.clear();
    }
    check(handed == assembler.sweepsAssembled());
    quint64 reasons = 0;
    for (int why = 0; why < static_cast<int>(ScopeAssembler::Drop::Count); ++why)
        reasons += assembler.dropped(static_cast<ScopeAssembler::Drop>(why));
    check(reasons == assembler.sweepsDropped());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_scope";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    assembleFrames(data + 1, size - 1);

    // The first byte chooses for each turn a listen, a frequency read or a read of 27 00.
    const quint8 plan = data[0];
    TQVCIVPort port(nullptr, std::make_unique<FuzzLine>(data + 1, size - 1),
                    std::make_shared<ListPortRegistry>(QStringList{}));
    port.setScopeObserver(checkSweep);
    if (!port.OpenComFile(QStringLiteral("fuzz")))
        return 0;
    for (int turn = 0; turn < 4; ++turn) {
        try {
            switch ((plan >> (2 * turn)) & 0x03) {
            case 0: check(port.ListenUnasked() >= 0); break;
            case 1:
                if (port.SendReceive(QStringLiteral("FEFE94E003FD"), 11))
                    check(port.RxByte(3) == 0xE0 && port.RxByte(4) == 0x94 && port.RxByte(5) == 0x03);
                break;
            default:
                // Whatever the length asked for, a frame of 27 00 is waveform data.
                for (int length : {10, 22, 35, 60})
                    check(!port.SendReceive(QStringLiteral("FEFE94E02700FD"), length));
                break;
            }
        } catch (const Exception&) {
            std::abort();  // none raises on an open port
        }
    }
    check(port.ScopeSweepsAssembled() + port.ScopeSweepsDropped() <= size);
    return 0;
}
