// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a window placed with its frame's top-left corner at `place` can be seen and taken
// hold of: the whole of its title bar (its top edge, kTitleBarHeight deep) lies on one of
// the screens' available areas.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

inline constexpr int kTitleBarHeight = 20;

bool TitleBarOnAScreen(const QPoint& place, const QSize& frame, const QList<QRect>& screens);
