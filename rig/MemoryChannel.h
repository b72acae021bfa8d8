// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A memory channel as a value, and its record as the transceiver keeps it.
//
// The record follows `1A 00 <ch ch>` in a read reply and a write: 39 bytes, or the one
// byte FF for a blank channel.
//   1 byte   high half split (0/1), low half the select mark (0 none, 1..3)
//   14 bytes receive side: frequency (5, 1 Hz, packed decimal, least significant byte
//            first), mode code, filter (01..03), data and tone (high half data 0/1, low
//            half 0 none, 1 tone, 2 tone squelch), repeater tone (3), tone-squelch tone
//            (3), each tone in tenths of a hertz, packed decimal, most significant first
//   14 bytes transmit side, the same way
//   10 bytes name, printable ASCII padded with spaces
// A record is taken whole or not at all: one field out of its range refuses all of it.
// Field names are those of the CSV columns (rig/ChannelCsv.h), so a message names the
// column a user can correct. Pure: no I/O.
#include "rig/Capabilities.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <span>

namespace rig {

inline constexpr int kChannelRecordBytes = 39;
inline constexpr int kChannelSideBytes = 14;
inline constexpr quint8 kBlankChannelByte = 0xFF;

enum class ToneType : quint8 { None = 0, Tone = 1, Tsql = 2 };

// One side (receive or transmit) of a channel.
struct ChannelSide {
    qint64 frequencyHz = 0;
    quint8 mode = 0x01;  // the transceiver's mode code (ModeRow::code)
    int filter = 1;      // 1..3
    bool data = false;
    ToneType tone = ToneType::None;
    int repeaterToneDeciHz = 885;  // 88.5 Hz
    int squelchToneDeciHz = 885;
    bool operator==(const ChannelSide&) const = default;
};

struct TMemoryChannel {
    int number = 1;     // 1..101: 1..99, then P1 (100) and P2 (101)
    bool blank = true;  // a blank channel's other fields mean nothing
    bool split = false;
    int selectMark = 0;  // 0 none, 1..3 for *1..*3
    ChannelSide rx;
    ChannelSide tx;
    QString name;  // up to 10 printable ASCII characters; trailing blanks are padding
    bool operator==(const TMemoryChannel&) const = default;
};

using ChannelRecord = std::array<quint8, kChannelRecordBytes>;

// What is wrong with a channel: the field by its CSV name ("rx_mode"), and why.
struct ChannelFault {
    QString field;
    QString reason;  // "6 is not a mode (LSB, USB, ...)"
};

// Channel numbers.
bool IsChannel(int number, const Capabilities& caps = Transceiver());
// "1".."99", "P1", "P2"; "" for a number that is no channel.
QString ChannelText(int number, const Capabilities& caps = Transceiver());
// The number of "1".."99" (no sign, blanks or leading zeros), "P1" or "P2" (either case).
std::optional<int> ChannelFromText(QStringView text, const Capabilities& caps = Transceiver());
// The two packed-decimal bytes of `1A 00 <ch ch>` and `08 <ch ch>`: 1 is 00 01, 100 is
// 01 00. {0, 0} for a number that is no channel.
std::array<quint8, 2> ChannelBcd(int number, const Capabilities& caps = Transceiver());
std::optional<int> ChannelFromBcd(quint8 high, quint8 low, const Capabilities& caps = Transceiver());

// The first field out of its range, in record order; nothing when the channel can be
// written. A blank channel is checked for its number alone.
std::optional<ChannelFault> CheckChannel(const TMemoryChannel& channel, const Capabilities& caps = Transceiver());
// "" when CheckChannel finds nothing, else "channel 12: rx_mode 6 is not a mode (...)".
QString ChannelError(const TMemoryChannel& channel, const Capabilities& caps = Transceiver());

// The 39 record bytes of a channel that CheckChannel passes (the name padded with
// spaces). For a channel it does not pass, what comes out means nothing: check first.
ChannelRecord EncodeChannelRecord(const TMemoryChannel& channel);
// The bytes after `1A 00 <ch ch>` (the frame's FD not among them): FF alone for a blank
// channel, or a record of 39 bytes. Any other length, a byte that is not packed decimal
// where one must be, or a field out of its range refuses the whole of it; `why` then
// says which field (CSV name) and what is wrong. The name loses its padding.
std::optional<TMemoryChannel> DecodeChannelRecord(int number, std::span<const quint8> data, ChannelFault* why = nullptr,
                                                  const Capabilities& caps = Transceiver());

// The CSV names of the fields in which two channels differ, in column order ("channel",
// "name", "rx_hz", ... "select"). A blank channel differs from a filled one by "blank"
// alone; two blank channels do not differ but by number. Names compare as the record
// stores them, padding aside.
QStringList ChannelDifferences(const TMemoryChannel& a, const TMemoryChannel& b);

// Tenths of a hertz as text with one decimal ("88.5"), and back: digits, a point and
// exactly one digit, up to the table's highest tone.
QString ToneText(int deciHz);
std::optional<int> ToneFromText(QStringView text, const Capabilities& caps = Transceiver());

}  // namespace rig
