// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ChannelTableModel.h"

#include "rig/Capabilities.h"

#include <QFont>
#include <QPalette>

namespace {
// The row count comes from the transceiver's capabilities. The constructor reads it once to size
// the rows.
int ChannelCount()
{
    return rig::Transceiver().channels.count;
}

// The size is passed explicitly, so no terminating null is looked for.
QString WindowName(const rig::ModeRow& m)
{
    return QString::fromLatin1(m.windowName.data(), static_cast<qsizetype>(m.windowName.size()));
}

// The list of mode names that a refused mode edit quotes.
QString ModeNames()
{
    QStringList names;
    for (const rig::ModeRow& m : rig::Transceiver().modes)
        names << WindowName(m);
    return names.join(QStringLiteral(", "));
}

// A Tone side shows its repeater tone and a TSQL side its squelch tone. A side with no tone gives
// an empty string.
QString SideToneText(const rig::ChannelSide& side)
{
    switch (side.tone) {
    case rig::ToneType::Tone: return QStringLiteral("Tone %1 Hz").arg(rig::ToneText(side.repeaterToneDeciHz));
    case rig::ToneType::Tsql: return QStringLiteral("TSQL %1 Hz").arg(rig::ToneText(side.squelchToneDeciHz));
    case rig::ToneType::None: break;
    }
    return {};
}

// Hertz from "14.074.000" or "14074000": digits, the dots only between groups of three.
std::optional<qint64> HzOfText(const QString& text)
{
    // Trace for "14.074.000": the groups are "14", "074", "000". The first group is non-empty and
    // at most ten long, and every later group is exactly three, giving the digits "14074000".
    // "14.74.000" is refused because "74" has two digits. An empty text splits into one empty
    // group and is refused.
    const QString t = text.trimmed();
    const QStringList groups = t.split(u'.');
    if (t.isEmpty() || groups.first().isEmpty() || groups.first().size() > 10)
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return std::nullopt;
    const QString digits = QString(t).remove(u'.');
    // Ten digits at most keeps the value far inside qint64, so toLongLong cannot overflow. A sign
    // or a space inside fails the digit check below.
    if (digits.size() > 10)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return digits.toLongLong();
}
}  // namespace

// Dots go in from the right, so earlier positions do not move. For 14074000 the text is 8 long: a
// dot goes in at 5 ("14074.000"), then at 2 ("14.074.000"), and the loop stops at -1. Zero or less
// gives an empty string.
QString ChannelFrequencyText(qint64 hz)
{
    if (hz <= 0)
        return {};
    QString s = QString::number(hz);
    for (qsizetype dot = s.size() - 3; dot > 0; dot -= 3)
        s.insert(dot, u'.');
    return s;
}

QString ChannelModeText(quint8 code)
{
    const rig::ModeRow* m = rig::ModeByCode(code);
    return m ? WindowName(*m) : QString();
}

QString ChannelToneText(const rig::TMemoryChannel& c)
{
    if (c.blank)
        return {};
    // A repeater's tone goes out on the transmit side; a squelch tone is heard on receive.
    const QString rx = SideToneText(c.rx);
    const QString tx = SideToneText(c.tx);
    // Equal sides show once. A receive-only tone shows alone, and a transmit-only tone shows
    // without the "TX" prefix. Only differing sides give, for example, "TSQL 88.5 Hz, TX Tone
    // 100.0 Hz".
    if (rx == tx || tx.isEmpty())
        return rx;
    if (rx.isEmpty())
        return tx;
    return rx + QStringLiteral(", TX ") + tx;
}

QString ChannelSplitText(const rig::TMemoryChannel& c)
{
    // The transmit mode is added only when it differs from the receive mode.
    if (c.blank || !c.split)
        return {};
    QString text = QStringLiteral("TX ") + ChannelFrequencyText(c.tx.frequencyHz);
    if (c.tx.mode != c.rx.mode)
        text += u' ' + ChannelModeText(c.tx.mode);
    return text;
}

// Parts in order: number, name if any, receive frequency, mode, data, then split and tones when
// present.
QString ChannelRowText(int number, const std::optional<rig::TMemoryChannel>& c)
{
    QString text = QStringLiteral("Channel %1").arg(rig::ChannelText(number));
    if (!c)
        return text + QStringLiteral(", not read");
    if (c->blank)
        return text + QStringLiteral(", blank");
    QStringList parts{text};
    if (!c->name.isEmpty())
        parts << c->name;
    parts << ChannelFrequencyText(c->rx.frequencyHz) << ChannelModeText(c->rx.mode)
          << (c->rx.data ? QStringLiteral("data on") : QStringLiteral("data off"));
    if (c->split)
        parts << QStringLiteral("split, transmit %1").arg(ChannelFrequencyText(c->tx.frequencyHz));
    if (const QString tones = ChannelToneText(*c); !tones.isEmpty())
        parts << tones;
    return parts.join(QStringLiteral(", "));
}

// Every row starts as not read (an empty optional).
TChannelTableModel::TChannelTableModel(QObject* parent)
    : QAbstractTableModel(parent), fChannels(static_cast<std::size_t>(ChannelCount()))
{
}

int TChannelTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fChannels.size());
}

int TChannelTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant TChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall to the base class.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[kColumns] = {"Channel", "Name", "Frequency", "Mode", "Data", "Split", "Tones"};
    if (section < 0 || section >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

QVariant TChannelTableModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index past the rows or columns.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return {};
    const int number = NumberOfRow(index.row());
    const std::optional<rig::TMemoryChannel>& c = fChannels[std::size_t(index.row())];
    // The number column always shows. Every other cell is empty for a row not read or a blank
    // channel.
    const auto text = [&]() -> QString {
        if (index.column() == NumberColumn)
            return rig::ChannelText(number);
        if (!c || c->blank)
            return {};
        switch (index.column()) {
        case NameColumn: return c->name;
        case FrequencyColumn: return ChannelFrequencyText(c->rx.frequencyHz);
        case ModeColumn: return ChannelModeText(c->rx.mode);
        case DataColumn: return c->rx.data ? QStringLiteral("on") : QStringLiteral("off");
        case SplitColumn: return ChannelSplitText(*c);
        case TonesColumn: return ChannelToneText(*c);
        default: return {};
        }
    };
    switch (role) {
    case Qt::DisplayRole:
    // Display and edit share the text, so setData can tell an edit left unchanged.
    case Qt::EditRole: return text();
    // The first cell speaks for the row, the way the cursor enters it; the others say
    // what they are and hold.
    case Qt::AccessibleTextRole:
        if (index.column() == NumberColumn)
            return ChannelRowText(number, c);
        // For example, "Frequency 14.074.000". An empty cell says its header alone.
        return headerData(index.column(), Qt::Horizontal).toString() + u' ' + text();
    case Qt::AccessibleDescriptionRole: return ChannelRowText(number, c);
    case Qt::ToolTipRole:
        if (!c)
            return QStringLiteral("Not read yet");
        return c->blank ? QStringLiteral("Blank channel") : QVariant();
    case Qt::ForegroundRole:
        // Only the number of a row not read is greyed, using the palette's disabled text colour.
        if (!c && index.column() == NumberColumn)
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == FrequencyColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

Qt::ItemFlags TChannelTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const auto& c = fChannels[std::size_t(index.row())];
    // These three columns match the ones Edited accepts. Rows not read and blank rows stay
    // read-only, as Edited would refuse them anyway.
    const bool editable =
        index.column() == NameColumn || index.column() == FrequencyColumn || index.column() == ModeColumn;
    if (editable && c && !c->blank)
        f |= Qt::ItemIsEditable;
    return f;
}

// Starts from the channel as read, changes one field, then runs rig::ChannelError on the result.
// The model's rows are never touched.
std::optional<rig::TMemoryChannel> TChannelTableModel::Edited(int number, int column, const QString& text,
                                                              QString* why) const
{
    const auto refuse = [why](const QString& message) -> std::optional<rig::TMemoryChannel> {
        if (why)
            *why = message;
        return std::nullopt;
    };
    const std::optional<rig::TMemoryChannel> read = Channel(number);
    if (!read || read->blank)
        return refuse(
            QStringLiteral("Channel %1 is blank or not read: store into it first.").arg(rig::ChannelText(number)));
    rig::TMemoryChannel c = *read;
    switch (column) {
    case NameColumn: c.name = text; break;
    case FrequencyColumn: {
        const std::optional<qint64> hz = HzOfText(text);
        if (!hz)
            return refuse(
                QStringLiteral("'%1' is not a frequency: give it in hertz, as 14.074.000 or 14074000.").arg(text));
        // Without split the transmit side follows; with it, the offset stays the operator's.
        if (!c.split)
            c.tx.frequencyHz = *hz;
        c.rx.frequencyHz = *hz;
        break;
    }
    case ModeColumn: {
        const rig::ModeRow* found = nullptr;
        // The text is trimmed and compared ignoring case. If two modes share a name, the last one
        // found wins.
        for (const rig::ModeRow& m : rig::Transceiver().modes)
            if (WindowName(m).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                found = &m;
        if (!found)
            return refuse(QStringLiteral("'%1' is not a mode (%2).").arg(text, ModeNames()));
        // For a split channel with different modes, for example receive USB and transmit FM,
        // transmit keeps FM. Otherwise transmit follows the new mode.
        if (!c.split || c.tx.mode == c.rx.mode)
            c.tx.mode = found->code;
        c.rx.mode = found->code;
        break;
    }
    default: return refuse(QStringLiteral("That column cannot be edited."));
    }
    if (const QString error = rig::ChannelError(c); !error.isEmpty())
        return refuse(QStringLiteral("Not written: %1.").arg(error));
    return c;
}

bool TChannelTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int number = NumberOfRow(index.row());
    const QString text = value.toString();
    // Unchanged text emits nothing. A changed one emits exactly one signal.
    if (text == data(index, Qt::EditRole).toString())
        return false;  // left as it was: nothing to write
    QString why;
    if (const auto edited = Edited(number, index.column(), text, &why))
        emit editRequested(*edited);
    else
        emit editRefused(why);
    // Always false, because the row changes only when the owner calls SetChannel with the channel
    // read back.
    return false;
}

void TChannelTableModel::SetChannel(const rig::TMemoryChannel& channel)
{
    // A number outside the channels is dropped, so RowOf never indexes past the rows.
    if (!rig::IsChannel(channel.number))
        return;
    const int row = RowOf(channel.number);
    fChannels[std::size_t(row)] = channel;
    // The whole row is announced, as every column can derive from the channel.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void TChannelTableModel::Forget()
{
    // A reset rather than per-row updates, since every row changes at once.
    beginResetModel();
    for (auto& c : fChannels)
        c.reset();
    endResetModel();
}

void TChannelTableModel::Unread(int number)
{
    if (!rig::IsChannel(number))
        return;
    const int row = RowOf(number);
    fChannels[std::size_t(row)].reset();
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

std::optional<rig::TMemoryChannel> TChannelTableModel::Channel(int number) const
{
    if (!rig::IsChannel(number))
        return std::nullopt;
    return fChannels[std::size_t(RowOf(number))];
}

int TChannelTableModel::ReadCount() const
{
    // Blank channels count as read.
    int n = 0;
    for (const auto& c : fChannels)
        n += c ? 1 : 0;
    return n;
}

std::vector<rig::TMemoryChannel> TChannelTableModel::ReadChannels() const
{
    // Row order is number order; blank channels are included.
    std::vector<rig::TMemoryChannel> out;
    for (const auto& c : fChannels)
        if (c)
            out.push_back(*c);
    return out;
}
