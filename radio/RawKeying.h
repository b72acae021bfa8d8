// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a raw frame (hex text, as TRadio::Exchange takes it) may do to the transmitter.
// Every frame in the text counts, FE .. FD, whatever its addresses: a frame for another
// address on the bus may be heard all the same. Keying are 1C 00 01 (PTT), 17 with text
// (CW; 17 FF stops the keyer and keys nothing) and 1C 01 02 (a tuning, which keys a
// carrier). Text the link would not send (not hex, an odd count of digits) keys nothing.
#include <QString>

struct TRawKeying {
    bool ptt = false;
    bool cw = false;
    bool tuning = false;
    bool keys() const { return ptt || cw || tuning; }
    friend bool operator==(const TRawKeying&, const TRawKeying&) = default;
};

TRawKeying RawKeyingOf(const QString& frameHex);
