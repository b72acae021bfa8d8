// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScopeTrace.h"

#include "window/OperatingPanel.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
const QColor kBackground(16, 16, 24);
const QColor kGrid(60, 60, 72);
const QColor kTraceColour(250, 250, 250);
const QColor kTunedColour(255, 96, 64);
const QColor kPassbandColour(255, 255, 255, 40);
const QColor kText(220, 220, 220);

// A label step that gives about `labels` labels over the width in hertz: 1, 2 or 5 times a power of ten.
qint64 LabelStep(qint64 widthHz, int labels)
{
    // This is the hertz per label. For example, 50,000 Hz over 7 labels is about 7143, which gives
    // a power of 1000; 1000, 2000 and 5000 fall short, so the step is 10,000. The max with 1 keeps
    // log10 defined when the width is zero.
    const double raw = static_cast<double>(widthHz) / std::max(labels, 1);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1.0))));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return static_cast<qint64>(m * power);
    // This is reached only if floating-point rounding lets no multiple pass the test.
    return static_cast<qint64>(10 * power);
}

QString SpanText(qint64 halfWidthHz)
{
    // Whole kilohertz print as an integer. Anything else prints with one decimal, so 2500 gives
    // "±2.5 kHz".
    if (halfWidthHz % 1000 == 0)
        return QStringLiteral("±%1 kHz").arg(halfWidthHz / 1000);
    return QStringLiteral("±%1 kHz").arg(static_cast<double>(halfWidthHz) / 1000.0, 0, 'f', 1);
}
}  // namespace

int TScopeTrace::AxisHeight(const QPainter& painter)
{
    // The height is two text rows (tick labels, then the edge text) plus 6 pixels of margin.
    // TScopeWidget::TraceArea uses the same formula with the widget's font.
    return painter.fontMetrics().height() * 2 + 6;
}

double TScopeTrace::XOf(const rig::TScopeSweep& sweep, qint64 hz, const QRectF& area)
{
    // The width is at least 1 so that equal edges do not divide by zero. A frequency outside the
    // edges maps linearly past the area's sides.
    const qint64 width = std::max<qint64>(sweep.highHz - sweep.lowHz, 1);
    return area.left() + area.width() * static_cast<double>(hz - sweep.lowHz) / static_cast<double>(width);
}

qint64 TScopeTrace::HzAt(const rig::TScopeSweep& sweep, double x, const QRectF& area)
{
    if (area.width() <= 0)
        return sweep.centreHz();
    // The clamp makes an x left or right of the area give the low or high edge. A click half-way
    // across a 14,050,000–14,100,000 sweep gives 14,075,000.
    const double f = std::clamp((x - area.left()) / area.width(), 0.0, 1.0);
    return sweep.lowHz + std::llround(f * static_cast<double>(sweep.highHz - sweep.lowHz));
}

QString TScopeTrace::EdgesText(const rig::TScopeSweep& sweep)
{
    // A negative low edge is shown as 0.
    QString text = QStringLiteral("%1 – %2, %3")
                       .arg(TxFrequencyText(std::max<qint64>(sweep.lowHz, 0)), TxFrequencyText(sweep.highHz),
                            SpanText(sweep.halfWidthHz()));
    if (sweep.outOfRange)
        text += QStringLiteral(", partly out of range");
    return text;
}

void TScopeTrace::Paint(QPainter& painter, const QRect& area, const rig::TScopeSweep& sweep, const TScopeMarks& marks)
{
    const QRectF plot(area);
    painter.fillRect(area, kBackground);

    // Level lines every 20 dB of the 0..160 range (40 steps).
    painter.setPen(kGrid);
    for (int level = 40; level < rig::kScopeAmplitudeMax; level += 40) {
        const double y = plot.bottom() - plot.height() * level / rig::kScopeAmplitudeMax;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // A sweep with no width (such as the default before any sweep arrives) gets only the
    // background and grid, and "No sweep yet" below.
    if (sweep.highHz > sweep.lowHz) {
        // A value of -1 means the passband is not known. Both ends are clamped to the plot, so a
        // passband that is partly off-screen is shaded up to the edge.
        if (marks.passLowHz >= 0 && marks.passHighHz > marks.passLowHz) {
            const double x0 = std::clamp(XOf(sweep, marks.passLowHz, plot), plot.left(), plot.right());
            const double x1 = std::clamp(XOf(sweep, marks.passHighHz, plot), plot.left(), plot.right());
            if (x1 > x0)
                painter.fillRect(QRectF(x0, plot.top(), std::max(x1 - x0, 1.0), plot.height()), kPassbandColour);
        }

        // This spacing puts the first point on the left edge and the last point on the right.
        const double step = plot.width() / static_cast<double>(rig::kScopePoints - 1);
        const double scale = plot.height() / rig::kScopeAmplitudeMax;
        for (std::size_t i = 0; i < rig::kScopePoints; ++i)
            fPoints[i] =
                QPointF(plot.left() + step * static_cast<double>(i), plot.bottom() - scale * sweep.amplitudes[i]);
        // A pen wider than one device pixel is stroked into a polygon and filled, many times
        // the cost of a line: at a higher scale the trace is a one-pixel line drawn again a
        // device pixel across and down, as thick as the one-unit pen it stands for.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // At a ratio of 2, thick is 2 and the loop draws three lines: i=0 with no shift, i=1
        // shifted 0.5 across, i=2 shifted 0.5 down (a device pixel each). The translate back
        // restores the painter for the next pass.
        const int thick = std::max(1, static_cast<int>(std::lround(ratio)));
        QPen pen(kTraceColour, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        for (int i = 0; i < 2 * thick - 1; ++i) {
            const double shift = (i < thick ? i : i - thick + 1) / ratio;
            const QPointF offset = i < thick ? QPointF(shift, 0) : QPointF(0, shift);
            painter.translate(offset);
            painter.drawPolyline(fPoints.data(), static_cast<int>(fPoints.size()));
            painter.translate(-offset);
        }

        // The tuned line is drawn only when the frequency lies within the sweep's edges. An
        // unknown frequency of -1 is skipped whenever lowHz is not negative.
        if (marks.tunedHz >= sweep.lowHz && marks.tunedHz <= sweep.highHz) {
            const double x = XOf(sweep, marks.tunedHz, plot);
            painter.setPen(QPen(kTunedColour, 1.5));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }

    // The axis: ticks and labels under the trace, then the edges and span.
    const QFontMetrics fm = painter.fontMetrics();
    // The labels start 3 pixels under the trace, inside the AxisHeight rows.
    const int labelTop = area.bottom() + 3;
    painter.setPen(kText);
    if (sweep.highHz > sweep.lowHz) {
        const qint64 width = sweep.highHz - sweep.lowHz;
        // The width of a typical label plus 12 pixels of gap sets how many labels fit across, and
        // so the step.
        const int labelWidth = fm.horizontalAdvance(QStringLiteral("14.074.000")) + 12;
        const qint64 stepHz = LabelStep(width, std::max(area.width() / std::max(labelWidth, 1), 1));
        // The first tick rounds the low edge up to a multiple of the step. For example, 14,047,300
        // with a 10,000 step gives 14,050,000.
        qint64 hz = (std::max<qint64>(sweep.lowHz, 0) + stepHz - 1) / stepHz * stepHz;
        for (; hz <= sweep.highHz; hz += stepHz) {
            const double x = XOf(sweep, hz, plot);
            painter.setPen(kGrid);
            painter.drawLine(QPointF(x, plot.bottom() - 4), QPointF(x, plot.bottom()));
            painter.setPen(kText);
            // Whole kilohertz read as MHz.kHz; finer steps keep their hertz.
            QString label = TxFrequencyText(hz);
            // Removing the last four characters drops the separator and the hertz digits, so
            // "14.050.000" becomes "14.050".
            if (stepHz % 1000 == 0 && label.size() > 4)
                label.chop(4);
            const int w = fm.horizontalAdvance(label);
            // The clamp keeps a label inside the area, so the labels near each edge shift inward
            // rather than being cut off.
            const int left = std::clamp(static_cast<int>(x) - w / 2, area.left(), area.right() - w);
            painter.drawText(QPoint(left, labelTop + fm.ascent()), label);
        }
        painter.drawText(QPoint(area.left(), labelTop + fm.height() + fm.ascent()), EdgesText(sweep));
    } else {
        painter.drawText(QPoint(area.left(), labelTop + fm.ascent()), QStringLiteral("No sweep yet"));
    }
}
