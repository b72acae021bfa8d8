// SPDX-License-Identifier: GPL-3.0-or-later
// The meter levels in dB, S units, per cent, ratio and fraction: at the marked points,
// between them, and past the ends.
#include "rig/MeterScale.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using civtest::PrintTo;

// Usable where a constant is needed.
static_assert(meter::SMeterDb(120) == 0.0);
// Both assertions are checked at compile time, so these conversions can be evaluated as constant
// expressions.
static_assert(meter::SwrRatio(0) == 1.0);

struct Point {
    std::string name;
    // A plain function pointer taking the raw meter level.
    double (*convert)(int);
    int level;
    double expected;
};

class MeterScaleTest : public ::testing::TestWithParam<Point> {};

TEST_P(MeterScaleTest, ConvertsAlongStraightLines)
{
    const Point& c = GetParam();
    // Checked to within 1e-9, since results such as 60 * 61 / 121 are not exact in binary floating
    // point.
    EXPECT_NEAR(c.convert(c.level), c.expected, 1e-9);
}

// Each wrapper gives a row one double(int) function to point at.
double sDb(int l)
{
    return meter::SMeterDb(l);
}
double sUnits(int l)
{
    return meter::SUnits(l);
}
double po(int l)
{
    return meter::PoPercent(l);
}
double swr(int l)
{
    return meter::SwrRatio(l);
}
double alc(int l)
{
    return meter::AlcFraction(l);
}

// Each scale is straight lines between marked points. Level 181 is 61 of the 121 steps from S9
// (120) to S9+60 (241), so 60 * 61 / 121 dB. SWR past 120 keeps the 2.0 to 3.0 slope of 1/40 per
// step, so 160 gives 4.0 and 255 gives 6.375. Po past 213 keeps the slope of 50 per 70 steps, so
// 255 gives 130.
INSTANTIATE_TEST_SUITE_P(
    Levels, MeterScaleTest,
    ::testing::Values(Point{"S0 is -54 dB", sDb, 0, -54}, Point{"S9 is 0 dB", sDb, 120, 0},
                      Point{"S9+60 dB", sDb, 241, 60}, Point{"halfway to S9", sDb, 60, -27},
                      Point{"between S9 and S9+60", sDb, 181, 60.0 * 61 / 121}, Point{"held at S9+60", sDb, 255, 60},
                      Point{"held at S0", sDb, -4, -54}, Point{"S0", sUnits, 0, 0}, Point{"S9", sUnits, 120, 9},
                      Point{"S6", sUnits, 80, 6}, Point{"between S units", sUnits, 100, 7.5},
                      Point{"above S9 stays S9", sUnits, 200, 9}, Point{"no Po", po, 0, 0},
                      Point{"half power", po, 143, 50}, Point{"full power", po, 213, 100},
                      Point{"below half", po, 100, 100 * 50.0 / 143}, Point{"between half and full", po, 178, 75},
                      Point{"past full on the last slope", po, 255, 130}, Point{"SWR 1.0", swr, 0, 1.0},
                      Point{"SWR 1.5", swr, 48, 1.5}, Point{"SWR 2.0", swr, 80, 2.0}, Point{"SWR 3.0", swr, 120, 3.0},
                      Point{"SWR between 1.0 and 1.5", swr, 24, 1.25}, Point{"SWR between 1.5 and 2.0", swr, 64, 1.75},
                      Point{"SWR between 2.0 and 3.0", swr, 100, 2.5},
                      Point{"SWR past 3.0 on the last slope", swr, 160, 4.0}, Point{"SWR at the top", swr, 255, 6.375},
                      Point{"no ALC", alc, 0, 0}, Point{"half the ALC zone", alc, 60, 0.5},
                      Point{"the whole zone", alc, 120, 1}, Point{"ALC past the zone is held", alc, 200, 1}),
    RowName{});

// The S meter is only checked not to fall, since it is held flat past 241. Po and SWR must rise at
// every step up to 255. ALC is held at 1 past 120 and is not checked here.
TEST(MeterScale, RisesWithTheLevel)
{
    for (int level = 1; level <= 255; ++level) {
        EXPECT_GE(meter::SMeterDb(level), meter::SMeterDb(level - 1)) << level;
        EXPECT_GT(meter::PoPercent(level), meter::PoPercent(level - 1)) << level;
        EXPECT_GT(meter::SwrRatio(level), meter::SwrRatio(level - 1)) << level;
    }
}

}  // namespace
