// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line settings as one 28-byte block, so the link can build, apply and list them.
#include <QtGlobal>

struct DeviceControlBlock {
    // Bits of Flags.
    enum : quint32 {
        BinaryMode = 1u << 0,
        ParityCheck = 1u << 1,
        OutxCtsFlow = 1u << 2,
        OutxDsrFlow = 1u << 3,
        DtrControlShift = 4,  // two bits: 0 off, 1 on, 2 handshake
        DtrControlMask = 3u << 4,
        DsrSensitivity = 1u << 6,
        TxContinueOnXoff = 1u << 7,
        OutX = 1u << 8,
        InX = 1u << 9,
        ErrorCharReplace = 1u << 10,
        NullStrip = 1u << 11,
        RtsControlShift = 12,  // two bits: 0 off, 1 on, 2 handshake, 3 toggle
        RtsControlMask = 3u << 12,
        AbortOnError = 1u << 14,
    };

    quint32 length = 0;
    quint32 BaudRate = 0;
    quint32 Flags = 0;
    quint16 wReserved = 0;
    quint16 XonLim = 0;
    quint16 XoffLim = 0;
    quint8 ByteSize = 0;
    quint8 Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    quint8 StopBits = 0;  // 0 one, 1 one and a half, 2 two
    qint8 XonChar = 0;
    qint8 XoffChar = 0;
    qint8 ErrorChar = 0;
    qint8 EofChar = 0;
    qint8 EvtChar = 0;
    quint16 wReserved1 = 0;

    int dtrControl() const { return static_cast<int>((Flags & DtrControlMask) >> DtrControlShift); }
    int rtsControl() const { return static_cast<int>((Flags & RtsControlMask) >> RtsControlShift); }
};
static_assert(sizeof(DeviceControlBlock) == 28, "the block is 28 bytes, as its length field says");

// Read and write time-outs in milliseconds; a read may take
// ReadTotalTimeoutMultiplier * bytes + ReadTotalTimeoutConstant in total.
struct CommTimeouts {
    quint32 ReadIntervalTimeout = 0;
    quint32 ReadTotalTimeoutMultiplier = 0;
    quint32 ReadTotalTimeoutConstant = 0;
    quint32 WriteTotalTimeoutMultiplier = 0;
    quint32 WriteTotalTimeoutConstant = 0;
};
