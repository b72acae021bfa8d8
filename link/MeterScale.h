// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meters' levels (0..255) in the units an operator reads, along straight lines
// between the points the transceiver's scales are marked at.
#include <algorithm>

namespace meter {

namespace detail {

struct Point {
    double level;
    double value;
};

// Straight between neighbouring points; before the first and past the last, on along
// the nearest segment.
template <int N>
constexpr double along(const Point (&points)[N], double level)
{
    int i = 0;
    while (i < N - 2 && level > points[i + 1].level)
        ++i;
    const Point& a = points[i];
    const Point& b = points[i + 1];
    return a.value + (level - a.level) * (b.value - a.value) / (b.level - a.level);
}

}  // namespace detail

// 0 is S0 (-54 dB), 120 is S9 (0 dB), 241 is S9+60 dB; held at those ends.
constexpr double SMeterDb(int level)
{
    constexpr detail::Point points[] = {{0, -54}, {120, 0}, {241, 60}};
    return detail::along(points, std::clamp(level, 0, 241));
}

// S units 0..9: S9 and above is 9.
constexpr double SUnits(int level)
{
    return std::clamp(level, 0, 120) * 9.0 / 120.0;
}

// 0 is 0 %, 143 is 50 %, 213 is 100 %; above 213 on along the last segment.
constexpr double PoPercent(int level)
{
    constexpr detail::Point points[] = {{0, 0}, {143, 50}, {213, 100}};
    return detail::along(points, std::max(level, 0));
}

// 0 is 1.0, 48 is 1.5, 80 is 2.0, 120 is 3.0; above 120 on along the last segment.
constexpr double SwrRatio(int level)
{
    constexpr detail::Point points[] = {{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}};
    return detail::along(points, std::max(level, 0));
}

// 0..120 is the zone the ALC should stay in: the fraction of it used, 0..1.
constexpr double AlcFraction(int level)
{
    return std::clamp(level, 0, 120) / 120.0;
}

}  // namespace meter
