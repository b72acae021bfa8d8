// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TChannelTableModel: the transceiver's memory channels as table rows, one a channel, as
// far as they have been read. A row not read yet shows its number alone, a blank channel
// its number and nothing else. Edits of a name, a frequency or a mode are checked as a
// record is (rig::CheckChannel) and handed on as the whole edited channel: the model
// itself changes only when the owner gives it the channel read back.
#include "rig/MemoryChannel.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

// The forms the table shows: "14.074.000", "USB", "Tone 88.5 Hz", "TX 29.520.000".
QString ChannelFrequencyText(qint64 hz);
QString ChannelModeText(quint8 code);
QString ChannelToneText(const rig::TMemoryChannel& channel);
QString ChannelSplitText(const rig::TMemoryChannel& channel);
// A row as a screen reader hears it: "Channel 12, DIGI 20M, 14.074.000, USB, data on";
// "Channel 5, blank"; "Channel 7, not read".
QString ChannelRowText(int number, const std::optional<rig::TMemoryChannel>& channel);

class TChannelTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NumberColumn, NameColumn, FrequencyColumn, ModeColumn, DataColumn, SplitColumn, TonesColumn };
    static constexpr int kColumns = 7;

    explicit TChannelTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Never changes the row: a checked edit goes out as editRequested, a refused one as
    // editRefused with why.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows are channels 1..101 in order.
    static int NumberOfRow(int row) { return row + 1; }
    static int RowOf(int number) { return number - 1; }

    // The channel as read (its number says its row); a number that is no channel is ignored.
    void SetChannel(const rig::TMemoryChannel& channel);
    // Every row back to not read, or one.
    void Forget();
    void Unread(int number);
    std::optional<rig::TMemoryChannel> Channel(int number) const;
    bool IsRead(int number) const { return Channel(number).has_value(); }
    int ReadCount() const;
    // The channels read, in number order.
    std::vector<rig::TMemoryChannel> ReadChannels() const;

    // The channel as an edit of `column` to `text` would make it; nothing and `why` set
    // when the text is refused. Only a read channel that is not blank can be edited.
    std::optional<rig::TMemoryChannel> Edited(int number, int column, const QString& text, QString* why) const;

signals:
    void editRequested(const rig::TMemoryChannel& edited);
    void editRefused(const QString& message);

private:
    std::vector<std::optional<rig::TMemoryChannel>> fChannels;
};
