// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame and its codec. Between the link's layers frames travel as upper-case hex
// text, so the codec turns bytes into that text and back.
#include <QString>

class CIVFrame {
public:
    // No frame of the transceiver or of the link is longer.
    static constexpr int kLongestFrame = 120;

    // Hex text: two upper-case digits a byte.
    static QString ToHex(const quint8* bytes, int count);
    // The byte the two hex digits at `at` spell, either case; raises "Number out of range"
    // when there are not two hex digits there.
    static int HexPair(const QString& text, qsizetype at = 0);
};
