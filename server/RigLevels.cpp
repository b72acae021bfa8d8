// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigLevels.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array kLevels{
    TRigLevel{"RFPOWER", 12, true},
    TRigLevel{"KEYSPD", 14, true},
    TRigLevel{"SWR", 28, false},
    TRigLevel{"ALC", 29, false},
    TRigLevel{"STRENGTH", 30, false},
    TRigLevel{"RFPOWER_METER", 32, false},
    TRigLevel{"RFPOWER_METER_WATTS", 39, false},
};

}  // namespace

namespace riglevels {

std::span<const TRigLevel> Levels()
{
    return kLevels;
}

QString Names(bool settable)
{
    QStringList names;
    for (const TRigLevel& level : kLevels)
        if (level.settable || !settable)
            names << QString::fromLatin1(level.name.data(), static_cast<qsizetype>(level.name.size()));
    return names.join(u' ');
}

QString MaskText(bool settable)
{
    quint64 mask = 0;
    for (const TRigLevel& level : kLevels)
        if (level.settable || !settable)
            mask |= quint64{1} << level.bit;
    return QStringLiteral("0x") + QString::number(mask, 16);
}

double MeterValue(rig::Meter meter, int level)
{
    const rig::MeterRow& row = rig::MeterOf(meter);
    const auto& points = row.points;
    if (points.size() < 2)
        return 0.0;
    double at = std::max(level, 0);
    if (row.clampHigh)
        at = std::min(at, points.back().level);
    size_t i = 0;
    while (i + 2 < points.size() && at > points[i + 1].level)
        ++i;
    const rig::ScalePoint& a = points[i];
    const rig::ScalePoint& b = points[i + 1];
    return a.value + (at - a.level) * (b.value - a.value) / (b.level - a.level);
}

QString MeterText(double value)
{
    QString text = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    // "1.50" -> "1.5", "1.00" -> "1.0": one decimal kept, so it reads as a number with a fraction.
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

}  // namespace riglevels
