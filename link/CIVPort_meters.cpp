// SPDX-License-Identifier: GPL-3.0-or-later
// The meters (15 <sub>): each a nine-byte reply carrying a level of four packed-decimal
// digits, 0000..0255.
#include "link/CIVPort.h"

int TQVCIVPort::ReadLevel(int position) const
{
    int level = 0;
    for (int i = 0; i < 2; ++i) {
        const quint8 b = Rx().at(position - 1 + i);
        if ((b >> 4) > 9 || (b & 0x0F) > 9)
            return -1;
        level = level * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return level <= 255 ? level : -1;
}

int TQVCIVPort::ReadMeter(quint8 sub)
{
    // FD or FE would end or break the frame: no meter has such a number.
    if (sub == 0xFD || sub == 0xFE)
        return -1;
    if (!QuickRead(QStringLiteral("15") + BytesToHex(&sub, 1), 9))
        return -1;
    return ReadLevel(7);
}

int TQVCIVPort::ReadSMeterLevel()
{
    return ReadMeter(0x02);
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
