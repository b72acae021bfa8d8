// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated transceiver's memory channels: 101 records (1..99, then the scan edges
// P1 and P2 as 100 and 101), kept as the bytes the transceiver stores, and the commands
// that act on them. Decoded here with code of its own, apart from the link's.
//
// A record is 39 bytes: split (high half 0/1) and select mark (low half 0..3); the
// receive side and the transmit side, 14 bytes each: frequency (5, 1 Hz, least
// significant pair first), mode, filter 01..03, data (high half 0/1) and tone type (low
// half 0 none, 1 tone, 2 tone squelch), repeater tone and tone-squelch tone (3 each,
// tenths of a hertz, most significant pair first, up to 9999.9 Hz); a name of 10
// printable ASCII bytes.
#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

namespace civsim {

struct RadioState;

inline constexpr int kChannels = 101;
inline constexpr int kChannelRecordLength = 39;

using ChannelBytes = std::array<quint8, kChannelRecordLength>;

struct MemoryBank {
    std::array<std::optional<ChannelBytes>, kChannels> channels{};  // nothing: blank
    int selected = 1;                                               // 1..101
    bool memoryMode = false;                                        // 08 switches it on, 07 00 and 07 01 off
};

// Four channels filled, the rest blank.
MemoryBank initialMemory();

// Whether the transceiver would store these bytes: every field in its range, the
// frequencies within what it tunes.
bool isValidChannelRecord(const ChannelBytes& record, const RadioState& state);

// 08 (memory mode, or 08 <ch ch> to select), 09 (VFO to memory), 0A (memory to VFO),
// 0B (clear the selected channel) and 1A 00 <ch ch> (read; with FF, clear; with a record,
// write). `data` is what follows the command byte (for 1A, the 00 included). With
// `corruptWrite`, a write stores the record with its last name byte changed.
QByteArray memoryCommand(RadioState& state, quint8 command, const QByteArray& data, bool corruptWrite);

}  // namespace civsim
