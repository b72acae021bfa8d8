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
}

QRgb TWaterfall::Pixel(int point, int age) const
{
    if (point < 0 || point >= fImage.width() || age < 0 || age >= fLines)
        return ScopeColour(0);
    return fImage.pixel(point, (fNewest + age) % History());
}

void TWaterfall::Paint(QPainter& painter, const QRect& target) const
{
    if (target.isEmpty())
        return;
    const int n = History();
    const int w = fImage.width();
    const int top = n - fNewest;  // rows fNewest..n-1, the newest ones
    const int split = target.top() + static_cast<int>(static_cast<qint64>(target.height()) * top / n);
    painter.drawImage(QRect(target.left(), target.top(), target.width(), split - target.top()), fImage,
                      QRect(0, fNewest, w, top));
    if (fNewest > 0)
        painter.drawImage(QRect(target.left(), split, target.width(), target.bottom() + 1 - split), fImage,
                          QRect(0, 0, w, fNewest));
}
