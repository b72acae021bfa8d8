// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meters' levels (0..255) in the units an operator reads, along straight lines
// between the points the transceiver's scales are marked at (the capabilities table's).
#include "rig/Capabilities.h"

#include <algorithm>
#include <span>

namespace meter {

namespace detail {

// Straight between neighbouring points; before the first and past the last, on along
// the nearest segment.
constexpr double along(std::span<const rig::ScalePoint> points, double level)
{
    size_t i = 0;
    while (i + 2 < points.size() && level > points[i + 1].level)
        ++i;
    const rig::ScalePoint& a = points[i];
    const rig::ScalePoint& b = points[i + 1];
    return a.value + (level - a.level) * (b.value - a.value) / (b.level - a.level);
}

// Never below the first point; held at the last where the meter's row says so.
constexpr double reading(rig::Meter m, int level)
{
    const rig::MeterRow& row = rig::MeterOf(m);
    double l = std::max<double>(level, row.points.front().level);
    if (row.clampHigh)
        l = std::min<double>(l, row.points.back().level);
    return along(row.points, l);
}

// The level the S-meter reads S9 (0 dB over it) at.
constexpr int s9Level()
{
    for (const rig::ScalePoint& p : rig::MeterOf(rig::Meter::S).points)
        if (p.value == 0)
            return static_cast<int>(p.level);
    return 0;
}

}  // namespace detail

// 0 is S0 (-54 dB), 120 is S9 (0 dB), 241 is S9+60 dB; held at those ends.
constexpr double SMeterDb(int level)
{
    return detail::reading(rig::Meter::S, level);
}

// S units 0..9: S9 and above is 9.
constexpr double SUnits(int level)
{
    constexpr int s9 = detail::s9Level();
    static_assert(s9 > 0, "the S-meter's scale marks S9");
    return std::clamp(level, 0, s9) * 9.0 / s9;
}

// 0 is 0 %, 143 is 50 %, 213 is 100 %; above 213 on along the last segment.
constexpr double PoPercent(int level)
{
    return detail::reading(rig::Meter::Po, level);
}

// 0 is 1.0, 48 is 1.5, 80 is 2.0, 120 is 3.0; above 120 on along the last segment.
constexpr double SwrRatio(int level)
{
    return detail::reading(rig::Meter::Swr, level);
}

// 0..120 is the zone the ALC should stay in: the fraction of it used, 0..1.
constexpr double AlcFraction(int level)
{
    return detail::reading(rig::Meter::Alc, level);
}

}  // namespace meter
