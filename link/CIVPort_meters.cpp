// SPDX-License-Identifier: GPL-3.0-or-later
// The meters (15 <sub>): each a nine-byte reply carrying a level of four packed-decimal
// digits, 0000..0255. Every read of a meter, the S-meter's three forms too, is one
// exchange through ReadMeterField.
#include "link/CIVPort.h"

namespace {

constexpr quint8 kSMeter = 0x02;
constexpr int kMeterReplyLength = 9;  // FE FE E0 94 15 <sub> <two bytes> FD
constexpr int kMeterFieldAt = 6;      // the two bytes, counted from 0

// Two packed-decimal bytes 0000..0255, else -1.
int packedLevel(const quint8* field)
{
    int level = 0;
    for (int i = 0; i < 2; ++i) {
        const quint8 b = field[i];
        if ((b >> 4) > 9 || (b & 0x0F) > 9)
            return -1;
        level = level * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return level <= 255 ? level : -1;
}

}  // namespace

int TQVCIVPort::ReadLevel(int position) const
{
    return packedLevel(&Rx().at(position - 1));
}

std::optional<std::array<quint8, 2>> TQVCIVPort::ReadMeterField(quint8 sub, bool waitFirst)
{
    // FD or FE would end or break the frame: no meter has such a number.
    if (sub == CIVFrame::kEndOfFrame || sub == CIVFrame::kPreamble)
        return std::nullopt;
    ExchangeStyle style;
    style.waitFirst = waitFirst;
    if (!SendReceive(FrameText(QStringLiteral("15") + BytesToHex(&sub, 1)), kMeterReplyLength, style))
        return std::nullopt;
    return std::array<quint8, 2>{Rx()[kMeterFieldAt], Rx()[kMeterFieldAt + 1]};
}

int TQVCIVPort::ReadMeter(quint8 sub)
{
    const auto field = ReadMeterField(sub, false);
    return field ? packedLevel(field->data()) : -1;
}

int TQVCIVPort::ReadSMeterLevel()
{
    return ReadMeter(kSMeter);
}

QString TQVCIVPort::GetSMeter()
{
    const auto field = ReadMeterField(kSMeter, true);
    return field ? BytesToHex(field->data(), 2) : QString();
}

int TQVCIVPort::ReadSMeter()
{
    const auto field = ReadMeterField(kSMeter, true);
    if (!field)
        return 0;
    // Packed decimal: the hex digits read as a decimal number.
    return rtl::StrToInt(BytesToHex(field->data(), 2));
}

int TQVCIVPort::ReadPoMeter()
{
    return ReadMeter(0x11);
}

int TQVCIVPort::ReadSWRMeter()
{
    return ReadMeter(0x12);
}

int TQVCIVPort::ReadALCMeter()
{
    return ReadMeter(0x13);
}
