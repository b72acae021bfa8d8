// SPDX-License-Identifier: GPL-3.0-or-later
// The frame reader against arbitrary bytes before, between and after a reply. Whatever
// SendReceive accepts must be a whole frame from the transceiver (94) to us (E0) that
// answers the command sent, exactly as it came off the line.
#include "fuzz/FuzzLine.h"
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

struct Request {
    const char* frame;
    int replyLength;
};
constexpr Request kRequests[] = {
    {"FEFE94E003FD", 11},
    {"FEFE94E004FD", 8},
    {"FEFE94E0140AFD", 9},
    {"FEFE94E01502FD", 9},
    {"FEFE94E01A010501FD", 23},
    {"FEFE94E01800FD", 6},
    // The whole transceiver's reads: meters, split, both VFOs, keyer, data mode.
    {"FEFE94E01512FD", 9},
    {"FEFE94E00FFD", 7},
    {"FEFE94E02501FD", 12},
    {"FEFE94E02600FD", 10},
    {"FEFE94E0140CFD", 9},
    {"FEFE94E01A06FD", 9},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_replies";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const Request& request = kRequests[data[0] % std::size(kRequests)];
    auto owned = std::make_unique<RecordingFuzzLine>(data + 1, size - 1);
    RecordingFuzzLine* line = owned.get();
    TQVCIVPort port(nullptr, std::move(owned), std::make_shared<ListPortRegistry>(QStringList{}));
    port.setBroadcastObserver([](quint8 command, const QString&) { check(command == 0x00 || command == 0x01); });
    if (!port.OpenComFile(QStringLiteral("fuzz")))
        return 0;
    const QString frame = QString::fromLatin1(request.frame);
    bool ok = false;
    try {
        ok = port.SendReceive(frame, request.replyLength);
    } catch (const Exception&) {
        std::abort();  // a well-formed command never raises
    }
    if (!ok)
        return 0;
    const QByteArray reply = QByteArray::fromHex(port.RxBufferToString().toLatin1());
    const QByteArray sent = QByteArray::fromHex(frame.toLatin1());
    check(reply.size() == port.GetRxBufferCount());
    check(reply.size() >= 6 && quint8(reply[0]) == 0xFE && quint8(reply[1]) == 0xFE);
    check(quint8(reply[2]) == 0xE0 && quint8(reply[3]) == 0x94 && quint8(reply.back()) == 0xFD);
    check(!reply.mid(2, reply.size() - 3).contains(char(0xFE)) && !reply.mid(2, reply.size() - 3).contains(char(0xFD)));
    const QByteArray command = sent.mid(4, sent.size() - 5);
    if (request.replyLength == 6)
        check(reply.size() == 6 && (quint8(reply[4]) == 0xFB || quint8(reply[4]) == 0xFA));
    else
        check(reply.size() == request.replyLength && reply.mid(4).startsWith(command));
    // It came off the line as it stands, and the read stopped at its FD.
    check(line->delivered.endsWith(reply));
    return 0;
}
