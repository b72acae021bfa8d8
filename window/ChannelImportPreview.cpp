// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ChannelImportPreview.h"

#include "window/ChannelTableModel.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Walks the imported channels in file order and asks `current` for each number. A channel not read
// gets the single field "not read", so it always counts as changed. For example, importing
// channels 3 and 4, where 3 was read and matches and 4 was never read, gives one change: channel
// 4, fields {"not read"}.
std::vector<TChannelChange> ChannelChanges(std::span<const rig::TMemoryChannel> imported,
                                           const std::function<std::optional<rig::TMemoryChannel>(int)>& current)
{
    std::vector<TChannelChange> out;
    for (const rig::TMemoryChannel& c : imported) {
        const std::optional<rig::TMemoryChannel> now = current(c.number);
        TChannelChange change;
        change.number = c.number;
        change.fields = now ? rig::ChannelDifferences(*now, c) : QStringList{QStringLiteral("not read")};
        // No differing field means nothing to write, so the channel is left out. A number imported
        // twice is compared twice against the same read channel, so both entries can appear.
        if (change.fields.isEmpty())
            continue;
        // "Before" is built from the channel as read (or ", not read" when there is none). "After"
        // is built from the imported one.
        change.before = ChannelRowText(c.number, now);
        change.after = ChannelRowText(c.number, c);
        change.channel = c;
        out.push_back(std::move(change));
    }
    return out;
}

TChannelImportPreview::TChannelImportPreview(std::vector<TChannelChange> changes, const QString& fileName,
                                             QWidget* parent)
    : QDialog(parent), fChanges(std::move(changes))
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(tr("Import channels"));
    setAccessibleName(tr("Import channels"));
    resize(760, 420);

    fSummary = new QLabel(this);
    fSummary->setObjectName(QStringLiteral("ImportSummary"));
    fSummary->setWordWrap(true);
    // %n picks the plural form from the count. Only the file's name is shown, not its folder.
    fSummary->setText(fChanges.empty()
                          ? tr("%1 changes no channel.").arg(QFileInfo(fileName).fileName())
                          : tr("%1 changes %n channel(s). Nothing is written before OK; a backup of every channel "
                               "is saved first.",
                               nullptr, static_cast<int>(fChanges.size()))
                                .arg(QFileInfo(fileName).fileName()));
    // The name copies the summary so that a screen reader announces it.
    fSummary->setAccessibleName(fSummary->text());

    // One row per change, with four columns in the order of the header labels below.
    fTable = new QTableWidget(static_cast<int>(fChanges.size()), 4, this);
    fTable->setObjectName(QStringLiteral("ImportChanges"));
    fTable->setAccessibleName(tr("Channels that would change"));
    fTable->setHorizontalHeaderLabels({tr("Channel"), tr("Changes"), tr("Now"), tr("After import")});
    fTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTable->verticalHeader()->hide();
    fTable->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < static_cast<int>(fChanges.size()); ++row) {
        const TChannelChange& c = fChanges[std::size_t(row)];
        // One sentence for the whole change. Every cell carries it as its description, and the
        // first cell also carries it as its accessible text. Entering a row therefore hears the
        // whole change, while the other cells keep their shown text.
        const QString spoken =
            tr("Channel %1 changes %2: now %3; after import %4")
                .arg(rig::ChannelText(c.number), c.fields.join(QStringLiteral(", ")), c.before, c.after);
        const QString cells[] = {rig::ChannelText(c.number), c.fields.join(QStringLiteral(", ")), c.before, c.after};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setData(Qt::AccessibleDescriptionRole, spoken);
            if (column == 0)
                item->setData(Qt::AccessibleTextRole, spoken);
            fTable->setItem(row, column, item);
        }
    }
    fTable->resizeColumnsToContents();

    fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fButtons->setObjectName(QStringLiteral("ImportButtons"));
    QPushButton* ok = fButtons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("ImportOk"));
    ok->setText(tr("Write"));
    ok->setAccessibleName(tr("Write the changes"));
    // With no changes, Write is disabled and only Cancel is left.
    ok->setEnabled(!fChanges.empty());
    QPushButton* cancel = fButtons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("ImportCancel"));
    cancel->setAccessibleName(tr("Cancel the import"));
    // Both buttons only close the dialog. Writing is left to whoever sees it accepted and takes
    // Channels().
    connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fSummary);
    layout->addWidget(fTable, 1);
    layout->addWidget(fButtons);
}

// The imported channels, one per change, in the same order as the table's rows.
std::vector<rig::TMemoryChannel> TChannelImportPreview::Channels() const
{
    std::vector<rig::TMemoryChannel> out;
    for (const TChannelChange& c : fChanges)
        out.push_back(c.channel);
    return out;
}
