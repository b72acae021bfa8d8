// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory channels as CSV: one header line, then a row a channel.
//
//   channel,name,rx_hz,rx_mode,rx_filter,rx_data,rx_tone,rx_tone_hz,rx_tsql_hz,split,
//   tx_hz,tx_mode,tx_filter,tx_data,tx_tone,tx_tone_hz,tx_tsql_hz,select
//
// channel 1..99, P1 or P2; frequencies in whole hertz; modes by the names the window
// lists (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R); filter 1..3; data and split on/off;
// tone none, tone or tsql; tones in hertz with one decimal (88.5); select 0..3. A blank
// channel has every cell but the channel empty, and importing it clears the channel.
// Every field of the record has a cell, so an export imports back to the same bytes.
// Cells are quoted as RFC 4180 has it; lines end with "\n" ("\r\n" is read too).
#include "rig/MemoryChannel.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>
#include <vector>

namespace rig {

// The header's cells, in order.
const QStringList& ChannelCsvColumns();

// A cell as RFC 4180 quotes it: in double quotes, its quotes doubled, when it holds a
// comma, a quote, a line break or blanks at either end; else as it is.
QString CsvCell(const QString& text);

// One row, without its line end. The channel should pass CheckChannel: a mode outside
// the table goes out as an empty cell, which no import takes.
QString ChannelCsvRow(const TMemoryChannel& channel);
// The header and a row for each channel, in the order given, each line ending in "\n".
QString ChannelsToCsv(std::span<const TMemoryChannel> channels);

// What an import found: every channel of the file in its order, or (error not empty)
// none at all, with the message naming the line and, where it can, the column:
// "line 4, column rx_mode: 'XYZ' is not a mode (LSB, USB, ...)".
struct ChannelCsvImport {
    std::vector<TMemoryChannel> channels;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the format above exactly: the header as it is written, 18 cells a row, each
// cell checked, every channel passing CheckChannel, no channel twice. A UTF-8 byte order
// mark ahead of the header is skipped; an empty line anywhere but at the end is refused.
ChannelCsvImport ChannelsFromCsv(QStringView text);

}  // namespace rig
