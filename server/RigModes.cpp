// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigModes.h"

#include "platform/rtl/Rtl.h"
#include "rig/Capabilities.h"

#include <QStringList>

#include <cstdlib>
#include <string_view>

namespace {

// Each name's bit in the protocol's mode masks.
struct ModeBit {
    std::string_view name;
    int bit;
};
// Bits 6, 9 and 13 to 21 have no name here; a name not listed gets no bit from bitOf.
constexpr ModeBit kBits[]{
    {"AM", 0},  {"CW", 1},    {"USB", 2},     {"LSB", 3},     {"RTTY", 4},   {"FM", 5},
    {"CWR", 7}, {"RTTYR", 8}, {"PKTLSB", 10}, {"PKTUSB", 11}, {"PKTFM", 12}, {"PKTAM", 22},
};

// Linear search over the twelve entries; 0 for an absent name, so such a name adds nothing to a
// mask.
quint64 bitOf(std::string_view name)
{
    for (const ModeBit& b : kBits)
        if (b.name == name)
            return quint64{1} << b.bit;
    return 0;
}

QString text(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool is(const QString& name, std::string_view tableName)
{
    // An empty table name never matches, so a mode without a data name is never found through it.
    return !tableName.empty() && name == QLatin1String(tableName.data(), static_cast<qsizetype>(tableName.size()));
}

const rig::ModeRow* rowFor(quint8 code)
{
    return rig::ModeByCode(code);
}

}  // namespace

namespace rigmodes {

QString Names()
{
    QStringList names;
    // There are two passes: every server name first, then the data names, in the order the modes
    // are listed.
    for (const rig::ModeRow& row : rig::Transceiver().modes)
        names << text(row.serverName);
    for (const rig::ModeRow& row : rig::Transceiver().modes)
        if (!row.serverData.empty())
            names << text(row.serverData);
    return names.join(u' ');
}

std::optional<TRigMode> FromName(const QString& name)
{
    // Within each row, the server name is tried before the data name, and the first row that
    // matches wins.
    for (const rig::ModeRow& row : rig::Transceiver().modes) {
        if (is(name, row.serverName))
            return TRigMode{row.code, false};
        if (is(name, row.serverData))
            return TRigMode{row.code, true};
    }
    return std::nullopt;
}

QString Name(TRigMode mode)
{
    const rig::ModeRow* row = rowFor(mode.code);
    // A code missing from the transceiver's modes gives an empty string.
    if (!row)
        return {};
    // Data mode in a mode that has no data name: say the mode itself.
    return text(mode.data && !row->serverData.empty() ? row->serverData : row->serverName);
}

int Passband(quint8 code, int filter)
{
    const rig::ModeRow* row = rowFor(code);
    if (!row || !rig::IsFilter(filter))
        return 0;
    // Filters count from 1 and filterHz from 0: filter 1 reads filterHz[0].
    return row->filterHz[static_cast<size_t>(filter - 1)];
}

int NearestFilter(quint8 code, int width)
{
    const rig::ModeRow* row = rowFor(code);
    if (!row)
        return 1;
    // Filter 1 is the start, and only a strictly nearer filter replaces the best so far. With
    // passbands 2400, 1800 and 500 and a width of 2100, both 2400 and 1800 are 300 away, so filter
    // 1 stays.
    int best = 1;
    for (int f = 2; f <= rig::Transceiver().filters; ++f)
        if (std::abs(Passband(code, f) - width) < std::abs(Passband(code, best) - width))
            best = f;
    return best;
}

int NearestWidthHz(quint8 code, int width)
{
    const rig::ControlsTable& table = rig::Transceiver().controls;
    int best = 0;
    // Indices whose width is not positive are skipped; with "<=", of two equally near widths the
    // later index wins. With 2000 and 2200 and a width of 2100, 2200 is chosen if it comes later.
    // No positive width gives 0.
    for (int index = 0; index <= table.widthIndexHighest; ++index) {
        const int hz = table.widthHz(code, index);
        if (hz > 0 && (best == 0 || std::abs(hz - width) <= std::abs(best - width)))
            best = hz;
    }
    return best;
}

int FixedFilter(quint8 code, int width)
{
    // The lowest-numbered filter with exactly that passband wins.
    for (int f = 1; f <= rig::Transceiver().filters; ++f)
        if (Passband(code, f) == width)
            return f;
    return 0;
}

quint64 Mask()
{
    quint64 mask = 0;
    // The OR of every mode's server and data bits.
    for (const rig::ModeRow& row : rig::Transceiver().modes)
        mask |= MaskOf(row.code);
    return mask;
}

quint64 MaskOf(quint8 code)
{
    const rig::ModeRow* row = rowFor(code);
    if (!row)
        return 0;
    // The data bit joins only when the row has a data name.
    return bitOf(row->serverName) | (row->serverData.empty() ? 0 : bitOf(row->serverData));
}

std::optional<std::pair<quint8, int>> ParseModeText(const QString& text)
{
    // Exactly four decimal digits: "0102" gives code 1 and filter 2. The filter is returned as
    // read, 00 to 99.
    if (text.size() != 4 || !rtl::IsDecimal(text))
        return std::nullopt;
    // Packed decimal: "08" is code 8.
    return std::pair<quint8, int>{static_cast<quint8>(text.left(2).toInt()), text.mid(2).toInt()};
}

QString ModeText(quint8 code, int filter)
{
    // Both fields are zero-padded to two digits: code 1 and filter 2 give "0102".
    return QStringLiteral("%1%2").arg(code, 2, 10, QLatin1Char('0')).arg(filter, 2, 10, QLatin1Char('0'));
}

std::optional<std::pair<TRigMode, int>> ParseVfoModeText(const QString& text)
{
    if (text.size() != 6 || !rtl::IsDecimal(text))
        return std::nullopt;
    // For "010102": code 01, data 01 (on), filter 02. A data field above 1 or a filter that
    // IsFilter rejects gives nothing.
    const int data = text.mid(2, 2).toInt();
    const int filter = text.mid(4, 2).toInt();
    if (data > 1 || !rig::IsFilter(filter))
        return std::nullopt;
    return std::pair<TRigMode, int>{TRigMode{static_cast<quint8>(text.left(2).toInt()), data == 1}, filter};
}

QString VfoModeText(TRigMode mode, int filter)
{
    // This is the same six-digit layout that ParseVfoModeText reads, data written as 00 or 01.
    return QStringLiteral("%1%2%3")
        .arg(mode.code, 2, 10, QLatin1Char('0'))
        .arg(mode.data ? 1 : 0, 2, 10, QLatin1Char('0'))
        .arg(filter, 2, 10, QLatin1Char('0'));
}

}  // namespace rigmodes
