// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated transceiver's spectrum scope: its settings (command 27) and the frames of
// its sweeps. Encoded here with code of its own, apart from the link's assembler.
//
// Scope on/off 27 10 <00/01>, waveform output 27 11 <00/01> (both read without data);
// mode 27 14 00 <00 centre, 01 fixed, 02 scroll-centre, 03 scroll-fixed>; span
// 27 15 00 <five bytes>, the half-width: 2.5, 5, 10, 25, 50, 100, 250 or 500 kHz; fixed
// edge set 27 16 00 <01..04>; hold 27 17 00 <00/01>; reference level 27 19 00 <two
// bytes of tenths of a dB> <00 +, 01 -> from -20.0 to +20.0 in 0.5 dB steps; speed
// 27 1A 00 <00 fast, 01 mid, 02 slow>. Each setting reads back with the same command
// without its data. Anything else is FA.
//
// While the scope and its output are both on, sweeps go to every listener (00), each as
// 11 frames 27 00 00 <division> 11 ..: division 01 the mode, the frequencies (centre and
// half-width in centre mode, the lower and upper edge otherwise, a lower edge below 0 Hz
// with F as its highest digit) and the out-of-range flag; 02..10 fifty amplitudes each,
// 11 the last 25. 597 bytes a sweep.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <random>

namespace civsim {

inline constexpr int kScopePoints = 475;
inline constexpr int kScopeDivisions = 11;
inline constexpr int kScopePointsPerDivision = 50;
inline constexpr int kScopeAmplitudeMax = 160;
inline constexpr int kScopeSweepBytes = 597;
// What the scope receives; a span that leaves it raises the out-of-range flag.
inline constexpr qint64 kScopeLowestHz = 30'000;
inline constexpr qint64 kScopeHighestHz = 74'800'000;
// Every sweep shows a carrier this far above the tuned frequency.
inline constexpr qint64 kScopeCarrierOffsetHz = 1'500;
inline constexpr int kScopeCarrierLevel = 90;
inline constexpr int kScopeTransmitLevel = 150;
inline constexpr int kScopeNoiseFloor = 25;

struct ScopeSignal {
    qint64 hz = 0;
    int level = 0;  // 0..160, as it shows on the scope
};

enum class ScopeFault { None, DropDivision, BadDivision };

struct ScopeState {
    bool on = false;
    bool output = false;
    quint8 mode = 0x00;
    qint64 spanHz = 25'000;  // half-width
    quint8 speed = 0x00;
    bool hold = false;
    int referenceTenthsDb = 0;
    int fixedEdge = 1;  // 1..4
    // The edge sets of fixed mode, lower and upper edge in hertz.
    std::array<std::array<qint64, 2>, 4> fixedEdges{
        {{14'000'000, 14'100'000}, {14'000'000, 14'350'000}, {7'000'000, 7'200'000}, {3'500'000, 3'800'000}}};
    QList<ScopeSignal> signalList;
    std::array<quint8, kScopePoints> held{};  // the picture hold keeps
    bool hasHeld = false;
    quint64 sweepsSent = 0;

    bool sending() const { return on && output; }
};

// The reply to a scope command; `data` is what follows the 27.
QByteArray answerScope(ScopeState& scope, const QByteArray& data);

// One of the eight half-widths.
bool isScopeSpan(qint64 halfWidthHz);

// The edges a sweep shows for a tuned frequency.
struct ScopeEdges {
    qint64 lowHz = 0;
    qint64 highHz = 0;
    bool outOfRange = false;
};
ScopeEdges scopeEdges(const ScopeState& scope, qint64 tunedHz);

// What the scope shows: noise, the carrier, the signals, and while on the air the
// transmitter's own signal around `transmitHz`. The reference level lifts or lowers the
// trace by two steps a dB. Points outside what it receives read 0.
std::array<quint8, kScopePoints> scopeAmplitudes(const ScopeState& scope, const ScopeEdges& edges, qint64 tunedHz,
                                                 std::optional<qint64> transmitHz, std::mt19937& random);

// The 11 frames of one sweep, from `from` to every listener. A fault drops one division
// or spoils one division's number (chosen by `random`).
QList<QByteArray> scopeSweepFrames(const ScopeState& scope, const ScopeEdges& edges,
                                   const std::array<quint8, kScopePoints>& amplitudes, quint8 from, ScopeFault fault,
                                   std::mt19937& random);

// A frequency field; a negative one carries F as its highest digit.
std::array<quint8, 5> scopeFrequencyField(qint64 hz);

}  // namespace civsim
