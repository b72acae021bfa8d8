// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the operating panel's meters show for a raw level 0..255 of the transceiver: how
// far the bar is filled, the value as the operator reads it, and the bar's colour.
// Pure functions, so that the scales are checked without painting.
#include <QColor>
#include <QList>
#include <QString>

// A mark on a meter's scale: where it sits along the bar (0 left end, 1 right end); a high
// mark's label is drawn in red, as on the scale of an analogue meter (S9+20 dB, SWR 3).
struct MeterMark {
    double fraction = 0;
    QString label;
    bool high = false;
};

// A meter's face: its title, its marks and the range of its value in its own unit.
struct MeterFace {
    QString title;  // "S", "Po", "SWR", "ALC"
    QList<MeterMark> marks;
    double minimum = 0;
    double maximum = 1;
};

struct MeterReading {
    double fraction = 0;  // of the bar filled, 0..1
    double value = 0;     // in the meter's unit: dB over S9, per cent or the ratio
    QString text;         // as shown and spoken: "S9+20 dB", "50 %", "1.5"
    QColor color;         // of the filled part
};

// The bar's colours: the normal green of the window's read-outs, a warning amber and an
// alarm red.
QColor MeterNormalColor();
QColor MeterWarningColor();
QColor MeterAlarmColor();

// S-meter: the bar follows the level up to S9+60 dB (241); marks S1 S3 S5 S7 S9 +20 +40 +60.
// "S0".."S9" below S9 (the unit reached), "S9+20 dB" above; the value is dB over S9.
MeterFace SMeterFace();
MeterReading SMeterReading(int level);

// Output power: the bar follows the level up to 255; marks at 0 25 50 75 100 %.
// "50 %"; the value in per cent, past 100 % above level 213.
MeterFace PoFace();
MeterReading PoReading(int level);

// SWR: the bar follows the level up to 255; marks 1 1.5 2 3 and ∞ at the right end.
// "1.5" with one decimal; amber above 2.0 and red above 3.0, judged on the value shown,
// so that the colour agrees with the figure the operator reads.
MeterFace SwrFace();
MeterReading SwrReading(int level);

// ALC: the bar spans the zone (0..120) the ALC should stay in; marks 0..100 % of it.
// "40 %"; red when the level is past the zone.
MeterFace AlcFace();
MeterReading AlcReading(int level);
