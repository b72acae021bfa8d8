// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the transceiver is: its address, ranges, modes, filters, meters, levels and the
// rest, one row of facts that the link, the radio layer, the window, the server and
// civctl all read. A second transceiver of the family would be a second row.
// Pure data: no I/O, nothing of Qt beyond its integer types.
#include "rig/Controls.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace rig {

// A point on a meter's scale: the level the transceiver sends (0..255) and what it reads.
struct ScalePoint {
    double level;
    double value;
};

enum class Meter { S, Po, Swr, Alc, Count };

struct MeterRow {
    Meter meter;
    std::string_view name;  // as civctl names it
    quint8 sub;             // 15 <sub>
    std::span<const ScalePoint> points;
    // Held at these levels (S, ALC), or going on along the last segment past them.
    bool clampHigh;
};

struct ModeRow {
    std::string_view serverName;  // as the network protocol names it
    std::string_view serverData;  // its name with the data mode on; "" when it has none
    std::string_view windowName;  // as the window's list shows it
    quint8 code;                  // the transceiver's mode code
    std::array<int, 3> filterHz;  // FIL1..FIL3, each mode's normal filter first
    bool takesData;               // the data mode (1A 06) may be on in it
};

struct RigOnRun {
    int bitsPerSecond;
    int run;  // FE bytes of the wake-up preamble at up to this rate
};

// A level set with four packed-decimal digits 0000..0255.
struct LevelRange {
    int lowest;
    int highest;
};

// Memory channels: 1..numbered are plain channels, the two after them the scan edges P1
// and P2. Tones are kept in tenths of a hertz as three packed-decimal bytes; any value in
// lowest..highest is taken (the transceiver's own list is not enforced here).
struct ChannelCaps {
    int count;        // channel numbers 1..count
    int numbered;     // 1..numbered are plain channels; numbered+1 is P1, numbered+2 P2
    int nameLength;   // printable ASCII, padded with spaces
    int selectMarks;  // marks *1..*selectMarks; 0 is none
    int lowestToneDeciHz;
    int highestToneDeciHz;
};

// The spectrum scope (command 27): what it shows and how it is set. A sweep comes as
// `divisions` frames: the first carries the mode and the edges, the others the
// `points` amplitudes (pointsPerDivision each, the last one the rest), 0..amplitudeMax.
struct ScopeCaps {
    std::span<const qint64> spansHz;  // the half-widths it offers, narrowest first
    int modes;                        // 0 centre, 1 fixed, 2 scroll-centre, 3 scroll-fixed
    int speeds;                       // 0 fast, 1 mid, 2 slow
    int lowestRefTenthsDb;            // reference level (27 19), in tenths of a dB
    int highestRefTenthsDb;
    int refStepTenthsDb;
    int fixedEdges;  // edge sets 1..fixedEdges (27 16)
    int amplitudeMax;
    int points;
    int divisions;
    int pointsPerDivision;
    int sweepWireBytes;  // every frame of one sweep on the wire
};

struct Capabilities {
    std::string_view name;
    quint8 address;     // the transceiver's own CI-V address
    quint8 controller;  // the address this program speaks from
    qint64 lowestHz;    // what it tunes
    qint64 highestHz;
    qint64 txLowestHz;  // what it transmits on
    qint64 txHighestHz;
    int tuningStepHz;  // the smallest step the protocol's clients are offered
    int lowestWatts;
    int fullWatts;     // at power level 255
    LevelRange power;  // power setting (14 0A)
    int filters;       // FIL1..FILn
    int dataModes;     // data mode 0 (off) .. dataModes (1A 06)
    int lowestWpm;     // the keyer (14 0C)
    int highestWpm;
    int cwFrameChars;  // CW text per frame (17)
    std::span<const ModeRow> modes;
    std::span<const MeterRow> meters;
    std::span<const RigOnRun> rigOnRuns;
    int rigOnLongestRun;
    ChannelCaps channels;  // memory channels
    ControlsTable controls;  // receive and transmit controls, filter widths, RIT/XIT (rig/Controls.h)
    ScopeCaps scope;
};

namespace detail {
inline constexpr std::array<ScalePoint, 3> kSPoints{{{0, -54}, {120, 0}, {241, 60}}};   // dB over S9
inline constexpr std::array<ScalePoint, 3> kPoPoints{{{0, 0}, {143, 50}, {213, 100}}};  // per cent
inline constexpr std::array<ScalePoint, 4> kSwrPoints{{{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}}};
inline constexpr std::array<ScalePoint, 2> kAlcPoints{{{0, 0}, {120, 1}}};  // of its zone

inline constexpr std::array<MeterRow, 4> kMeters{{
    {Meter::S, "S", 0x02, kSPoints, true},
    {Meter::Po, "Po", 0x11, kPoPoints, false},
    {Meter::Swr, "SWR", 0x12, kSwrPoints, false},
    {Meter::Alc, "ALC", 0x13, kAlcPoints, true},
}};

inline constexpr std::array<int, 3> kSsb{3000, 2400, 1800};
inline constexpr std::array<int, 3> kCw{1200, 500, 250};
inline constexpr std::array<int, 3> kRtty{2400, 500, 250};
inline constexpr std::array<int, 3> kAm{9000, 6000, 3000};
inline constexpr std::array<int, 3> kFm{15000, 10000, 7000};

inline constexpr std::array<ModeRow, 8> kModes{{
    {"LSB", "PKTLSB", "LSB", 0x00, kSsb, true},
    {"USB", "PKTUSB", "USB", 0x01, kSsb, true},
    {"AM", "PKTAM", "AM", 0x02, kAm, true},
    {"CW", "", "CW", 0x03, kCw, false},
    {"RTTY", "", "RTTY", 0x04, kRtty, false},
    {"FM", "PKTFM", "FM", 0x05, kFm, true},
    {"CWR", "", "CW-R", 0x07, kCw, false},
    {"RTTYR", "", "RTTY-R", 0x08, kRtty, false},
}};

// The run the transceiver documents for each rate; a rate between two takes the higher
// one's. At 9600 the link has always sent 16, more than the 13 asked for.
inline constexpr std::array<RigOnRun, 6> kRigOnRuns{
    {{4800, 7}, {9600, 16}, {19200, 25}, {38400, 50}, {57600, 75}, {115200, 150}}};
inline constexpr std::array<qint64, 8> kScopeSpans{2'500, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 500'000};
}  // namespace detail

inline constexpr Capabilities kTransceiver{
    .name = "CI-V transceiver",
    .address = 0x94,
    .controller = 0xE0,
    .lowestHz = 30'000,
    .highestHz = 74'800'000,
    .txLowestHz = 1'800'000,
    .txHighestHz = 54'000'000,
    .tuningStepHz = 10,
    .lowestWatts = 2,
    .fullWatts = 100,
    .power = {0, 255},
    .filters = 3,
    .dataModes = 3,
    .lowestWpm = 6,
    .highestWpm = 48,
    .cwFrameChars = 30,
    .modes = detail::kModes,
    .meters = detail::kMeters,
    .rigOnRuns = detail::kRigOnRuns,
    .rigOnLongestRun = 150,
    .channels = {.count = 101,
                 .numbered = 99,
                 .nameLength = 10,
                 .selectMarks = 3,
                 .lowestToneDeciHz = 0,
                 .highestToneDeciHz = 99'999},
    .controls = kControls,
    // 22 bytes for the first frame, 60 for each of nine full ones, 35 for the last.
    .scope = {.spansHz = detail::kScopeSpans,
              .modes = 4,
              .speeds = 3,
              .lowestRefTenthsDb = -200,
              .highestRefTenthsDb = 200,
              .refStepTenthsDb = 5,
              .fixedEdges = 4,
              .amplitudeMax = 160,
              .points = 475,
              .divisions = 11,
              .pointsPerDivision = 50,
              .sweepWireBytes = 597},
};

// The transceiver this program runs.
constexpr const Capabilities& Transceiver()
{
    return kTransceiver;
}

constexpr bool InRange(qint64 hz, const Capabilities& caps = Transceiver())
{
    return hz >= caps.lowestHz && hz <= caps.highestHz;
}

constexpr const ModeRow* ModeByCode(quint8 code, const Capabilities& caps = Transceiver())
{
    for (const ModeRow& m : caps.modes)
        if (m.code == code)
            return &m;
    return nullptr;
}

constexpr const ModeRow* ModeByWindowName(std::string_view name, const Capabilities& caps = Transceiver())
{
    for (const ModeRow& m : caps.modes)
        if (m.windowName == name)
            return &m;
    return nullptr;
}

constexpr bool IsFilter(int filter, const Capabilities& caps = Transceiver())
{
    return filter >= 1 && filter <= caps.filters;
}

constexpr const MeterRow& MeterOf(Meter m, const Capabilities& caps = Transceiver())
{
    for (const MeterRow& row : caps.meters)
        if (row.meter == m)
            return row;
    return caps.meters.front();
}

// The FE run Rig ON sends ahead of its frame at this bit rate; an unknown rate gets the
// longest, since too long costs only wire time.
constexpr int WakeUpRun(int bitsPerSecond, const Capabilities& caps = Transceiver())
{
    if (bitsPerSecond <= 0)
        return caps.rigOnLongestRun;
    for (const RigOnRun& r : caps.rigOnRuns)
        if (bitsPerSecond <= r.bitsPerSecond)
            return r.run;
    return caps.rigOnLongestRun;
}

// One of the half-widths the scope offers (27 15).
constexpr bool IsScopeSpan(qint64 halfWidthHz, const Capabilities& caps = Transceiver())
{
    for (qint64 span : caps.scope.spansHz)
        if (span == halfWidthHz)
            return true;
    return false;
}

// A reference level the scope takes: in range and on its step.
constexpr bool IsScopeReferenceLevel(int tenthsDb, const Capabilities& caps = Transceiver())
{
    const ScopeCaps& s = caps.scope;
    return tenthsDb >= s.lowestRefTenthsDb && tenthsDb <= s.highestRefTenthsDb && tenthsDb % s.refStepTenthsDb == 0;
}

}  // namespace rig
