// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScopeSignals.h"

#include "window/OperatingPanel.h"

#include <algorithm>
#include <cmath>

// The floor is the median amplitude. The sweep is copied first because std::nth_element reorders
// the array it works on.
int ScopeFloor(const rig::TScopeSweep& sweep)
{
    std::array<quint8, rig::kScopePoints> sorted = sweep.amplitudes;
    // The element at index size/2 is the median. With an even count this is the upper of the two
    // middle values.
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

std::vector<TScopeSignal> StrongestSignals(const rig::TScopeSweep& sweep, std::size_t most)
{
    const int floor = ScopeFloor(sweep);
    // The threshold in amplitude steps is rounded up, so a signal must reach at least
    // kScopeSignalDb. At half a dB a step, 6 dB is 12 steps: a floor of 30 gives 42.
    const int over = floor + static_cast<int>(std::ceil(kScopeSignalDb / kScopeDbPerStep));
    std::vector<TScopeSignal> found;
    std::size_t i = 0;
    while (i < rig::kScopePoints) {
        if (sweep.amplitudes[i] < over) {
            ++i;
            continue;
        }
        std::size_t top = i;
        // The loop leaves i past the end of the run, so the outer loop resumes after it. The
        // strict > keeps the first of equal highest points.
        for (; i < rig::kScopePoints && sweep.amplitudes[i] >= over; ++i)
            if (sweep.amplitudes[i] > sweep.amplitudes[top])
                top = i;
        found.push_back({sweep.hzAt(top), static_cast<int>(top), (sweep.amplitudes[top] - floor) * kScopeDbPerStep});
    }
    // The stable sort keeps signals of equal strength in the order found, lowest point first.
    std::stable_sort(found.begin(), found.end(),
                     [](const TScopeSignal& a, const TScopeSignal& b) { return a.dbOverFloor > b.dbOverFloor; });
    if (found.size() > most)
        found.resize(most);
    return found;
}

QString StrongestText(const std::vector<TScopeSignal>& signalList)
{
    if (signalList.empty())
        return QStringLiteral("No signal over the floor");
    QString text = QStringLiteral("Strongest: ");
    for (std::size_t i = 0; i < signalList.size(); ++i) {
        const TScopeSignal& s = signalList[i];
        if (i > 0)
            text += QStringLiteral("; ");
        // Shown to the nearest 10 Hz, as the read-out shows frequencies.
        const qint64 hz = (s.hz + 5) / 10 * 10;
        // The dB figure is rounded to a whole number. Only the first entry carries " over the
        // floor".
        text += QStringLiteral("%1, %2 dB").arg(TxFrequencyText(hz)).arg(std::lround(s.dbOverFloor));
        if (i == 0)
            text += QStringLiteral(" over the floor");
    }
    return text;
}
