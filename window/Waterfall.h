// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope's waterfall: one row of colour per sweep, the newest on top, a bounded history.
// The rows live in a ring in one image, so a sweep costs the writing of one row; nothing is
// moved or allocated per sweep. What is painted is a second ring at the target's size in
// device pixels: a sweep draws its own rows into it, and a paint copies it in two blits
// without scaling anything. It is drawn afresh only when the target's size changes.
#include "rig/ScopeSweep.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <vector>

class QPainter;

class TWaterfall {
public:
    static constexpr int kDefaultHistory = 600;

    explicit TWaterfall(int history = kDefaultHistory);

    void AddSweep(const rig::TScopeSweep& sweep);
    void Clear();

    int History() const { return fImage.height(); }
    // Rows with a sweep in them, up to History().
    int Lines() const { return fLines; }
    // The colour at point `point` of the sweep `age` sweeps ago (0 the newest).
    QRgb Pixel(int point, int age) const;
    // Into target, the newest row at its top, the oldest the history holds at its bottom.
    void Paint(QPainter& painter, const QRect& target);
    // The ring image itself, its rows not in order (for the memory a full history takes).
    const QImage& Ring() const { return fImage; }

private:
    // The view ring's row of strip row s: the strip counts device rows from the first
    // sweep on, sweep k owning rows k*R/H up to (k+1)*R/H (R the view's rows, H the history).
    int ViewRow(qint64 s) const;
    void DrawSweepRows(qint64 k, const QRgb* colours);
    void Rebuild(const QSize& device, qreal ratio);

    QImage fImage;
    int fNewest = 0;  // the ring's row of the newest sweep
    int fLines = 0;
    qint64 fAdded = 0;           // sweeps since the last Clear()
    QImage fView;                // device pixels, ring of strip rows
    std::vector<int> fPointOfX;  // the sweep's point each device column shows
};
