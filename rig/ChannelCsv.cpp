// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig/ChannelCsv.h"

#include <QHash>

#include <optional>

namespace rig {

namespace {

// Column indices into a row's cells, in the order ChannelCsvColumns lists the header. kColumns is
// the count, 18, which every row must have.
enum Column {
    kChannel,
    kName,
    kRxHz,
    kRxMode,
    kRxFilter,
    kRxData,
    kRxTone,
    kRxToneHz,
    kRxTsqlHz,
    kSplit,
    kTxHz,
    kTxMode,
    kTxFilter,
    kTxData,
    kTxTone,
    kTxToneHz,
    kTxTsqlHz,
    kSelect,
    kColumns
};
// The tx columns sit this far after their rx ones.
constexpr int kTxOffset = kTxHz - kRxHz;

// Caps the digits of a frequency cell so digitsFrom's accumulator cannot overflow qint64. The
// transceiver's highest, 74800000, has 8 digits.
constexpr int kMaxFrequencyDigits = 10;

QString toneTypeText(ToneType t)
{
    switch (t) {
    case ToneType::None: return QStringLiteral("none");
    case ToneType::Tone: return QStringLiteral("tone");
    case ToneType::Tsql: return QStringLiteral("tsql");
    }
    // Reached only for a value outside the enum, which goes out as an empty cell.
    return QString();
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString modeText(quint8 code)
{
    const ModeRow* m = ModeByCode(code);
    if (!m)
        return QString();
    return QString::fromLatin1(m->windowName.data(), static_cast<qsizetype>(m->windowName.size()));
}

// Writes seven cells in column order, from rx_hz to rx_tsql_hz or tx_hz to tx_tsql_hz. readSide
// reads them back at the same offsets, so the two must change together.
void appendSide(QStringList& cells, const ChannelSide& s)
{
    cells << QString::number(s.frequencyHz) << modeText(s.mode) << QString::number(s.filter) << onOff(s.data)
          << toneTypeText(s.tone) << ToneText(s.repeaterToneDeciHz) << ToneText(s.squelchToneDeciHz);
}

// The cells of one line; an error text instead when its quoting is broken.
struct SplitLine {
    QStringList cells;
    QString error;
};

// Splits one line, with no line break in it, into cells. A quoted cell loses its quotes and each
// doubled quote inside becomes one. A comma right at the end adds a final empty cell, so
// `a,"b""c",` gives a, b"c and an empty cell. That is how a blank row's empty cells come back. An
// empty line gives one empty cell.
SplitLine splitCells(QStringView line)
{
    SplitLine out;
    QString cell;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        cell.clear();
        // A cell is quoted only when its first character is a quote. A quote later in the cell is
        // refused below.
        if (i < n && line[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == u'"') {
                    // A doubled quote inside a quoted cell is one literal quote. Checking the next
                    // character first keeps `""` from ending the cell.
                    if (i + 1 < n && line[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                cell += line[i++];
            }
            if (!closed) {
                out.error = QStringLiteral("a quoted cell is not closed");
                return out;
            }
            // After the closing quote only a comma or the end of the line may follow.
            if (i < n && line[i] != u',') {
                out.error = QStringLiteral("text after the closing quote of cell %1").arg(out.cells.size() + 1);
                return out;
            }
        } else {
            while (i < n && line[i] != u',') {
                if (line[i] == u'"') {
                    out.error = QStringLiteral("a quote inside unquoted cell %1").arg(out.cells.size() + 1);
                    return out;
                }
                cell += line[i++];
            }
        }
        out.cells << cell;
        // The line ends after a cell, so no comma is left to skip. This is the loop's only normal
        // exit.
        if (i >= n)
            return out;
        ++i;  // the comma
    }
}

std::optional<bool> onOffFrom(const QString& s)
{
    if (s == u"on")
        return true;
    if (s == u"off")
        return false;
    return std::nullopt;
}

// Takes only ASCII digits, with no sign, blanks or decimal point. An empty cell or one longer than
// maxDigits is refused before the loop, so the value cannot overflow.
std::optional<qint64> digitsFrom(const QString& s, int maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The window names of every mode, for error messages such as "(LSB, USB, AM, ...)".
QString modeList()
{
    QStringList names;
    for (const ModeRow& m : Transceiver().modes)
        names << QString::fromLatin1(m.windowName.data(), static_cast<qsizetype>(m.windowName.size()));
    return names.join(QStringLiteral(", "));
}

// Reads the cells of one filled row into a channel; the column and the reason of the
// first cell that does not read.
struct CellFault {
    int column;
    QString reason;
};

// Reads seven cells starting at `at`: hertz, mode, filter, data, tone type and the two tones. The
// caller passes kRxHz or kTxHz, which lie kTxOffset apart. It stops at the first bad cell, so
// `side` may be left partly filled. Any fault makes ChannelsFromCsv drop every channel.
std::optional<CellFault> readSide(const QStringList& cells, int at, ChannelSide& side)
{
    const auto quoted = [](const QString& s) { return QStringLiteral("'%1'").arg(s); };
    const auto hz = digitsFrom(cells[at], kMaxFrequencyDigits);
    if (!hz)
        return CellFault{at, quoted(cells[at]) + QStringLiteral(" is not a frequency in whole hertz")};
    side.frequencyHz = *hz;
    // Mode cells are matched against the window names as exact strings, so "cw-r" or "CWR" is
    // refused.
    const ModeRow* mode = ModeByWindowName(cells[at + 1].toStdString());
    if (!mode)
        return CellFault{at + 1, quoted(cells[at + 1]) + QStringLiteral(" is not a mode (%1)").arg(modeList())};
    side.mode = mode->code;
    // One digit only, so "01" is refused. IsFilter then bounds it to 1..filters.
    const auto filter = digitsFrom(cells[at + 2], 1);
    if (!filter || !IsFilter(int(*filter)))
        return CellFault{at + 2, quoted(cells[at + 2]) +
                                     QStringLiteral(" is not a filter (1 to %1)").arg(Transceiver().filters)};
    side.filter = int(*filter);
    const auto data = onOffFrom(cells[at + 3]);
    if (!data)
        return CellFault{at + 3, quoted(cells[at + 3]) + QStringLiteral(" is neither on nor off")};
    side.data = *data;
    const QString& tone = cells[at + 4];
    if (tone == u"none")
        side.tone = ToneType::None;
    else if (tone == u"tone")
        side.tone = ToneType::Tone;
    else if (tone == u"tsql")
        side.tone = ToneType::Tsql;
    else
        return CellFault{at + 4, quoted(tone) + QStringLiteral(" is not none, tone or tsql")};
    // Reads one tone cell into `target`. A cell ToneFromText rejects becomes a fault naming the
    // lowest and highest tone.
    const auto toneHz = [&](int col, int& target) -> std::optional<CellFault> {
        const auto v = ToneFromText(cells[col]);
        if (!v)
            return CellFault{col, quoted(cells[col]) + QStringLiteral(" is not a tone in hertz with one decimal "
                                                                      "(%1 to %2)")
                                                           .arg(ToneText(Transceiver().channels.lowestToneDeciHz),
                                                                ToneText(Transceiver().channels.highestToneDeciHz))};
        target = *v;
        return std::nullopt;
    };
    if (auto f = toneHz(at + 5, side.repeaterToneDeciHz))
        return f;
    return toneHz(at + 6, side.squelchToneDeciHz);
}

// Every cell from rx_hz on must be filled, but the name may be empty. A row that is partly empty
// is refused instead of being taken as blank.
std::optional<CellFault> readFilled(const QStringList& cells, TMemoryChannel& c)
{
    for (int col = kRxHz; col < kColumns; ++col)
        if (cells[col].isEmpty())
            return CellFault{col, QStringLiteral("empty (only a blank channel has empty cells, all but the channel)")};
    c.blank = false;
    c.name = cells[kName];
    if (auto f = readSide(cells, kRxHz, c.rx))
        return f;
    const auto split = onOffFrom(cells[kSplit]);
    if (!split)
        return CellFault{kSplit, QStringLiteral("'%1' is neither on nor off").arg(cells[kSplit])};
    c.split = *split;
    if (auto f = readSide(cells, kTxHz, c.tx))
        return f;
    const auto select = digitsFrom(cells[kSelect], 1);
    if (!select || *select > Transceiver().channels.selectMarks)
        return CellFault{kSelect, QStringLiteral("'%1' is not a select mark (0 to %2)")
                                      .arg(cells[kSelect])
                                      .arg(Transceiver().channels.selectMarks)};
    c.selectMark = int(*select);
    return std::nullopt;
}

// Maps the field name CheckChannel reports to its column. A name not in the header falls back to
// the channel column, so the message still names one.
int columnOf(const QString& field)
{
    const int i = static_cast<int>(ChannelCsvColumns().indexOf(field));
    return i < 0 ? kChannel : i;
}

}  // namespace

const QStringList& ChannelCsvColumns()
{
    static const QStringList columns{
        QStringLiteral("channel"),    QStringLiteral("name"),       QStringLiteral("rx_hz"),
        QStringLiteral("rx_mode"),    QStringLiteral("rx_filter"),  QStringLiteral("rx_data"),
        QStringLiteral("rx_tone"),    QStringLiteral("rx_tone_hz"), QStringLiteral("rx_tsql_hz"),
        QStringLiteral("split"),      QStringLiteral("tx_hz"),      QStringLiteral("tx_mode"),
        QStringLiteral("tx_filter"),  QStringLiteral("tx_data"),    QStringLiteral("tx_tone"),
        QStringLiteral("tx_tone_hz"), QStringLiteral("tx_tsql_hz"), QStringLiteral("select")};
    // Checks that the tx columns follow their rx ones by the same offset at the last pair as at
    // the first. readSide depends on this.
    static_assert(kTxOffset == kTxTsqlHz - kRxTsqlHz);
    return columns;
}

QString CsvCell(const QString& text)
{
    // Blanks at either end are quoted too, so they survive a round trip through programs that trim
    // unquoted cells.
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r') ||
                       text.startsWith(u' ') || text.endsWith(u' ');
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString ChannelCsvRow(const TMemoryChannel& c)
{
    // A blank channel is its channel cell and 17 empty ones, that is 17 commas in a row.
    QStringList cells{ChannelText(c.number)};
    if (c.blank) {
        for (int i = 1; i < kColumns; ++i)
            cells << QString();
        return cells.join(u',');
    }
    cells << CsvCell(c.name);
    appendSide(cells, c.rx);
    cells << onOff(c.split);
    appendSide(cells, c.tx);
    cells << QString::number(c.selectMark);
    return cells.join(u',');
}

QString ChannelsToCsv(std::span<const TMemoryChannel> channels)
{
    QString out = ChannelCsvColumns().join(u',') + u'\n';
    for (const TMemoryChannel& c : channels)
        out += ChannelCsvRow(c) + u'\n';
    return out;
}

ChannelCsvImport ChannelsFromCsv(QStringView text)
{
    ChannelCsvImport result;
    // Clears the channels gathered so far, so a failed import holds none.
    const auto fail = [&result](const QString& message) {
        result.channels.clear();
        result.error = message;
        return result;
    };
    // Skips a byte order mark ahead of the header.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    QList<QStringView> lines = text.split(u'\n');
    // A final "\n" leaves an empty last piece, and only that one is dropped. A file ending in
    // "\n\n" still ends with an empty line, which is refused.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(QStringLiteral("line 1: no header (%1)").arg(ChannelCsvColumns().join(u',')));

    const auto lineText = [&lines](qsizetype i) {
        QStringView l = lines[i];
        // Strips one "\r" per line, so files with "\r\n" line ends read the same as "\n".
        return l.endsWith(u'\r') ? l.chopped(1) : l;
    };
    if (lineText(0) != ChannelCsvColumns().join(u','))
        return fail(QStringLiteral("line 1: the header is not %1").arg(ChannelCsvColumns().join(u',')));

    // Records the line each channel number came from, so a duplicate can name both lines.
    QHash<int, int> lineOfChannel;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i + 1);
        const QString where = QStringLiteral("line %1").arg(lineNo);
        const QStringView line = lineText(i);
        if (line.isEmpty())
            return fail(where + QStringLiteral(": empty line"));
        const SplitLine split = splitCells(line);
        if (!split.error.isEmpty())
            return fail(where + QStringLiteral(": ") + split.error);
        if (split.cells.size() != kColumns)
            return fail(where + QStringLiteral(": %1 cells, not %2").arg(split.cells.size()).arg(int(kColumns)));
        const QStringList& cells = split.cells;
        const auto at = [&where](int column) {
            return where + QStringLiteral(", column ") + ChannelCsvColumns()[column] + QStringLiteral(": ");
        };

        const auto number = ChannelFromText(cells[kChannel]);
        if (!number)
            return fail(at(kChannel) + QStringLiteral("'%1' is not a channel (1 to %2, P1, P2)")
                                           .arg(cells[kChannel])
                                           .arg(Transceiver().channels.numbered));
        if (const auto seen = lineOfChannel.constFind(*number); seen != lineOfChannel.cend())
            return fail(at(kChannel) +
                        QStringLiteral("channel %1 is also on line %2").arg(ChannelText(*number)).arg(*seen));
        lineOfChannel.insert(*number, lineNo);

        TMemoryChannel c;
        c.number = *number;
        bool allEmpty = true;
        // A row with every cell after the channel empty is a blank channel. It is pushed with only
        // its number set. readFilled is what sets blank to false for a filled row.
        for (int col = kName; col < kColumns; ++col)
            allEmpty = allEmpty && cells[col].isEmpty();
        if (!allEmpty) {
            if (const auto f = readFilled(cells, c))
                return fail(at(f->column) + f->reason);
            // Cell-by-cell reading passed. CheckChannel then checks the channel as a whole, and
            // its fault is placed by the field it names.
            if (const auto f = CheckChannel(c))
                return fail(at(columnOf(f->field)) + f->reason);
        }
        result.channels.push_back(std::move(c));
    }
    return result;
}

}  // namespace rig
