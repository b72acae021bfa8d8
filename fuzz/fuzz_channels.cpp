// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels against arbitrary bytes: a read reply from the line, a bare record, and
// a CSV file. Whatever is taken must pass the table's check and go back to the same bytes.
#include "fuzz/FuzzLine.h"
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"
#include "rig/ChannelCsv.h"
#include "rig/MemoryChannel.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

void checkTaken(const rig::TMemoryChannel& c, std::span<const quint8> data)
{
    // Anything taken must be a channel the check finds nothing wrong with.
    check(!rig::CheckChannel(c));
    // A blank channel may only come from the single blank byte; any other must encode back to
    // exactly the bytes it came from.
    if (c.blank) {
        check(data.size() == 1 && data[0] == rig::kBlankChannelByte);
        return;
    }
    const rig::ChannelRecord r = rig::EncodeChannelRecord(c);
    check(data.size() == r.size() && std::equal(r.begin(), r.end(), data.begin()));
}

void readReply(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // The first byte picks a channel from 1 to the table's count: with 100 channels, byte 250
    // gives 250 % 100 + 1 = 51.
    const int channel = data[0] % rig::Transceiver().channels.count + 1;
    TQVCIVPort port(nullptr, std::make_unique<FuzzLine>(data + 1, size - 1),
                    std::make_shared<ListPortRegistry>(QStringList{}));
    if (!port.OpenComFile(QStringLiteral("fuzz")))
        return;
    std::optional<rig::TMemoryChannel> c;
    try {
        // The port reads its reply from the rest of the input; any exception breaks the rule and
        // ends the run.
        c = port.ReadMemoryChannel(channel);
    } catch (const Exception&) {
        std::abort();  // a read of a channel never raises
    }
    if (!c)
        return;
    // The reply's bytes 7 and 8 must hold the asked channel in packed decimal, and its record is
    // every byte from 9 on.
    check(c->number == channel);
    const auto bcd = rig::ChannelBcd(channel);
    check(port.RxByte(7) == bcd[0] && port.RxByte(8) == bcd[1]);
    std::vector<quint8> taken;
    for (int p = 9; p < port.GetRxBufferCount(); ++p)
        taken.push_back(port.RxByte(p));
    checkTaken(*c, taken);
}

void decodeRecord(const uint8_t* data, size_t size)
{
    const std::span<const quint8> bytes(data, size);
    // A bare record is decoded as channel 1, straight from the input bytes.
    if (const auto c = rig::DecodeChannelRecord(1, bytes))
        checkTaken(*c, bytes);
}

void importCsv(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const rig::ChannelCsvImport in = rig::ChannelsFromCsv(text);
    // A failed import must hand back no channels at all.
    if (!in.ok()) {
        check(in.channels.empty());
        return;
    }
    for (const rig::TMemoryChannel& c : in.channels)
        check(!rig::CheckChannel(c));
    // Written out and read back, the channels must come back as many and with no differences.
    const rig::ChannelCsvImport again = rig::ChannelsFromCsv(rig::ChannelsToCsv(in.channels));
    check(again.ok() && again.channels.size() == in.channels.size());
    for (std::size_t i = 0; i < in.channels.size(); ++i)
        check(rig::ChannelDifferences(in.channels[i], again.channels[i]).isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The application is made once, on the first input, and kept for every run after.
    static int argc = 1;
    static char name[] = "fuzz_channels";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The first byte picks the target and the rest is its input: 0x05 gives 5 % 3 = 2, the CSV
    // import.
    switch (data[0] % 3) {
    case 0: readReply(data + 1, size - 1); break;
    case 1: decodeRecord(data + 1, size - 1); break;
    default: importCsv(data + 1, size - 1); break;
    }
    return 0;
}
