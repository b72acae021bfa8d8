// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One whole sweep of the spectrum scope, as the link assembled it from the transceiver's
// waveform frames (27 00). Pure data: no I/O.
#include "rig/Capabilities.h"

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace rig {

// How the scope places its edges (27 14 00 <m>).
enum class ScopeMode : quint8 {
    Centre = 0x00,        // around the tuned frequency, the span either side
    Fixed = 0x01,         // between the edges set on the transceiver (27 16)
    ScrollCentre = 0x02,  // around the tuned frequency, sent as its edges; the picture scrolls
    ScrollFixed = 0x03,   // fixed, likewise
};

// Sweep speed (27 1A 00 <s>).
enum class ScopeSpeed : quint8 { Fast = 0x00, Mid = 0x01, Slow = 0x02 };

// From the capabilities table, fixed at build time for the sweep's array.
inline constexpr std::size_t kScopePoints = static_cast<std::size_t>(Transceiver().scope.points);
inline constexpr quint8 kScopeAmplitudeMax = static_cast<quint8>(Transceiver().scope.amplitudeMax);

struct TScopeSweep {
    ScopeMode mode = ScopeMode::Centre;
    // The edges in hertz, lowHz < highHz. In centre mode the sweep carries the centre and
    // the half-width, and these are centre - span and centre + span. The lower edge may be
    // below 0 Hz (a wide span near the bottom of the range): it is kept as sent, negative,
    // so that point i stays at lowHz + i * (highHz - lowHz) / (kScopePoints - 1).
    qint64 lowHz = 0;
    qint64 highHz = 0;
    // The transceiver's flag: part of the span lies outside what it receives.
    bool outOfRange = false;
    // Lowest frequency first, 0..kScopeAmplitudeMax, higher is stronger. A byte above the
    // maximum is clamped to it; amplitudesClamped says how many were.
    std::array<quint8, kScopePoints> amplitudes{};
    int amplitudesClamped = 0;
    // When its last frame arrived: nanoseconds of the monotonic clock (std::chrono::steady_clock,
    // the clock QElapsedTimer reads on this system).
    qint64 timestampNs = 0;

    qint64 centreHz() const { return lowHz + (highHz - lowHz) / 2; }
    qint64 halfWidthHz() const { return (highHz - lowHz) / 2; }
    // The frequency of point 0..kScopePoints-1.
    qint64 hzAt(std::size_t point) const
    {
        return lowHz + static_cast<qint64>(point) * (highHz - lowHz) / static_cast<qint64>(kScopePoints - 1);
    }
};

}  // namespace rig
