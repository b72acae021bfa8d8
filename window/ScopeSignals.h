// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strongest signals in a sweep, for the operator who hears the scope rather than sees it.
#include "rig/ScopeSweep.h"

#include <QString>

#include <vector>

// The sweep's amplitudes span 0..kScopeAmplitudeMax with no unit on the wire; the
// capabilities give no scale, so the whole range is taken as 80 dB (half a dB a step),
// about what the transceiver's own display shows top to bottom.
inline constexpr double kScopeDbPerStep = 80.0 / rig::kScopeAmplitudeMax;
// A peak this far over the floor counts as a signal.
inline constexpr double kScopeSignalDb = 6.0;

struct TScopeSignal {
    qint64 hz = 0;
    int point = 0;
    double dbOverFloor = 0;
};

// The floor: the median amplitude.
int ScopeFloor(const rig::TScopeSweep& sweep);
// The strongest signals, strongest first (equal ones lowest first), at most `most`: each run of
// points at least kScopeSignalDb over the floor is one signal, at its highest point.
std::vector<TScopeSignal> StrongestSignals(const rig::TScopeSweep& sweep, std::size_t most = 5);
// "Strongest: 14.074.300, 20 dB over the floor; 14.075.100, 12 dB"; "No signal over the floor".
QString StrongestText(const std::vector<TScopeSignal>& signalList);
