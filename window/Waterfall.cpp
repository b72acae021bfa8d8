// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/Waterfall.h"

#include "window/ScopeColours.h"

#include <QPainter>

#include <algorithm>

TWaterfall::TWaterfall(int history)
    : fImage(static_cast<int>(rig::kScopePoints), std::max(history, 1), QImage::Format_RGB32)
{
    Clear();
}

void TWaterfall::Clear()
{
    fImage.fill(ScopeColour(0));
    fNewest = 0;
    fLines = 0;
    fAdded = 0;
    if (!fView.isNull())
        fView.fill(ScopeColour(0));
}

void TWaterfall::AddSweep(const rig::TScopeSweep& sweep)
{
    // The ring runs upwards: the newest row sits above the one before it, so that from
    // fNewest to the image's end, then from its start, the rows go newest to oldest.
    fNewest = (fNewest + History() - 1) % History();
    auto* row = reinterpret_cast<QRgb*>(fImage.scanLine(fNewest));
    const auto& table = ScopeColourTable();
    for (std::size_t i = 0; i < rig::kScopePoints; ++i)
        row[i] = table[sweep.amplitudes[i]];
    fLines = std::min(fLines + 1, History());
    DrawSweepRows(fAdded++, row);
}

QRgb TWaterfall::Pixel(int point, int age) const
{
    if (point < 0 || point >= fImage.width() || age < 0 || age >= fLines)
        return ScopeColour(0);
    return fImage.pixel(point, (fNewest + age) % History());
}

int TWaterfall::ViewRow(qint64 s) const
{
    // Upwards as the ring above: a newer strip row sits one higher.
    const qint64 rows = fView.height();
    return static_cast<int>(rows - 1 - s % rows);
}

void TWaterfall::DrawSweepRows(qint64 k, const QRgb* colours)
{
    if (fView.isNull())
        return;
    const qint64 rows = fView.height();
    const qint64 history = History();
    for (qint64 s = k * rows / history; s < (k + 1) * rows / history; ++s) {
        auto* out = reinterpret_cast<QRgb*>(fView.scanLine(ViewRow(s)));
        for (std::size_t x = 0; x < fPointOfX.size(); ++x)
            out[x] = colours[fPointOfX[x]];
    }
}

void TWaterfall::Rebuild(const QSize& device, qreal ratio)
{
    fView = QImage(device, QImage::Format_RGB32);
    fView.setDevicePixelRatio(ratio);
    fView.fill(ScopeColour(0));
    fPointOfX.resize(static_cast<std::size_t>(device.width()));
    const int points = fImage.width();
    for (int x = 0; x < device.width(); ++x)
        fPointOfX[static_cast<std::size_t>(x)] =
            std::min(points - 1, static_cast<int>(qint64(x) * points / device.width()));
    // The sweeps the history holds, oldest first, so each row ends with its newest owner.
    for (int age = fLines - 1; age >= 0; --age)
        DrawSweepRows(fAdded - 1 - age,
                      reinterpret_cast<const QRgb*>(fImage.constScanLine((fNewest + age) % History())));
}

void TWaterfall::Paint(QPainter& painter, const QRect& target)
{
    if (target.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QSize device(std::max(1, static_cast<int>(std::lround(target.width() * ratio))),
                       std::max(1, static_cast<int>(std::lround(target.height() * ratio))));
    if (fView.size() != device || fView.devicePixelRatio() != ratio)
        Rebuild(device, ratio);
    const int rows = fView.height();
    // The top row shows the newest strip row; older ones follow down to the ring's end, then
    // from its start.
    const qint64 newestStrip = fAdded * rows / History() - 1;
    const int top = newestStrip < 0 ? 0 : ViewRow(newestStrip);
    const int first = rows - top;
    painter.drawImage(QPointF(target.left(), target.top()), fView, QRectF(0, top, fView.width(), first));
    if (top > 0)
        painter.drawImage(QPointF(target.left(), target.top() + first / ratio), fView,
                          QRectF(0, 0, fView.width(), top));
}
