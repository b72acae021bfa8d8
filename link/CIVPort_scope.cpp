// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum scope (27): its settings, and the waveform frames met on the line, which
// go to the assembler.
#include "link/CIVPort.h"

#include "link/ScopeAssembler.h"
#include "rig/Capabilities.h"

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("01") : QStringLiteral("00");
}

// Two upper-case hex digits, for settings that travel as one raw byte.
QString byteHex(int v)
{
    return rtl::IntToHex(v, 2);
}

// Tenths of a dB as four packed-decimal digits and the sign byte (00 +, 01 -).
QString levelField(int tenthsDb)
{
    // The size goes out as four decimal digits and the sign as its own byte. So -125 gives
    // "012501".
    const int size = tenthsDb < 0 ? -tenthsDb : tenthsDb;
    return QStringLiteral("%1").arg(size, 4, 10, QLatin1Char('0')) +
           (tenthsDb < 0 ? QStringLiteral("01") : QStringLiteral("00"));
}

bool isPackedDecimal(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

}  // namespace

// ---- Waveform frames ----

void TQVCIVPort::setScopeObserver(std::function<void(const rig::TScopeSweep&)> observer)
{
    // Waveform frames are put together by the listener, which calls this observer with each
    // finished sweep.
    fListener.setScopeObserver(std::move(observer));
}

quint64 TQVCIVPort::ScopeSweepsDropped() const
{
    return fListener.scope().sweepsDropped();
}

quint64 TQVCIVPort::ScopeSweepsAssembled() const
{
    return fListener.scope().sweepsAssembled();
}

// While this is true, ListenUnasked does not wait for frames, so commands are not held back.
bool TQVCIVPort::ScopeStreaming() const
{
    return fListener.scopeStreaming();
}

// ---- Settings ----

int TQVCIVPort::ReadScopeByte(const QString& body, quint8 highest)
{
    // The reply is the body's bytes plus six more: two preamble bytes, two addresses, the value
    // byte and FD. For "271400" that is 3 + 6 = 9, and the value sits at index 7.
    const int length = static_cast<int>(body.size() / 2) + 6;  // FE FE E0 94 <body> <b> FD
    if (!QuickRead(body, length))
        return -1;
    const quint8 b = Rx()[static_cast<std::size_t>(length - 2)];
    // A value above highest gives -1, the same result as a failed read.
    return b <= highest ? b : -1;
}

bool TQVCIVPort::SetScopeOn(bool on)
{
    return SetAccepted(QStringLiteral("2710") + onOff(on));
}

int TQVCIVPort::GetScopeOn()
{
    return ReadScopeByte(QStringLiteral("2710"), 0x01);
}

bool TQVCIVPort::SetScopeOutput(bool on)
{
    return SetAccepted(QStringLiteral("2711") + onOff(on));
}

int TQVCIVPort::GetScopeOutput()
{
    return ReadScopeByte(QStringLiteral("2711"), 0x01);
}

bool TQVCIVPort::SetScopeMode(int mode)
{
    // Modes are numbered from 0 up to one less than the table's count.
    if (mode < 0 || mode >= rig::Transceiver().scope.modes)
        return false;
    return SetAccepted(QStringLiteral("271400") + byteHex(mode));
}

int TQVCIVPort::GetScopeMode()
{
    return ReadScopeByte(QStringLiteral("271400"), static_cast<quint8>(rig::Transceiver().scope.modes - 1));
}

bool TQVCIVPort::SetScopeSpan(qint64 halfWidthHz)
{
    if (!rig::IsScopeSpan(halfWidthHz))
        return false;
    // The span is the half width in hertz, sent in the same five-byte field as a frequency.
    return SetAccepted(QStringLiteral("271500") + HzField(halfWidthHz));
}

qint64 TQVCIVPort::GetScopeSpan()
{
    // FE FE E0 94 27 15 00 <five bytes> FD
    if (!QuickRead(QStringLiteral("271500"), 13))
        return -1;
    // Position 8 counts from 1: the field follows FE FE E0 94 27 15 00.
    return ReadHzField(8);
}

bool TQVCIVPort::SetScopeSpeed(int speed)
{
    if (speed < 0 || speed >= rig::Transceiver().scope.speeds)
        return false;
    return SetAccepted(QStringLiteral("271A00") + byteHex(speed));
}

int TQVCIVPort::GetScopeSpeed()
{
    return ReadScopeByte(QStringLiteral("271A00"), static_cast<quint8>(rig::Transceiver().scope.speeds - 1));
}

bool TQVCIVPort::SetScopeHold(bool on)
{
    return SetAccepted(QStringLiteral("271700") + onOff(on));
}

int TQVCIVPort::GetScopeHold()
{
    return ReadScopeByte(QStringLiteral("271700"), 0x01);
}

bool TQVCIVPort::SetScopeReferenceLevel(int tenthsDb)
{
    if (!rig::IsScopeReferenceLevel(tenthsDb))
        return false;
    return SetAccepted(QStringLiteral("271900") + levelField(tenthsDb));
}

int TQVCIVPort::GetScopeReferenceLevel()
{
    // FE FE E0 94 27 19 00 <two bytes> <sign> FD
    if (!QuickRead(QStringLiteral("271900"), 11))
        return kNoScopeLevel;
    // The high pair comes first here, unlike the RIT field. Bytes 01 25 00 read as 125 tenths,
    // that is +12.5 dB.
    const quint8 high = Rx()[7], low = Rx()[8], sign = Rx()[9];
    if (!isPackedDecimal(high) || !isPackedDecimal(low) || sign > 0x01)
        return kNoScopeLevel;
    const int size = ((high >> 4) * 10 + (high & 0x0F)) * 100 + (low >> 4) * 10 + (low & 0x0F);
    const int tenths = sign == 0x01 ? -size : size;
    // A level outside the table's range also returns kNoScopeLevel, so callers cannot tell it from
    // a failed read.
    return rig::IsScopeReferenceLevel(tenths) ? tenths : kNoScopeLevel;
}

bool TQVCIVPort::SetScopeFixedEdge(int edge)
{
    // Fixed edges are numbered from 1 up to the table's count.
    if (edge < 1 || edge > rig::Transceiver().scope.fixedEdges)
        return false;
    return SetAccepted(QStringLiteral("271600") + byteHex(edge));
}

int TQVCIVPort::GetScopeFixedEdge()
{
    const int edge = ReadScopeByte(QStringLiteral("271600"), static_cast<quint8>(rig::Transceiver().scope.fixedEdges));
    // ReadScopeByte lets 0 through, but 0 is not an edge, so it becomes -1.
    return edge >= 1 ? edge : -1;
}
