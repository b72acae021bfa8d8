// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings text's facts that every program shows or starts from: the text itself
// (port;bit rate;data bits;parity;stop bits;read wait, then, when the transceiver is not
// at its usual address, that address as two hex digits), the bit rates it may name and
// the read wait's limit. The link reads the text by them; nothing else keeps a copy.
#include <array>

namespace rig {

inline constexpr const char* kDefaultSettings = "COM3;9600;8;0;0;25";
inline constexpr int kMaxReadWaitMs = 1000;
// The rates a serial line on this system can be set to, slowest first.
inline constexpr std::array<int, 26> kBitRates{
    50,    75,    110,   134,    150,    200,    300,    600,    1200,   1800,    2400,    4800,    9600,
    19200, 38400, 57600, 115200, 230400, 460800, 500000, 576000, 921600, 1000000, 1152000, 1500000, 2000000};

}  // namespace rig
