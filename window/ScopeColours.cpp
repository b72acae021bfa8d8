// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScopeColours.h"

#include "rig/ScopeSweep.h"

#include <algorithm>
#include <cmath>

namespace {
// A point on the ramp: its position `at` in 0..1 and its colour there.
struct Anchor {
    double at;
    int r, g, b;
};
// Points along a perceptually even ramp from dark violet to yellow; straight lines between them.
constexpr std::array<Anchor, 9> kAnchors{{{0.000, 68, 1, 84},
                                          {0.125, 71, 44, 122},
                                          {0.250, 59, 82, 139},
                                          {0.375, 44, 114, 142},
                                          {0.500, 33, 145, 140},
                                          {0.625, 39, 173, 129},
                                          {0.750, 92, 200, 99},
                                          {0.875, 170, 220, 50},
                                          {1.000, 253, 231, 37}}};

// Finds the first anchor from index 1 whose position is at least t (stopping at the last), then
// mixes it with the one before. For t = 0.3: i = 3 (0.375), f = (0.3 - 0.25) / 0.125 = 0.4, giving
// r = 59 - 15 * 0.4 = 53, g = 82 + 32 * 0.4 = 94.8, rounded to 95, and b = 139 + 3 * 0.4 = 140.2,
// rounded to 140. For t = 0, f is 0, which is the first anchor exactly.
QRgb Ramp(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    std::size_t i = 1;
    while (i + 1 < kAnchors.size() && kAnchors[i].at < t)
        ++i;
    const Anchor& a = kAnchors[i - 1];
    const Anchor& b = kAnchors[i];
    const double f = (t - a.at) / (b.at - a.at);
    const auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

std::array<QRgb, 256> MakeTable()
{
    std::array<QRgb, 256> table{};
    for (std::size_t level = 0; level < table.size(); ++level)
        table[level] = Ramp(static_cast<double>(level) / rig::kScopeAmplitudeMax);
    return table;
}
}  // namespace

const std::array<QRgb, 256>& ScopeColourTable()
{
    // Built once, on the first call; C++ makes the initialisation of a function-local static run
    // exactly once, even across threads.
    static const std::array<QRgb, 256> table = MakeTable();
    return table;
}

QRgb ScopeColour(int amplitude)
{
    // The clamp keeps any int inside the table's 256 entries.
    return ScopeColourTable()[static_cast<std::size_t>(std::clamp(amplitude, 0, 255))];
}

double ScopeLuminance(QRgb colour)
{
    // Undoes the sRGB transfer curve for one channel before the three are weighted.
    const auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}
