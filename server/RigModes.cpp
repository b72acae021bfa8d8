// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigModes.h"

#include "platform/rtl/Rtl.h"

#include <QStringList>

#include <array>
#include <cstdlib>

namespace {

struct ModeRow {
    const char* name;
    quint8 code;
    bool data;
    std::array<int, rigmodes::kFilters> widths;
};

constexpr std::array<int, 3> kSsb{3000, 2400, 1800};
constexpr std::array<int, 3> kCw{1200, 500, 250};
constexpr std::array<int, 3> kRtty{2400, 500, 250};
constexpr std::array<int, 3> kAm{9000, 6000, 3000};
constexpr std::array<int, 3> kFm{15000, 10000, 7000};

constexpr std::array<ModeRow, 10> kModes{{
    {"LSB", 0, false, kSsb},
    {"USB", 1, false, kSsb},
    {"AM", 2, false, kAm},
    {"CW", 3, false, kCw},
    {"RTTY", 4, false, kRtty},
    {"FM", 5, false, kFm},
    {"CWR", 7, false, kCw},
    {"RTTYR", 8, false, kRtty},
    {"PKTLSB", 0, true, kSsb},
    {"PKTUSB", 1, true, kSsb},
}};

const ModeRow* rowFor(quint8 code)
{
    for (const ModeRow& row : kModes)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace

namespace rigmodes {

QString Names()
{
    QStringList names;
    for (const ModeRow& row : kModes)
        names << QLatin1String(row.name);
    return names.join(u' ');
}

std::optional<TRigMode> FromName(const QString& name)
{
    for (const ModeRow& row : kModes)
        if (name == QLatin1String(row.name))
            return TRigMode{row.code, row.data};
    return std::nullopt;
}

QString Name(TRigMode mode)
{
    for (const ModeRow& row : kModes)
        if (row.code == mode.code && row.data == mode.data)
            return QString::fromLatin1(row.name);
    // Data mode in a mode that has no data name of ours: say the mode itself.
    if (mode.data)
        return Name(TRigMode{mode.code, false});
    return {};
}

int Passband(quint8 code, int filter)
{
    const ModeRow* row = rowFor(code);
    if (!row || filter < 1 || filter > kFilters)
        return 0;
    return row->widths[filter - 1];
}

int NearestFilter(quint8 code, int width)
{
    const ModeRow* row = rowFor(code);
    if (!row)
        return 1;
    int best = 1;
    for (int f = 2; f <= kFilters; ++f)
        if (std::abs(row->widths[f - 1] - width) < std::abs(row->widths[best - 1] - width))
            best = f;
    return best;
}

std::optional<std::pair<quint8, int>> ParseModeText(const QString& text)
{
    if (text.size() != 4 || !rtl::IsDecimal(text))
        return std::nullopt;
    // Packed decimal: "08" is code 8.
    return std::pair<quint8, int>{static_cast<quint8>(text.left(2).toInt()), text.mid(2).toInt()};
}

QString ModeText(quint8 code, int filter)
{
    return QStringLiteral("%1%2").arg(code, 2, 10, QLatin1Char('0')).arg(filter, 2, 10, QLatin1Char('0'));
}

std::optional<std::pair<TRigMode, int>> ParseVfoModeText(const QString& text)
{
    if (text.size() != 6 || !rtl::IsDecimal(text))
        return std::nullopt;
    const int data = text.mid(2, 2).toInt();
    const int filter = text.mid(4, 2).toInt();
    if (data > 1 || filter < 1 || filter > kFilters)
        return std::nullopt;
    return std::pair<TRigMode, int>{TRigMode{static_cast<quint8>(text.left(2).toInt()), data == 1}, filter};
}

QString VfoModeText(TRigMode mode, int filter)
{
    return QStringLiteral("%1%2%3")
        .arg(mode.code, 2, 10, QLatin1Char('0'))
        .arg(mode.data ? 1 : 0, 2, 10, QLatin1Char('0'))
        .arg(filter, 2, 10, QLatin1Char('0'));
}

}  // namespace rigmodes
