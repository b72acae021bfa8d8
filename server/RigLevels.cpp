// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigLevels.h"

#include "server/RigValues.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using S = TRigLevelScale;
using rig::TControl;

// Each level's bit is shifted into a 64-bit mask by MaskText, so every bit must stay below 64. The
// entries with false are read-only meters and are left out when settable ones are asked for.
constexpr std::array kLevels{
    TRigLevel{"PREAMP", 0, true, S::Preamp, TControl::Preamp},
    TRigLevel{"ATT", 1, true, S::Att, TControl::Attenuator},
    TRigLevel{"AF", 3, true, S::Fraction, TControl::AfGain},
    TRigLevel{"RF", 4, true, S::Fraction, TControl::RfGain},
    TRigLevel{"SQL", 5, true, S::Fraction, TControl::Squelch},
    TRigLevel{"NR", 8, true, S::Fraction, TControl::NrLevel},
    TRigLevel{"PBT_IN", 9, true, S::Fraction, TControl::PbtInner},
    TRigLevel{"PBT_OUT", 10, true, S::Fraction, TControl::PbtOuter},
    TRigLevel{"CWPITCH", 11, true, S::CwPitch, TControl::CwPitch},
    TRigLevel{"RFPOWER", 12, true},
    TRigLevel{"MICGAIN", 13, true, S::Fraction, TControl::MicGain},
    TRigLevel{"KEYSPD", 14, true},
    TRigLevel{"NOTCHF", 15, true, S::Fraction, TControl::NotchPosition},
    TRigLevel{"COMP", 16, true, S::Fraction, TControl::CompLevel},
    TRigLevel{"AGC", 17, true, S::Agc, TControl::Agc},
    TRigLevel{"SWR", 28, false},
    TRigLevel{"ALC", 29, false},
    TRigLevel{"STRENGTH", 30, false},
    TRigLevel{"RFPOWER_METER", 32, false},
    TRigLevel{"NB", 38, true, S::Fraction, TControl::NbLevel},
    TRigLevel{"RFPOWER_METER_WATTS", 39, false},
};

// SBKIN and FBKIN share the BreakIn control and differ only in their last field, 1 and 2.
constexpr std::array kFuncs{
    TRigFunc{"NB", 1, TControl::NoiseBlanker, 1},   TRigFunc{"COMP", 2, TControl::Compressor, 1},
    TRigFunc{"VOX", 3, TControl::Vox, 1},           TRigFunc{"SBKIN", 6, TControl::BreakIn, 1},
    TRigFunc{"FBKIN", 7, TControl::BreakIn, 2},     TRigFunc{"ANF", 8, TControl::AutoNotch, 1},
    TRigFunc{"NR", 9, TControl::NoiseReduction, 1}, TRigFunc{"MON", 12, TControl::Monitor, 1},
    TRigFunc{"MN", 13, TControl::ManualNotch, 1},   TRigFunc{"RIT", 24, TControl::RitOn, 1},
    TRigFunc{"TUNER", 30, TControl::Tuner, 1},      TRigFunc{"XIT", 31, TControl::XitOn, 1},
};

// The protocol's AGC numbers for fast, mid and slow (1, 2, 3 here).
constexpr int kAgcNumbers[] = {2, 5, 3};
// The preamps' gain in dB, by the transceiver's 0, 1, 2.
constexpr int kPreampDb[] = {0, 10, 20};
// CW pitch maps the radio's 0..255 linearly onto 300..900 Hz, both ends included.
constexpr int kPitchLowHz = 300;
constexpr int kPitchHighHz = 900;

QString nameOf(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

namespace riglevels {

std::span<const TRigLevel> Levels()
{
    return kLevels;
}

// With settable true, only settable levels are listed; with false, every level is, in table order,
// separated by blanks.
QString Names(bool settable)
{
    QStringList names;
    for (const TRigLevel& level : kLevels)
        if (level.settable || !settable)
            names << QString::fromLatin1(level.name.data(), static_cast<qsizetype>(level.name.size()));
    return names.join(u' ');
}

// For example, MaskText(true) leaves out bits 28, 29, 30, 32 and 39, which MaskText(false)
// includes.
QString MaskText(bool settable)
{
    quint64 mask = 0;
    for (const TRigLevel& level : kLevels)
        if (level.settable || !settable)
            mask |= quint64{1} << level.bit;
    return QStringLiteral("0x") + QString::number(mask, 16);
}

// Exact, case-sensitive match by linear search; nullptr when no level has the name.
const TRigLevel* LevelNamed(const QString& name)
{
    for (const TRigLevel& level : kLevels)
        if (name == nameOf(level.name))
            return &level;
    return nullptr;
}

// Radio value to client text. Fraction 128 gives "0.501961", preamp 1 gives "10", AGC 1 gives "2",
// and pitch 128 gives 300 + lround(301.18) = "601". A value outside a table's range gives an empty
// string.
QString ControlText(const TRigLevel& level, int value)
{
    switch (level.scale) {
    case S::Own: break;
    case S::Fraction: return QString::number(value / 255.0, 'f', 6);
    case S::Preamp: return value >= 0 && value <= 2 ? QString::number(kPreampDb[value]) : QString();
    case S::Att: return QString::number(value);
    case S::Agc: return value >= 1 && value <= 3 ? QString::number(kAgcNumbers[value - 1]) : QString();
    case S::CwPitch: return QString::number(kPitchLowHz + std::lround(value * (kPitchHighHz - kPitchLowHz) / 255.0));
    }
    return QString();
}

std::optional<int> ControlValue(const TRigLevel& level, const QString& text)
{
    // A level whose control the transceiver has no row for takes no value at all.
    const rig::ControlRow* row = rig::Transceiver().controls.row(level.control);
    if (!row)
        return std::nullopt;
    std::optional<int> value;
    switch (level.scale) {
    case S::Own: return std::nullopt;
    case S::Fraction:
        // As RFPOWER takes it: round(x * 255).
        if (const auto t = rigvalues::PowerTextFromLevel(text))
            value = t->toInt();
        break;
    case S::Preamp:
        // Only 0, 10 and 20 dB match; 5 leaves value empty, so the answer is nullopt.
        if (const auto db = rigvalues::ParseInt(text, 0, 20))
            for (int i = 0; i < 3; ++i)
                if (kPreampDb[i] == *db)
                    value = i;
        break;
    case S::Att: value = rigvalues::ParseInt(text, 0, 99); break;
    case S::Agc:
        // Client 2, 5 and 3 become 1, 2 and 3; any other number matches nothing.
        if (const auto n = rigvalues::ParseInt(text, 0, 9))
            for (int i = 0; i < 3; ++i)
                if (kAgcNumbers[i] == *n)
                    value = i + 1;
        break;
    case S::CwPitch:
        // For example, 600 Hz gives lround(300 * 255 / 600) = lround(127.5) = 128.
        if (const auto hz = rigvalues::ParseInt(text, kPitchLowHz, kPitchHighHz))
            value = static_cast<int>(std::lround((*hz - kPitchLowHz) * 255.0 / (kPitchHighHz - kPitchLowHz)));
        break;
    }
    // Even a parsed value is dropped when the control's row does not allow it.
    if (!value || !row->allows(*value))
        return std::nullopt;
    return value;
}

std::span<const TRigFunc> Funcs()
{
    return kFuncs;
}

const TRigFunc* FuncNamed(const QString& name)
{
    for (const TRigFunc& f : kFuncs)
        if (name == nameOf(f.name))
            return &f;
    return nullptr;
}

QString FuncNames()
{
    QStringList names;
    for (const TRigFunc& f : kFuncs)
        names << nameOf(f.name);
    return names.join(u' ');
}

QString FuncMaskText()
{
    quint64 mask = 0;
    for (const TRigFunc& f : kFuncs)
        mask |= quint64{1} << f.bit;
    return QStringLiteral("0x") + QString::number(mask, 16);
}

// Linear interpolation between the meter's scale points. Levels below 0 count as 0. Past the last
// point, the last segment is extended unless clampHigh caps the level.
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
    // The loop stops at the last segment, so i + 1 always indexes a point. With points at levels
    // 0, 100 and 200 (values 0, 50, 100), level 150 lands in the second segment: 50 + 50 * 50 /
    // 100 = 75.
    while (i + 2 < points.size() && at > points[i + 1].level)
        ++i;
    const rig::ScalePoint& a = points[i];
    const rig::ScalePoint& b = points[i + 1];
    return a.value + (at - a.level) * (b.value - a.value) / (b.level - a.level);
}

QString MeterText(double value)
{
    // Rounded to hundredths first, so 2.346 becomes "2.35".
    QString text = QString::number(std::round(value * 100.0) / 100.0, 'f', 2);
    // "1.50" -> "1.5", "1.00" -> "1.0": one decimal kept, so it reads as a number with a fraction.
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

}  // namespace riglevels
