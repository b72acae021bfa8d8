// SPDX-License-Identifier: GPL-3.0-or-later
// The receive and transmit controls, built from the capabilities table's rows: levels
// (four packed-decimal digits), switches and choices (one byte); the IF filter and its
// width, the RIT/XIT offset and the antenna tuner.
#include "link/CIVPort.h"

#include "rig/Capabilities.h"

#include <cstdlib>

namespace {

const rig::ControlsTable& controls()
{
    return rig::Transceiver().controls;
}

bool isPackedDecimal(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

int packedValue(quint8 b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

QString decimalDigits(int value, int digits)
{
    return QString::number(value).rightJustified(digits, u'0');
}

int dataBytes(const rig::ControlRow& row)
{
    return row.kind == rig::ControlKind::Level ? 2 : 1;
}

QString hexByte(int b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The command and sub-command of a row as hex text.
QString commandText(const rig::ControlRow& row)
{
    return hexByte(row.command) + (row.sub == rig::kNoSub ? QString() : hexByte(row.sub));
}

}  // namespace

int TQVCIVPort::ReadControl(rig::TControl control)
{
    const rig::ControlRow* row = controls().row(control);
    if (!row)
        return -1;
    const int subBytes = row->sub == rig::kNoSub ? 0 : 1;
    // FE FE to from command [sub] data FD.
    const int at = 6 + subBytes;
    if (!QuickRead(commandText(*row), at + dataBytes(*row)))
        return -1;
    int value = -1;
    if (row->kind == rig::ControlKind::Level) {
        value = ReadLevel(at);
    } else {
        const quint8 b = Rx().at(at - 1);
        if (isPackedDecimal(b))
            value = packedValue(b);
    }
    return value >= 0 && row->reports(value) ? value : -1;
}

bool TQVCIVPort::SetControl(rig::TControl control, int value)
{
    const rig::ControlRow* row = controls().row(control);
    // A choice travels as two decimal digits: none of its values may need more.
    if (!row || !row->allows(value) || value < 0 || (row->kind != rig::ControlKind::Level && value > 99))
        return false;
    return SetAccepted(commandText(*row) + decimalDigits(value, 2 * dataBytes(*row)));
}

int TQVCIVPort::GetFilterWidthIndex()
{
    if (!QuickRead(QStringLiteral("1A03"), 8))
        return -1;
    const quint8 b = Rx()[6];
    if (!isPackedDecimal(b))
        return -1;
    const int index = packedValue(b);
    return index <= controls().widthIndexHighest ? index : -1;
}

bool TQVCIVPort::SetFilterWidthIndex(int index)
{
    if (index < 0 || index > controls().widthIndexHighest)
        return false;
    return SetAccepted(QStringLiteral("1A03") + decimalDigits(index, 2));
}

int TQVCIVPort::ReadModeCode()
{
    // FE FE E0 94 04 mode filter FD.
    if (!QuickRead(QStringLiteral("04"), 8))
        return -1;
    return Rx()[5];
}

int TQVCIVPort::GetFilterWidthHz()
{
    const int mode = ReadModeCode();
    if (mode < 0 || !controls().takesWidth(static_cast<quint8>(mode)))
        return -1;
    const int index = GetFilterWidthIndex();
    return index < 0 ? -1 : controls().widthHz(static_cast<quint8>(mode), index);
}

bool TQVCIVPort::SetFilterWidthHz(int hz)
{
    if (hz <= 0)
        return false;
    const int mode = ReadModeCode();
    if (mode < 0)
        return false;
    const int index = controls().widthIndex(static_cast<quint8>(mode), hz);
    return index >= 0 && SetFilterWidthIndex(index);
}

bool TQVCIVPort::SetFilter(int filter)
{
    if (!rig::IsFilter(filter))
        return false;
    const int mode = ReadModeCode();
    if (mode < 0)
        return false;
    return SetAccepted(QStringLiteral("06") + hexByte(mode) + decimalDigits(filter, 2));
}

std::optional<int> TQVCIVPort::GetRitOffsetHz()
{
    // FE FE E0 94 21 00 <low pair> <high pair> <sign> FD.
    if (!QuickRead(QStringLiteral("2100"), 10))
        return std::nullopt;
    const quint8 low = Rx()[6], high = Rx()[7], sign = Rx()[8];
    if (!isPackedDecimal(low) || !isPackedDecimal(high) || sign > 0x01)
        return std::nullopt;
    const int hz = packedValue(high) * 100 + packedValue(low);
    return sign == 0x01 ? -hz : hz;
}

bool TQVCIVPort::SetRitOffsetHz(int hz)
{
    // Four digits are all the field holds, whatever the table says.
    if (!controls().offsetInRange(hz) || std::abs(hz) > 9999)
        return false;
    const int size = std::abs(hz);
    return SetAccepted(QStringLiteral("2100") + decimalDigits(size % 100, 2) + decimalDigits(size / 100, 2) +
                       (hz < 0 ? QStringLiteral("01") : QStringLiteral("00")));
}

bool TQVCIVPort::StartTuning()
{
    if (!IsOpen())
        throw ENotOpen();  // before the mark below: nothing went out
    // The carrier is up as soon as the frame is heard; only an answer says it is down.
    const bool wasMaybeOn = fTransmitMayBeOn;
    fTransmitMayBeOn = true;
    ExchangeStyle style;
    style.once = true;
    style.extraReadMs = controls().tuningLongestMs;
    const bool accepted = SendReceive(FrameText(QStringLiteral("1C0102")), 6, style) && ReplyAccepted();
    if (accepted || LastReplyRefused())
        fTransmitMayBeOn = wasMaybeOn;
    return accepted;
}
