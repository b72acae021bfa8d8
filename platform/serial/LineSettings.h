// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal settings that carry a device control block: word format, flow control,
// modem-line handshakes, and the raw line (no echo, no line editing, no CR/LF
// translation, no signals, no output processing) whatever the device was left in.
// Kept apart from the device so the mapping can be checked without one.
#include "platform/serial/DeviceControlBlock.h"

#include <termios.h>

namespace line {

// Changes `tio` to carry `dcb`, leaving its speed alone. False, with `tio` untouched,
// for what this system cannot do (a format or handshake it has no setting for).
bool ApplyBlock(const DeviceControlBlock& dcb, termios& tio);

// The block's fields that the terminal settings hold (all but speed and modem lines).
void ReadBlock(const termios& tio, DeviceControlBlock& dcb);

}  // namespace line
