// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meters' levels (0..255) in the units an operator reads, along straight lines
// between the points the transceiver's scales are marked at (rig/Capabilities.h).
#include "rig/Capabilities.h"

#include <algorithm>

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

// The other way: the level a value is read at, on along the nearest segment past the ends.
constexpr double levelAlong(std::span<const rig::ScalePoint> points, double value)
{
    size_t i = 0;
    while (i + 2 < points.size() && value > points[i + 1].value)
        ++i;
    const rig::ScalePoint& a = points[i];
    const rig::ScalePoint& b = points[i + 1];
    return a.level + (value - a.value) * (b.level - a.level) / (b.value - a.value);
}

}  // namespace detail

// What a meter reads at a level: held at its scale's ends where the table says so, else
// held below its first point only.
constexpr double Reading(rig::Meter m, double level)
{
    const rig::MeterRow& row = rig::MeterOf(m);
    const double lowest = row.points.front().level;
    const double highest = row.points.back().level;
    const double l = row.clampHigh ? std::clamp(level, lowest, highest) : std::max(level, lowest);
    return detail::along(row.points, l);
}

// The level at which a meter reads `value`, within or past its marked points.
constexpr double LevelOf(rig::Meter m, double value)
{
    return detail::levelAlong(rig::MeterOf(m).points, value);
}

// The level of the last point on a meter's scale.
constexpr double TopLevel(rig::Meter m)
{
    return rig::MeterOf(m).points.back().level;
}

// dB over S9: S0 (-54 dB) to S9+60 dB, held at those ends.
constexpr double SMeterDb(int level)
{
    return Reading(rig::Meter::S, level);
}

// S units 0..9: S9 (0 dB) and above is 9.
constexpr double SUnits(int level)
{
    const double s9 = LevelOf(rig::Meter::S, 0);
    return std::clamp(static_cast<double>(level), 0.0, s9) * 9.0 / s9;
}

// Per cent of full power; past full on along the last segment.
constexpr double PoPercent(int level)
{
    return Reading(rig::Meter::Po, level);
}

// The standing-wave ratio; past the last point on along the last segment.
constexpr double SwrRatio(int level)
{
    return Reading(rig::Meter::Swr, level);
}

// The fraction of the zone the ALC should stay in, 0..1.
constexpr double AlcFraction(int level)
{
    return Reading(rig::Meter::Alc, level);
}

}  // namespace meter
