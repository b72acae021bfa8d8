// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The levels the server answers (l) and sets (L), named once: \dump_state, \dump_caps
// and "l ?" advertise what is here, and nothing else.
#include "rig/Capabilities.h"

#include <QString>

#include <span>
#include <string_view>

struct TRigLevel {
    std::string_view name;
    int bit;        // its bit in the protocol's level masks
    bool settable;  // every level here can be read
};

namespace riglevels {

std::span<const TRigLevel> Levels();
// The names, blank-separated: all of them, or those that can be set.
QString Names(bool settable);
// The protocol's mask of them, as \dump_state gives it ("0x5000").
QString MaskText(bool settable);
// A meter's level (0..255) in the units its scale is marked in (rig/Capabilities.h):
// straight between the scale's points; past the last one held there or on along the last
// segment, as the table says; below 0 as 0.
double MeterValue(rig::Meter meter, int level);
// A meter's value as a client reads it: two decimals at most, "1.5", "0.33", "1.0".
QString MeterText(double value);

}  // namespace riglevels
