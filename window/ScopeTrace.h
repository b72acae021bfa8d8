// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope's trace and its frequency axis: the sweep as one polyline, the tuned frequency as
// a line, the filter's passband shaded, labels along the axis and the edges and span as text.
// The polyline's points are kept from one sweep to the next: painting allocates nothing.
#include "rig/ScopeSweep.h"

#include <QPointF>
#include <QRect>

#include <array>

class QPainter;

struct TScopeMarks {
    qint64 tunedHz = -1;    // -1: not known
    qint64 passLowHz = -1;  // the filter's passband; -1: not known
    qint64 passHighHz = -1;
};

class TScopeTrace {
public:
    // The height the axis labels and the edge text take under the trace.
    static int AxisHeight(const QPainter& painter);
    // The x of a frequency in area, for the sweep's edges; the edges' own x outside them.
    static double XOf(const rig::TScopeSweep& sweep, qint64 hz, const QRectF& area);
    // The frequency under x in area.
    static qint64 HzAt(const rig::TScopeSweep& sweep, double x, const QRectF& area);
    // "14.050.000 – 14.100.000, ±25 kHz".
    static QString EdgesText(const rig::TScopeSweep& sweep);

    // The trace into area, the axis in the AxisHeight() rows under it.
    void Paint(QPainter& painter, const QRect& area, const rig::TScopeSweep& sweep, const TScopeMarks& marks);

private:
    std::array<QPointF, rig::kScopePoints> fPoints{};
};
