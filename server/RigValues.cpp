// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigValues.h"

#include "platform/rtl/Rtl.h"
#include "server/RigLevels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace rigvalues {

// Splits at the first dot, and only the first decimal digit rounds: "14074000.6" gives 14074001,
// "14074000.49" gives 14074000. The whole part is at most eleven digits, so toLongLong cannot
// overflow, and a sign fails the digit check.
std::optional<qint64> ParseHz(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // Eleven digits hold any frequency a five-byte field can carry, and no overflow.
    if (whole.isEmpty() || whole.size() > 11 || !rtl::OnlyDigits(whole) || !rtl::OnlyDigits(fraction))
        return std::nullopt;
    // Half a hertz and more goes up.
    return whole.toLongLong() + (!fraction.isEmpty() && fraction.at(0) >= u'5' ? 1 : 0);
}

// Integer division drops the last digit: 14074055 becomes "1407405", so a frequency set this way
// can be up to 9 Hz below the one asked for.
QString FrequencyText(qint64 hz)
{
    return QString::number(hz / 10);
}

// Leading zeros are dropped by toLongLong: "0001407405" gives 14074050 Hz.
std::optional<qint64> HzFromFrequencyText(const QString& text)
{
    if (text.size() > 10 || !rtl::OnlyDigits(text))
        return std::nullopt;
    // An all-zero field reads as the empty text.
    return text.isEmpty() ? 0 : text.toLongLong() * 10;
}

std::optional<TRigVfo> ParseVfo(QStringView word)
{
    using V = TRigVfo;
    // Matched exactly and case-sensitively, so "vfoa" is no VFO. "currVFO" and "VFO" both give
    // Current.
    static constexpr std::pair<const char*, TRigVfo> kWords[]{
        {"currVFO", V::Current}, {"VFO", V::Current}, {"VFOA", V::A},      {"VFOB", V::B},
        {"VFOC", V::C},          {"Main", V::Main},   {"MainA", V::MainA}, {"MainB", V::MainB},
        {"MainC", V::MainC},     {"Sub", V::Sub},     {"SubA", V::SubA},   {"SubB", V::SubB},
        {"SubC", V::SubC},       {"MEM", V::Memory},  {"TX", V::Tx},       {"RX", V::Rx},
    };
    for (const auto& [name, vfo] : kWords)
        if (word == QLatin1String(name))
            return vfo;
    return std::nullopt;
}

// Every other VFO, B and Sub included, counts as another.
bool IsOurVfo(TRigVfo vfo)
{
    return vfo == TRigVfo::Current || vfo == TRigVfo::A || vfo == TRigVfo::Main || vfo == TRigVfo::MainA;
}

// Every enumerator has a case. The return after the switch is reached only for a value outside
// them.
std::optional<bool> NamesVfoB(TRigVfo vfo)
{
    using V = TRigVfo;
    switch (vfo) {
    case V::A:
    case V::Main:
    case V::MainA: return false;
    case V::B:
    case V::Sub:
    case V::MainB: return true;
    case V::Current:
    case V::C:
    case V::MainC:
    case V::SubA:
    case V::SubB:
    case V::SubC:
    case V::Memory:
    case V::Tx:
    case V::Rx: return std::nullopt;
    }
    return std::nullopt;
}

// Served VFOs are the six that NamesVfoB gives a value for, plus Current, Tx and Rx.
bool IsServedVfo(TRigVfo vfo)
{
    return NamesVfoB(vfo).has_value() || vfo == TRigVfo::Current || vfo == TRigVfo::Tx || vfo == TRigVfo::Rx;
}

Vfo ClassifyVfo(const QString& word)
{
    const auto vfo = ParseVfo(word);
    if (!vfo)
        return Vfo::NotAVfo;
    return IsOurVfo(*vfo) ? Vfo::Ours : Vfo::Other;
}

// lround rounds halves away from zero.
int StrengthDb(int meter)
{
    return static_cast<int>(std::lround(riglevels::MeterValue(rig::Meter::S, meter)));
}

// Takes exactly four digits, 0000 to 0255: "0128" / 255 is printed with six decimals as
// "0.501961", and "0256" gives nothing.
std::optional<QString> PowerLevel(const QString& powerText)
{
    if (powerText.size() != 4 || !rtl::OnlyDigits(powerText) || powerText.toInt() > 255)
        return std::nullopt;
    return QString::asprintf("%.6f", powerText.toInt() / 255.0);
}

std::optional<QString> PowerTextFromLevel(const QString& level)
{
    // Digits with at most one dot; no signs, exponents or words such as "nan".
    if (level.isEmpty() || level.size() > 32 || level.count(u'.') > 1 ||
        !rtl::OnlyDigits(QString(level).remove(u'.')) || level == u".")
        return std::nullopt;
    const double x = level.toDouble();
    if (x < 0.0 || x > 1.0)
        return std::nullopt;
    // lround(0.5 * 255 = 127.5) is 128, padded to four digits as "0128". 1.0 gives "0255".
    return QStringLiteral("%1").arg(std::lround(x * 255.0), 4, 10, QLatin1Char('0'));
}

// Takes only a leading minus, so "+5" gives nothing. At most nine digits, so toInt cannot overflow
// before the range check.
std::optional<int> ParseInt(const QString& text, int low, int high)
{
    const bool negative = text.startsWith(u'-');
    const QString digits = negative ? text.mid(1) : text;
    if (digits.isEmpty() || digits.size() > 9 || !rtl::OnlyDigits(digits))
        return std::nullopt;
    const int value = negative ? -digits.toInt() : digits.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace rigvalues
