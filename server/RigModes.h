// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol's mode names and the transceiver's mode codes, data mode and filters.
// Each mode has three filters, FIL1 (its normal one) to FIL3, of fixed widths.
#include <QString>

#include <optional>
#include <utility>

struct TRigMode {
    quint8 code = 0;    // the transceiver's mode code
    bool data = false;  // the data mode on (PKTUSB, PKTLSB)
};

namespace rigmodes {

constexpr int kFilters = 3;

// "USB" -> {01, false}, "PKTUSB" -> {01, true}; nothing for a name we do not serve.
std::optional<TRigMode> FromName(const QString& name);
// Every name we serve, blank-separated ("LSB USB ...").
QString Names();
// The name for a mode code, with the data mode; "" for a code we do not know.
QString Name(TRigMode mode);
// The width of filter 1..3 of a mode code in hertz; 0 when either is unknown.
int Passband(quint8 code, int filter);
// The filter (1..3) whose width is nearest `width`; the wider one on a tie.
int NearestFilter(quint8 code, int width);
// A four-digit mode text from a mode text read back ("0102"): its code and filter.
std::optional<std::pair<quint8, int>> ParseModeText(const QString& text);
// The mode text a set sends: code and filter, two digits each.
QString ModeText(quint8 code, int filter);
// A VFO's mode text as the link's VFO commands have it ("010102": code, data mode 00 or
// 01, filter 1..3): the mode and its filter; nothing for another text.
std::optional<std::pair<TRigMode, int>> ParseVfoModeText(const QString& text);
QString VfoModeText(TRigMode mode, int filter);

}  // namespace rigmodes
