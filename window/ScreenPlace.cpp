// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScreenPlace.h"

#include <climits>

bool TitleBarOnAScreen(const QPoint& place, const QSize& frame, const QList<QRect>& screens)
{
    // In 64 bits: a place near the integer limit has edges past it.
    const qint64 left = place.x();
    const qint64 top = place.y();
    const qint64 right = left + frame.width();
    const qint64 bottom = top + kTitleBarHeight;
    if (frame.isEmpty() || right > INT_MAX || top + frame.height() > INT_MAX)
        return false;
    for (const QRect& g : screens) {
        const qint64 gLeft = g.left();
        const qint64 gTop = g.top();
        if (left >= gLeft && right <= gLeft + g.width() && top >= gTop && bottom <= gTop + g.height())
            return true;
    }
    return false;
}
