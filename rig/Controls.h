// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The receive and transmit controls of the transceiver as one table: for each its
// command and sub-command, what kind of value it takes, the values allowed and the name
// civctl gives it; with the filter widths per mode and the range of the RIT/XIT offset.
// The link builds its frames from this table alone, so a second transceiver is a second
// table. Pure data: no I/O.
//
// On the wire a level is four packed-decimal digits 0000..0255 (01 28 for 128), an on/off
// one byte 00 or 01, and a choice one byte holding its value as two packed-decimal digits
// (the attenuator's 20 dB is 20). A read is the command without data, answered with it.
#include <QtGlobal>

#include <array>
#include <span>
#include <string_view>

namespace rig {

enum class TControl {
    // Levels 0..255.
    AfGain,
    RfGain,
    Squelch,
    PbtInner,
    PbtOuter,
    NbLevel,
    NrLevel,
    NotchPosition,
    MicGain,
    CompLevel,
    CwPitch,
    // Choices.
    Preamp,
    Attenuator,
    Agc,
    BreakIn,
    Tuner,
    // On or off.
    NoiseBlanker,
    NoiseReduction,
    AutoNotch,
    ManualNotch,
    Compressor,
    Vox,
    Monitor,
    RitOn,
    XitOn,
};

enum class ControlKind {
    Level,   // lowest..highest in steps of step, four packed-decimal digits
    OnOff,   // 0 or 1, one byte
    Choice,  // one of `choices`, one byte
};

// The command has no sub-command (the attenuator, 11).
inline constexpr int kNoSub = -1;
// Twin passband tuning at its centre.
inline constexpr int kPbtCentre = 128;

struct ControlChoice {
    int value;              // as the transceiver counts it; on the wire as two packed-decimal digits
    std::string_view name;  // as civctl names it
    // False for a value the transceiver reports but only a command of its own brings
    // about (the tuner's tuning, see TQVCIVPort::StartTuning).
    bool settable = true;
};

struct ControlRow {
    TControl id;
    std::string_view name;   // as civctl names it
    std::string_view title;  // as a panel labels it
    ControlKind kind;
    quint8 command;
    int sub;  // 0x00..0xFF, or kNoSub
    int lowest;
    int highest;
    int step;
    std::span<const ControlChoice> choices;  // a Choice's values, in order

    // Whether a set of this value may go out.
    constexpr bool allows(int value) const
    {
        switch (kind) {
        case ControlKind::Level: return value >= lowest && value <= highest && (value - lowest) % step == 0;
        case ControlKind::OnOff: return value == 0 || value == 1;
        case ControlKind::Choice:
            for (const ControlChoice& c : choices)
                if (c.value == value)
                    return c.settable;
            return false;
        }
        return false;
    }
    // Whether a read may report this value.
    constexpr bool reports(int value) const
    {
        if (kind != ControlKind::Choice)
            return value >= lowest && value <= highest;
        for (const ControlChoice& c : choices)
            if (c.value == value)
                return true;
        return false;
    }
    constexpr const ControlChoice* choice(int value) const
    {
        for (const ControlChoice& c : choices)
            if (c.value == value)
                return &c;
        return nullptr;
    }
    constexpr const ControlChoice* choiceNamed(std::string_view n) const
    {
        for (const ControlChoice& c : choices)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// A run of filter-width indices with the same step: index firstIndex is firstHz wide.
struct FilterWidthSegment {
    int firstIndex;
    int lastIndex;
    int firstHz;
    int stepHz;
};

// The widths 1A 03 sets in a mode; none when the mode's widths are fixed (FM refuses 1A 03).
struct FilterWidthRow {
    quint8 mode;
    std::span<const FilterWidthSegment> segments;
};

struct OffsetRange {
    int lowestHz;
    int highestHz;
};

struct ControlsTable {
    std::span<const ControlRow> rows;
    std::span<const FilterWidthRow> filterWidths;
    int widthIndexHighest;  // 1A 03 carries 00..this, whatever the mode
    // The one offset RIT and XIT (delta TX) share (21 00): hertz, four digits and a sign.
    OffsetRange ritOffset;
    // The longest a tuning (1C 01 02) keys the carrier before the transceiver answers.
    int tuningLongestMs;

    constexpr const ControlRow* row(TControl id) const
    {
        for (const ControlRow& r : rows)
            if (r.id == id)
                return &r;
        return nullptr;
    }
    constexpr const ControlRow* rowNamed(std::string_view name) const
    {
        for (const ControlRow& r : rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    // Nothing when the mode's widths are fixed or the mode is unknown.
    constexpr std::span<const FilterWidthSegment> widthsOf(quint8 mode) const
    {
        for (const FilterWidthRow& w : filterWidths)
            if (w.mode == mode)
                return w.segments;
        return {};
    }
    // The width of an index in a mode; -1 when the mode does not have it.
    constexpr int widthHz(quint8 mode, int index) const
    {
        for (const FilterWidthSegment& s : widthsOf(mode))
            if (index >= s.firstIndex && index <= s.lastIndex)
                return s.firstHz + (index - s.firstIndex) * s.stepHz;
        return -1;
    }
    // The index of a width in a mode; -1 when the mode has no such width.
    constexpr int widthIndex(quint8 mode, int hz) const
    {
        for (const FilterWidthSegment& s : widthsOf(mode)) {
            const int steps = hz - s.firstHz;
            if (steps >= 0 && steps % s.stepHz == 0 && s.firstIndex + steps / s.stepHz <= s.lastIndex)
                return s.firstIndex + steps / s.stepHz;
        }
        return -1;
    }
    constexpr bool takesWidth(quint8 mode) const { return !widthsOf(mode).empty(); }
    constexpr bool offsetInRange(int hz) const { return hz >= ritOffset.lowestHz && hz <= ritOffset.highestHz; }
};

namespace detail {
inline constexpr std::array<ControlChoice, 3> kPreamp{{{0, "off"}, {1, "p.amp1"}, {2, "p.amp2"}}};
inline constexpr std::array<ControlChoice, 2> kAttenuator{{{0, "off"}, {20, "20db"}}};
inline constexpr std::array<ControlChoice, 3> kAgc{{{1, "fast"}, {2, "mid"}, {3, "slow"}}};
inline constexpr std::array<ControlChoice, 3> kBreakIn{{{0, "off"}, {1, "semi"}, {2, "full"}}};
inline constexpr std::array<ControlChoice, 3> kTuner{{{0, "off"}, {1, "on"}, {2, "tuning", false}}};

constexpr ControlRow level(TControl id, std::string_view name, std::string_view title, quint8 command, int sub)
{
    return {id, name, title, ControlKind::Level, command, sub, 0, 255, 1, {}};
}
constexpr ControlRow onOff(TControl id, std::string_view name, std::string_view title, quint8 command, int sub)
{
    return {id, name, title, ControlKind::OnOff, command, sub, 0, 1, 1, {}};
}
constexpr ControlRow choice(TControl id, std::string_view name, std::string_view title, quint8 command, int sub,
                            std::span<const ControlChoice> values)
{
    return {id, name, title, ControlKind::Choice, command, sub, values.front().value, values.back().value, 1, values};
}

inline constexpr std::array<ControlRow, 25> kControlRows{{
    level(TControl::AfGain, "af", "AF gain", 0x14, 0x01),
    level(TControl::RfGain, "rf", "RF gain", 0x14, 0x02),
    level(TControl::Squelch, "sql", "Squelch", 0x14, 0x03),
    level(TControl::NrLevel, "nr-level", "NR level", 0x14, 0x06),
    level(TControl::PbtInner, "pbt-in", "PBT inner", 0x14, 0x07),
    level(TControl::PbtOuter, "pbt-out", "PBT outer", 0x14, 0x08),
    level(TControl::CwPitch, "cw-pitch", "CW pitch", 0x14, 0x09),
    level(TControl::MicGain, "mic", "MIC gain", 0x14, 0x0B),
    level(TControl::NotchPosition, "notch-pos", "Notch position", 0x14, 0x0D),
    level(TControl::CompLevel, "comp-level", "Compression level", 0x14, 0x0E),
    level(TControl::NbLevel, "nb-level", "NB level", 0x14, 0x12),
    choice(TControl::Attenuator, "att", "Attenuator", 0x11, kNoSub, kAttenuator),
    choice(TControl::Preamp, "preamp", "Preamp", 0x16, 0x02, kPreamp),
    choice(TControl::Agc, "agc", "AGC", 0x16, 0x12, kAgc),
    onOff(TControl::NoiseBlanker, "nb", "Noise blanker", 0x16, 0x22),
    onOff(TControl::NoiseReduction, "nr", "Noise reduction", 0x16, 0x40),
    onOff(TControl::AutoNotch, "anf", "Auto notch", 0x16, 0x41),
    onOff(TControl::Compressor, "comp", "Compressor", 0x16, 0x44),
    onOff(TControl::Monitor, "monitor", "Monitor", 0x16, 0x45),
    onOff(TControl::Vox, "vox", "VOX", 0x16, 0x46),
    choice(TControl::BreakIn, "break-in", "Break-in", 0x16, 0x47, kBreakIn),
    onOff(TControl::ManualNotch, "notch", "Manual notch", 0x16, 0x48),
    choice(TControl::Tuner, "tuner", "Antenna tuner", 0x1C, 0x01, kTuner),
    onOff(TControl::RitOn, "rit", "RIT", 0x21, 0x01),
    onOff(TControl::XitOn, "xit", "\u0394TX", 0x21, 0x02),
}};

// SSB, CW and RTTY: 50..500 Hz in 50 Hz steps, then 600..3600 Hz in 100 Hz steps.
inline constexpr std::array<FilterWidthSegment, 2> kNarrowWidths{{{0, 9, 50, 50}, {10, 40, 600, 100}}};
// AM: 200..10 000 Hz in 200 Hz steps.
inline constexpr std::array<FilterWidthSegment, 1> kAmWidths{{{0, 49, 200, 200}}};

// FM (05) has fixed widths and is not listed.
inline constexpr std::array<FilterWidthRow, 7> kFilterWidths{{
    {0x00, kNarrowWidths},
    {0x01, kNarrowWidths},
    {0x02, kAmWidths},
    {0x03, kNarrowWidths},
    {0x04, kNarrowWidths},
    {0x07, kNarrowWidths},
    {0x08, kNarrowWidths},
}};
}  // namespace detail

inline constexpr ControlsTable kControls{
    .rows = detail::kControlRows,
    .filterWidths = detail::kFilterWidths,
    .widthIndexHighest = 49,
    .ritOffset = {-9999, 9999},
    .tuningLongestMs = 4000,
};

}  // namespace rig
