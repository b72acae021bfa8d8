// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope's waterfall: one row of colour per sweep, the newest on top, a bounded history.
// The rows live in a ring in one image, so a sweep costs the writing of one row and the
// painting two drawImage calls; nothing is moved or allocated per sweep.
#include "rig/ScopeSweep.h"

#include <QImage>
#include <QRect>
#include <QRgb>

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
    void Paint(QPainter& painter, const QRect& target) const;
    // The ring image itself, its rows not in order (for the memory a full history takes).
    const QImage& Ring() const { return fImage; }

private:
    QImage fImage;
    int fNewest = 0;  // the ring's row of the newest sweep
    int fLines = 0;
};
