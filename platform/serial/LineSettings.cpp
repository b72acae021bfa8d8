// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/LineSettings.h"

namespace line {

bool ApplyBlock(const DeviceControlBlock& dcb, termios& tio)
{
    tcflag_t size;
    switch (dcb.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }
    tcflag_t parity;
    switch (dcb.Parity) {
    case 0: parity = 0; break;
    case 1: parity = PARENB | PARODD; break;
    case 2: parity = PARENB; break;
    case 3: parity = PARENB | PARODD | CMSPAR; break;  // mark
    case 4: parity = PARENB | CMSPAR; break;           // space
    default: return false;
    }
    // One and a half stop bits exist only for five-bit words, where a UART asked for two
    // sends one and a half; two stop bits with five-bit words do not exist.
    tcflag_t stop;
    switch (dcb.StopBits) {
    case 0: stop = 0; break;
    case 1:
        if (dcb.ByteSize != 5)
            return false;
        stop = CSTOPB;
        break;
    case 2:
        if (dcb.ByteSize == 5)
            return false;
        stop = CSTOPB;
        break;
    default: return false;
    }
    // Handshakes on DSR or by DTR, and RTS toggling, have no terminal setting: refused,
    // not dropped.
    if ((dcb.Flags & (DeviceControlBlock::OutxDsrFlow | DeviceControlBlock::DsrSensitivity)) || dcb.dtrControl() >= 2 ||
        dcb.rtsControl() == 3)
        return false;
    const bool hardwareFlow = (dcb.Flags & DeviceControlBlock::OutxCtsFlow) || dcb.rtsControl() == 2;

    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | parity | stop | CLOCAL | CREAD;
    if (hardwareFlow)
        tio.c_cflag |= CRTSCTS;

    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL | IXON | IXOFF |
                     IXANY | INPCK | IGNPAR);
    if (dcb.Flags & DeviceControlBlock::OutX)
        tio.c_iflag |= IXON;
    if (dcb.Flags & DeviceControlBlock::InX)
        tio.c_iflag |= IXOFF;
    // Without checking, a byte is taken as it came; with it, a bad one reads as NUL.
    if (dcb.Flags & DeviceControlBlock::ParityCheck)
        tio.c_iflag |= INPCK;
    else
        tio.c_iflag |= IGNPAR;

    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Reads return what is there; the line's own deadline does the waiting.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    return true;
}

void ReadBlock(const termios& tio, DeviceControlBlock& dcb)
{
    switch (tio.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    dcb.Parity = 0;
    if (tio.c_cflag & PARENB) {
        const bool odd = tio.c_cflag & PARODD;
        if (tio.c_cflag & CMSPAR)
            dcb.Parity = odd ? 3 : 4;
        else
            dcb.Parity = odd ? 1 : 2;
    }
    dcb.StopBits = (tio.c_cflag & CSTOPB) ? (dcb.ByteSize == 5 ? 1 : 2) : 0;
    auto set = [&dcb](quint32 bit, bool on) {
        if (on)
            dcb.Flags |= bit;
        else
            dcb.Flags &= ~bit;
    };
    set(DeviceControlBlock::BinaryMode, !(tio.c_lflag & ICANON));
    set(DeviceControlBlock::ParityCheck, tio.c_iflag & INPCK);
    set(DeviceControlBlock::OutX, tio.c_iflag & IXON);
    set(DeviceControlBlock::InX, tio.c_iflag & IXOFF);
    set(DeviceControlBlock::OutxCtsFlow, tio.c_cflag & CRTSCTS);
    dcb.Flags &= ~DeviceControlBlock::RtsControlMask;
    if (tio.c_cflag & CRTSCTS)
        dcb.Flags |= 2u << DeviceControlBlock::RtsControlShift;
    dcb.XonChar = static_cast<qint8>(tio.c_cc[VSTART]);
    dcb.XoffChar = static_cast<qint8>(tio.c_cc[VSTOP]);
    dcb.EofChar = static_cast<qint8>(tio.c_cc[VEOF]);
}

}  // namespace line
