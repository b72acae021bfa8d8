// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The levels the server answers (l) and sets (L), named once: \dump_state, \dump_caps
// and "l ?" advertise what is here, and nothing else.
#include "rig/Capabilities.h"

#include <QString>

#include <optional>
#include <span>
#include <string_view>

// How a level of the controls table reads to a client.
enum class TRigLevelScale {
    Own,       // not a control: its own handler (the power, the meters, the keyer)
    Fraction,  // 0..255 as 0..1
    Preamp,    // 0, 10, 20 dB for off, p.amp1, p.amp2
    Att,       // dB, as the transceiver counts it
    Agc,       // the protocol's numbers: 2 fast, 5 medium, 3 slow
    CwPitch,   // hertz, 300..900 over 0..255
};

struct TRigLevel {
    std::string_view name;
    int bit;        // its bit in the protocol's level masks
    bool settable;  // every level here can be read
    TRigLevelScale scale = TRigLevelScale::Own;
    rig::TControl control = rig::TControl::AfGain;  // for a scale other than Own
};

// A function (u/U) of the controls table: on while the control holds `on`.
struct TRigFunc {
    std::string_view name;
    int bit;  // its bit in the protocol's function masks
    rig::TControl control;
    int on;
};

namespace riglevels {

std::span<const TRigLevel> Levels();
// The names, blank-separated: all of them, or those that can be set.
QString Names(bool settable);
// The protocol's mask of them, as \dump_state gives it ("0x5000").
QString MaskText(bool settable);
const TRigLevel* LevelNamed(const QString& name);
// A control's value as a client reads it; nothing when the value has no such reading.
QString ControlText(const TRigLevel& level, int value);
// A client's value as the control takes it; nothing when it is none.
std::optional<int> ControlValue(const TRigLevel& level, const QString& text);

std::span<const TRigFunc> Funcs();
const TRigFunc* FuncNamed(const QString& name);
QString FuncNames();
QString FuncMaskText();

// A meter's level (0..255) in the units its scale is marked in (rig/Capabilities.h):
// straight between the scale's points; past the last one held there or on along the last
// segment, as the table says; below 0 as 0.
double MeterValue(rig::Meter meter, int level);
// A meter's value as a client reads it: two decimals at most, "1.5", "0.33", "1.0".
QString MeterText(double value);

}  // namespace riglevels
