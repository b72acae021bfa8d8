// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/MeterReadings.h"

#include "rig/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace {
using rig::Meter;

// The meters' levels run 0..255; the S-meter's bar ends at the last point of its scale.
constexpr int kFullLevel = 255;
// Levels above the top of the S scale are clamped to it in SMeterReading, so the bar is full at
// S9+60 dB.
constexpr int kSFullLevel = static_cast<int>(meter::TopLevel(Meter::S));  // S9+60 dB
// S9 (0 dB), and the end of the zone the ALC should stay in.
constexpr double kS9Level = meter::LevelOf(Meter::S, 0);
constexpr double kAlcZoneLevel = meter::TopLevel(Meter::Alc);

// Level as a share of full, clamped; for example 127.5 of 255 gives 0.5.
double OfFull(double level, int full)
{
    return std::clamp(level / full, 0.0, 1.0);
}
}  // namespace

QColor MeterNormalColor()
{
    return QColor(0, 128, 0);
}

QColor MeterWarningColor()
{
    return QColor(230, 140, 0);
}

QColor MeterAlarmColor()
{
    return QColor(204, 0, 0);
}

MeterFace SMeterFace()
{
    // S1 to S9 are spaced evenly from 0 up to the S9 level, at s/9 of it each, and the +20 to +60
    // marks follow the scale and are marked high.
    MeterFace face{QStringLiteral("S"), {}, meter::SMeterDb(0), meter::SMeterDb(kSFullLevel)};
    for (int s : {1, 3, 5, 7, 9})
        face.marks.append({OfFull(s * kS9Level / 9.0, kSFullLevel), QStringLiteral("S%1").arg(s)});
    for (int db : {20, 40, 60})
        face.marks.append({OfFull(meter::LevelOf(Meter::S, db), kSFullLevel), QStringLiteral("+%1").arg(db), true});
    return face;
}

MeterReading SMeterReading(int level)
{
    const int l = std::clamp(level, 0, kSFullLevel);
    const double db = meter::SMeterDb(l);
    const long over = std::lround(db);
    QString text;
    // If a level just above S9 rounds to 0 dB over, it still reads "S9", through the S-unit
    // branch.
    if (l > kS9Level && over > 0)
        text = QStringLiteral("S9+%1 dB").arg(over);
    else  // the S unit reached; the small step keeps exact marks (40 is S3) from falling short
        text = QStringLiteral("S%1").arg(static_cast<int>(std::floor(meter::SUnits(l) + 1e-9)));
    return {OfFull(l, kSFullLevel), db, text, MeterNormalColor()};
}

MeterFace PoFace()
{
    MeterFace face{QStringLiteral("Po"), {}, 0, meter::PoPercent(kFullLevel)};
    for (int p : {0, 25, 50, 75, 100})
        face.marks.append({OfFull(meter::LevelOf(Meter::Po, p), kFullLevel), QString::number(p)});
    return face;
}

MeterReading PoReading(int level)
{
    const int l = std::clamp(level, 0, kFullLevel);
    const double percent = meter::PoPercent(l);
    return {OfFull(l, kFullLevel), percent, QStringLiteral("%1 %").arg(std::lround(percent)), MeterNormalColor()};
}

MeterFace SwrFace()
{
    MeterFace face{QStringLiteral("SWR"), {}, 1.0, meter::SwrRatio(kFullLevel)};
    // A mark at each point of the scale; the last, the ratio worth an alarm, in red.
    const auto points = rig::MeterOf(Meter::Swr).points;
    for (const rig::ScalePoint& p : points)
        face.marks.append({OfFull(p.level, kFullLevel), QString::number(p.value), p.level >= points.back().level});
    face.marks.append({1.0, QString(QChar(0x221E)), true});
    return face;
}

MeterReading SwrReading(int level)
{
    const int l = std::clamp(level, 0, kFullLevel);
    const double ratio = meter::SwrRatio(l);
    const long tenths = std::lround(ratio * 10);
    // Rounding to tenths chooses the colour: 2.04 gives 20 and stays normal, 2.06 gives 21 and
    // warns, 3.04 gives 30 and still warns, and 3.1 raises the alarm.
    const QColor color = tenths > 30 ? MeterAlarmColor() : tenths > 20 ? MeterWarningColor() : MeterNormalColor();
    return {OfFull(l, kFullLevel), ratio, QString::number(static_cast<double>(tenths) / 10, 'f', 1), color};
}

MeterFace AlcFace()
{
    // The ALC face is fixed at 0..100 %, with marks at even quarters of the bar rather than at
    // points of the scale.
    MeterFace face{QStringLiteral("ALC"), {}, 0, 100};
    for (int p : {0, 25, 50, 75, 100})
        face.marks.append({p / 100.0, QString::number(p)});
    return face;
}

MeterReading AlcReading(int level)
{
    const double percent = meter::AlcFraction(level) * 100;
    // The colour comes from the raw level compared with the top of the ALC zone, not from the
    // percentage shown.
    const QColor color = level > kAlcZoneLevel ? MeterAlarmColor() : MeterNormalColor();
    return {meter::AlcFraction(level), percent, QStringLiteral("%1 %").arg(std::lround(percent)), color};
}
