// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol's mode names over the transceiver's modes (rig/Capabilities.h): each mode
// by its server name, and with the data mode on by its data name (PKTUSB, PKTFM, ...),
// its filters FIL1 (its normal one) to FIL3 of the table's widths. Only the protocol's
// own facts, the bit of each name in its mode masks, are kept here.
#include <QString>

#include <optional>
#include <utility>

struct TRigMode {
    quint8 code = 0;    // the transceiver's mode code
    bool data = false;  // the data mode on (PKTUSB, PKTLSB, PKTAM, PKTFM)
};

namespace rigmodes {

// "USB" -> {01, false}, "PKTUSB" -> {01, true}; nothing for a name we do not serve.
std::optional<TRigMode> FromName(const QString& name);
// Every name we serve, blank-separated: the modes, then their data names ("LSB USB ...").
QString Names();
// The name for a mode code, with the data mode; "" for a code we do not know.
QString Name(TRigMode mode);
// The width of filter 1..3 of a mode code in hertz; 0 when either is unknown.
int Passband(quint8 code, int filter);
// The filter (1..3) whose width is nearest `width`; the wider one on a tie.
int NearestFilter(quint8 code, int width);
// The IF filter width (1A 03) nearest `width` that a mode code takes, in hertz; the wider
// one on a tie; 0 for a mode whose widths are fixed (FM) or unknown.
int NearestWidthHz(quint8 code, int width);
// A mode of fixed widths: the filter (1..3) exactly `width` wide; 0 when none is.
int FixedFilter(quint8 code, int width);
// The protocol's mask of every name we serve, and of those of one mode code.
quint64 Mask();
quint64 MaskOf(quint8 code);
// A four-digit mode text from a mode text read back ("0102"): its code and filter.
std::optional<std::pair<quint8, int>> ParseModeText(const QString& text);
// The mode text a set sends: code and filter, two digits each.
QString ModeText(quint8 code, int filter);
// A VFO's mode text as the link's VFO commands have it ("010102": code, data mode 00 or
// 01, filter 1..3): the mode and its filter; nothing for another text.
std::optional<std::pair<TRigMode, int>> ParseVfoModeText(const QString& text);
QString VfoModeText(TRigMode mode, int filter);

}  // namespace rigmodes
