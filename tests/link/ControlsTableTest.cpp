// SPDX-License-Identifier: GPL-3.0-or-later
// The controls table itself: one row per control, names civctl can tell apart, and the
// filter widths and their indices each other's inverse.
#include "rig/Capabilities.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
using civtest::PrintTo;

using rig::TControl;

// The tests read the table through a default-constructed rig::Transceiver, so every expectation is
// about that transceiver's built-in rows and width steps.
const rig::ControlsTable& table()
{
    return rig::Transceiver().controls;
}

// Usable where a constant is needed.
static_assert(rig::Transceiver().controls.widthHz(0x01, 34) == 3000);
// The compiler evaluates both checks. In mode 0x01, index 34 lies on the 100 Hz run that starts at
// 600 Hz at index 10, so 600 + 24 × 100 = 3000. The attenuator allows 20.
static_assert(rig::Transceiver().controls.row(TControl::Attenuator)->allows(20));

TEST(ControlsTable, EveryControlHasOneRowAndAName)
{
    std::set<std::string_view> names;
    std::set<std::pair<int, int>> commands;
    // The ids are walked as plain integers from 0 to XitOn. Each one must give its own row, a name
    // not seen before and a (command, sub) pair not seen before, and rowNamed must lead back to
    // that same row.
    for (int id = 0; id <= int(TControl::XitOn); ++id) {
        const rig::ControlRow* row = table().row(TControl(id));
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(int(row->id), id);
        EXPECT_TRUE(names.insert(row->name).second) << row->name;
        EXPECT_TRUE(commands.insert({row->command, row->sub}).second) << row->name;
        EXPECT_EQ(table().rowNamed(row->name), row);
        EXPECT_FALSE(row->title.empty());
        // A Choice row and a non-empty choice list go together in both directions: no choice row
        // without choices, and no choices on any other kind.
        EXPECT_EQ(row->kind == rig::ControlKind::Choice, !row->choices.empty()) << row->name;
    }
    // Every name in the loop was unique, so equal sizes mean the table holds no row beyond the
    // walked ids.
    EXPECT_EQ(names.size(), table().rows.size());
    EXPECT_EQ(table().rowNamed("no-such-control"), nullptr);
}

// One case: a mode byte and a width index, and the hertz widthHz should give for them.
struct Width {
    std::string name;
    quint8 mode;
    int index;
    int hz;  // -1: the mode has no such index
};

class FilterWidthTest : public ::testing::TestWithParam<Width> {};

TEST_P(FilterWidthTest, IndexAndHertz)
{
    const Width& c = GetParam();
    EXPECT_EQ(table().widthHz(c.mode, c.index), c.hz);
    // The reverse lookup is checked only for real widths, because -1 has no index to map back to.
    if (c.hz > 0) {
        EXPECT_EQ(table().widthIndex(c.mode, c.hz), c.index);
    }
}

// USB runs in 50 Hz steps from 50 at index 0 to 500 at index 9. It then runs in 100 Hz steps from
// 600 at index 10 to 3600 at index 40, so 2400 is 600 + 18 × 100 at index 28. AM runs in 200 Hz
// steps, so 200 + 44 × 200 = 9000. CW follows USB's first run: 50 + 4 × 50 = 250.
INSTANTIATE_TEST_SUITE_P(Modes, FilterWidthTest,
                         ::testing::Values(Width{"USB narrowest", 0x01, 0, 50}, Width{"USB 500", 0x01, 9, 500},
                                           Width{"USB 600", 0x01, 10, 600}, Width{"USB widest", 0x01, 40, 3600},
                                           Width{"USB past the widest", 0x01, 41, -1},
                                           Width{"LSB 2400", 0x00, 28, 2400}, Width{"CW 250", 0x03, 4, 250},
                                           Width{"CW-R 1200", 0x07, 16, 1200}, Width{"RTTY-R 2400", 0x08, 28, 2400},
                                           Width{"AM narrowest", 0x02, 0, 200}, Width{"AM 9000", 0x02, 44, 9000},
                                           Width{"AM widest", 0x02, 49, 10000},
                                           Width{"AM past the widest", 0x02, 50, -1}, Width{"FM fixed", 0x05, 10, -1},
                                           Width{"unknown mode", 0x06, 10, -1}, Width{"negative index", 0x01, -1, -1}),
                         RowName{});

TEST(ControlsTable, WidthsOffTheStepsHaveNoIndex)
{
    EXPECT_EQ(table().widthIndex(0x01, 550), -1);   // between the two runs of steps
    EXPECT_EQ(table().widthIndex(0x01, 2450), -1);  // off the 100 Hz step
    EXPECT_EQ(table().widthIndex(0x02, 300), -1);
    // FM takes no width, so even a width that other modes have gets no index.
    EXPECT_EQ(table().widthIndex(0x05, 15000), -1);
    EXPECT_EQ(table().widthIndex(0x01, 0), -1);
    EXPECT_FALSE(table().takesWidth(0x05));
    EXPECT_TRUE(table().takesWidth(0x02));
}

TEST(ControlsTable, OffsetRangeAndChoices)
{
    EXPECT_TRUE(table().offsetInRange(-9999));
    EXPECT_TRUE(table().offsetInRange(9999));
    EXPECT_FALSE(table().offsetInRange(10000));
    EXPECT_FALSE(table().offsetInRange(-10000));
    // The tuner reports value 2 but refuses it as a setting. That value is the choice named
    // "tuning".
    const rig::ControlRow& tuner = *table().row(TControl::Tuner);
    EXPECT_TRUE(tuner.reports(2));
    EXPECT_FALSE(tuner.allows(2));
    EXPECT_EQ(tuner.choiceNamed("tuning")->value, 2);
    const rig::ControlRow& af = *table().row(TControl::AfGain);
    EXPECT_TRUE(af.allows(0));
    EXPECT_TRUE(af.allows(255));
    EXPECT_FALSE(af.allows(256));
    // Preamp choices are looked up by value, and value 3 has no choice.
    EXPECT_EQ(table().row(TControl::Preamp)->choice(2)->name, "p.amp2");
    EXPECT_EQ(table().row(TControl::Preamp)->choice(3), nullptr);
}

}  // namespace
