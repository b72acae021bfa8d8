// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an import of channels would change, listed before anything is written: each
// channel that differs, the fields that differ (the CSV's names) and the channel as it is
// and as it would be. OK says go; the dialog itself writes nothing.
#include "rig/MemoryChannel.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QTableWidget;

struct TChannelChange {
    int number = 0;
    QStringList fields;  // rig::ChannelDifferences; "not read" when the channel's now is unknown
    QString before;      // as a row says it (ChannelRowText)
    QString after;
    rig::TMemoryChannel channel;  // as it would be
};

// The imported channels that differ from what was read (a channel not read counts as
// different), in the file's order. `current(number)` is the channel as read, if it was.
std::vector<TChannelChange> ChannelChanges(std::span<const rig::TMemoryChannel> imported,
                                           const std::function<std::optional<rig::TMemoryChannel>(int)>& current);

class TChannelImportPreview : public QDialog {
    Q_OBJECT

public:
    TChannelImportPreview(std::vector<TChannelChange> changes, const QString& fileName, QWidget* parent = nullptr);

    const std::vector<TChannelChange>& Changes() const { return fChanges; }
    // The channels OK would write.
    std::vector<rig::TMemoryChannel> Channels() const;
    QTableWidget* Table() const { return fTable; }

private:
    std::vector<TChannelChange> fChanges;
    QLabel* fSummary = nullptr;
    QTableWidget* fTable = nullptr;
    QDialogButtonBox* fButtons = nullptr;
};
