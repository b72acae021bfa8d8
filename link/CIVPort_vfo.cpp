// SPDX-License-Identifier: GPL-3.0-or-later
// Split (0F) and the two VFOs: selection (07), and the frequency (25) and mode (26) of
// the VFO in use or of the other one.
#include "link/CIVPort.h"

namespace {

QString vfoSub(bool unselected)
{
    return unselected ? QStringLiteral("01") : QStringLiteral("00");
}

// Mode 00..05, 07 or 08, data mode 00 or 01, filter 01..03, as six decimal digits.
bool isModeDataFilter(const QString& s)
{
    if (s.size() != 6 || !rtl::IsDecimal(s))
        return false;
    const int mode = s.left(2).toInt();
    const int data = s.mid(2, 2).toInt();
    const int filter = s.mid(4, 2).toInt();
    return mode <= 8 && mode != 6 && data <= 1 && filter >= 1 && filter <= 3;
}

}  // namespace

int TQVCIVPort::GetSplit()
{
    if (!QuickRead(QStringLiteral("0F"), 7))
        return -1;
    // Other values are the duplex settings, not a split state.
    const quint8 state = Rx()[5];
    return state <= 0x01 ? state : -1;
}

bool TQVCIVPort::SetSplit(bool on)
{
    return SetAccepted(on ? QStringLiteral("0F01") : QStringLiteral("0F00"));
}

bool TQVCIVPort::SelectVFOA()
{
    return SetAccepted(QStringLiteral("0700"));
}

bool TQVCIVPort::SelectVFOB()
{
    return SetAccepted(QStringLiteral("0701"));
}

bool TQVCIVPort::SwapVFO()
{
    // A second swap would undo the first.
    return SentOnceAccepted(QStringLiteral("07B0"));
}

qint64 TQVCIVPort::GetVFOFrequencyHz(bool unselected)
{
    if (!QuickRead(QStringLiteral("25") + vfoSub(unselected), 12))
        return -1;
    return ReadHzField(7);
}

bool TQVCIVPort::SetVFOFrequencyHz(bool unselected, qint64 hz)
{
    if (hz < 0 || hz > kMaxFrequencyHz)
        return false;
    return SetAccepted(QStringLiteral("25") + vfoSub(unselected) + HzField(hz));
}

QString TQVCIVPort::GetVFOMode(bool unselected)
{
    if (!QuickRead(QStringLiteral("26") + vfoSub(unselected), 10))
        return QString();
    return BytesToHex(&Rx()[6], 3);
}

bool TQVCIVPort::SetVFOMode(bool unselected, const QString& modeDataFilter)
{
    if (!isModeDataFilter(modeDataFilter))
        return false;
    return SetAccepted(QStringLiteral("26") + vfoSub(unselected) + modeDataFilter);
}
