// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packed decimal as the transceiver puts it on the wire: two decimal digits a byte,
// the high digit in the high four bits. Written here on its own, not shared with the
// link, so that a mistake on one side is not mirrored on the other.
#include <QtGlobal>

#include <array>
#include <optional>

namespace civsim::bcd {

inline constexpr qint64 kFrequencyLimitHz = 10'000'000'000;  // what five bytes of packed decimal hold

constexpr bool isPacked(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

constexpr int toInt(quint8 b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

constexpr quint8 fromInt(int v)  // 0..99
{
    return static_cast<quint8>(((v / 10) % 10) << 4 | (v % 10));
}

// Five bytes, 1 Hz resolution, least significant pair first.
inline std::array<quint8, 5> encodeFrequency(qint64 hz)
{
    std::array<quint8, 5> out{};
    for (quint8& b : out) {
        b = fromInt(static_cast<int>(hz % 100));
        hz /= 100;
    }
    return out;
}

// Nothing when a byte is not packed decimal or the value is not below the limit.
inline std::optional<qint64> decodeFrequency(const quint8* field)
{
    qint64 hz = 0;
    for (int i = 4; i >= 0; --i) {
        if (!isPacked(field[i]))
            return std::nullopt;
        hz = hz * 100 + toInt(field[i]);
    }
    if (hz >= kFrequencyLimitHz)
        return std::nullopt;
    return hz;
}

// A level of four decimal digits in two bytes, most significant first ("0128" = 01 28).
inline std::array<quint8, 2> encodeLevel(int level)
{
    return {fromInt(level / 100), fromInt(level % 100)};
}

inline std::optional<int> decodeLevel(quint8 hi, quint8 lo)
{
    if (!isPacked(hi) || !isPacked(lo))
        return std::nullopt;
    return toInt(hi) * 100 + toInt(lo);
}

}  // namespace civsim::bcd
