// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial line as the link's parts share it: the device, whether the port holds it
// open, whom frames go between, and the line format that sets how long bytes take on the
// wire. The port owns it and keeps it up to date; the exchange and the listener read it.
#include "link/CIVFrame.h"
#include "platform/serial/ISerialLine.h"

struct CIVLine {
    // Every read and write is bounded by this much beyond the wire time.
    static constexpr quint32 kTotalTimeoutMs = 1000;

    explicit CIVLine(ISerialLine& line) : device(line) {}

    // How long an attempt reads: the base time-out and the wire time, at the line format,
    // of the frame's echo and of the reply.
    int readTimeoutMs(int sentBytes, int replyBytes) const;
    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    ISerialLine& device;
    THandle handle = INVALID_HANDLE_VALUE;  // the open device's; INVALID while none is open
    quint8 radio = CIVFrame::kTransceiver;  // as the settings text names it
    quint8 controller = CIVFrame::kController;
    int bitRate = 9600;
    quint8 byteSize = 8;
    quint8 parity = 0;
    quint8 stopBits = 0;
};
