// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels: selection (08), memory and VFO (09, 0A, 0B), and the contents of a
// channel (1A 00). A record is written only when the table passes every field, and one
// read back is taken whole or not at all, as with the band stacking registers.
#include "link/CIVPort.h"

namespace {

constexpr int kReplyHead = 8;  // FE FE E0 94 1A 00 ch ch
constexpr int kFilledReplyLength = kReplyHead + rig::kChannelRecordBytes + 1;
constexpr int kBlankReplyLength = kReplyHead + 1 + 1;  // FF FD
static_assert(kFilledReplyLength <= TQVCIVPort::kBufferSize);
// A write: FE FE 94 E0 1A 00 ch ch, the record, FD.
constexpr int kWriteFrameLength = kReplyHead + rig::kChannelRecordBytes + 1;
static_assert(kWriteFrameLength <= TQVCIVPort::kBufferSize);

QString channelHex(int channel)
{
    const auto bcd = rig::ChannelBcd(channel);
    return QStringLiteral("%1%2").arg(bcd[0], 2, 16, QLatin1Char('0')).arg(bcd[1], 2, 16, QLatin1Char('0')).toUpper();
}

QString notAChannel(int channel)
{
    return QStringLiteral("channel %1: not a channel (1 to %2, P1, P2)")
        .arg(channel)
        .arg(rig::Transceiver().channels.numbered);
}

}  // namespace

bool TQVCIVPort::SelectMemoryChannel(int channel)
{
    fChannelError.clear();
    if (!rig::IsChannel(channel)) {
        fChannelError = notAChannel(channel);
        return false;
    }
    return SetAccepted(QStringLiteral("08") + channelHex(channel));
}

bool TQVCIVPort::SelectMemoryMode()
{
    fChannelError.clear();
    return SetAccepted(QStringLiteral("08"));
}

bool TQVCIVPort::MemoryToVFO()
{
    fChannelError.clear();
    return SetAccepted(QStringLiteral("0A"));
}

bool TQVCIVPort::VFOToMemory()
{
    fChannelError.clear();
    return SetAccepted(QStringLiteral("09"));
}

bool TQVCIVPort::ClearSelectedChannel()
{
    fChannelError.clear();
    return SetAccepted(QStringLiteral("0B"));
}

std::optional<rig::TMemoryChannel> TQVCIVPort::ReadMemoryChannel(int channel)
{
    fChannelError.clear();
    if (!rig::IsChannel(channel)) {
        fChannelError = notAChannel(channel);
        return std::nullopt;
    }
    const QString ch = channelHex(channel);
    if (!QuickRead(QStringLiteral("1A00") + ch, kFilledReplyLength, kBlankReplyLength))
        return std::nullopt;
    // The exchange took only a frame from the transceiver that starts 1A 00 <ch ch>; held
    // to that here as well, since a record of another channel must never pass for this one.
    const auto bcd = rig::ChannelBcd(channel);
    if ((RxCount() != kFilledReplyLength && RxCount() != kBlankReplyLength) || Rx()[3] != RadioAddress() ||
        Rx()[4] != 0x1A || Rx()[5] != 0x00 || Rx()[6] != bcd[0] || Rx()[7] != bcd[1]) {
        fChannelError = QStringLiteral("channel %1: the reply is not this channel's").arg(rig::ChannelText(channel));
        return std::nullopt;
    }
    const std::span<const quint8> data(Rx().data() + kReplyHead, static_cast<std::size_t>(RxCount() - kReplyHead - 1));
    rig::ChannelFault why;
    auto decoded = rig::DecodeChannelRecord(channel, data, &why);
    if (!decoded)
        fChannelError =
            QStringLiteral("channel %1: reply refused: %2 %3").arg(rig::ChannelText(channel), why.field, why.reason);
    return decoded;
}

bool TQVCIVPort::WriteMemoryChannel(const rig::TMemoryChannel& channel)
{
    fChannelError = rig::ChannelError(channel);
    if (!fChannelError.isEmpty())
        return false;
    if (channel.blank)
        return ClearMemoryChannel(channel.number);
    const rig::ChannelRecord record = rig::EncodeChannelRecord(channel);
    return SetAccepted(QStringLiteral("1A00") + channelHex(channel.number) +
                       BytesToHex(record.data(), rig::kChannelRecordBytes));
}

bool TQVCIVPort::ClearMemoryChannel(int channel)
{
    fChannelError.clear();
    if (!rig::IsChannel(channel)) {
        fChannelError = notAChannel(channel);
        return false;
    }
    return SetAccepted(QStringLiteral("1A00") + channelHex(channel) + QStringLiteral("FF"));
}
