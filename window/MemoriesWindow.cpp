// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/MemoriesWindow.h"

#include "radio/ChannelBatch.h"
#include "radio/Radio.h"
#include "rig/ChannelCsv.h"
#include "window/HandlerRunner.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Gives the failure's text alone, or followed by the detail in parentheses when the outcome
// carries one.
QString FailureWhy(const TRadioOutcome& outcome)
{
    const QString text = RadioFailureText(outcome.failure);
    return outcome.detail.isEmpty() ? text : text + QStringLiteral(" (") + outcome.detail + u')';
}

// Makes a push button with its object name, the accessible name a screen reader announces and its
// tool tip; the parent widget owns it.
QPushButton* Button(QWidget* parent, const char* objectName, const QString& text, const QString& name,
                    const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAccessibleName(name);
    b->setToolTip(tip);
    return b;
}
}  // namespace

// Builds the table, the progress row and the action buttons and wires them up. It ends on channel
// 1, with progress shown and in the disconnected state, so nothing is read until
// SetConnected(true) comes while the window is shown.
TMemoriesWindow::TMemoriesWindow(TRadio& radio, THandlerRunner& runner, std::shared_ptr<IMessageBoxes> boxes,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), fRadio(radio), fRunner(runner), fBoxes(std::move(boxes))
{
    setObjectName(QStringLiteral("MemoriesWindow"));
    setWindowTitle(tr("Memories"));
    setAccessibleName(tr("Memory channels"));
    resize(820, 560);

    fModel = new TChannelTableModel(this);
    fTable = new QTableView(this);
    fTable->setObjectName(QStringLiteral("ChannelTable"));
    fTable->setAccessibleName(tr("Memory channels"));
    fTable->setAccessibleDescription(
        tr("One row a channel. Enter recalls the channel; F2 edits a name, frequency or mode."));
    fTable->setModel(fModel);
    fTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    fTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // DoubleClicked is not among the triggers: editing starts only by the edit key or by a click
    // on a cell already selected, which leaves the double-click free for recalling.
    fTable->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    fTable->setAlternatingRowColors(true);
    fTable->verticalHeader()->hide();
    // Row height follows the font: its line height plus 8 pixels.
    fTable->verticalHeader()->setDefaultSectionSize(fTable->fontMetrics().height() + 8);
    fTable->horizontalHeader()->setStretchLastSection(true);
    // Pixel widths of the six columns, left to right; the last one stretches to the window's edge
    // anyway.
    const int widths[] = {70, 120, 120, 80, 60, 160};
    for (int column = 0; column < 6; ++column)
        fTable->setColumnWidth(column, widths[column]);
    // The filter lets eventFilter see the table's keys before the table handles them, so Enter can
    // recall.
    fTable->installEventFilter(this);
    connect(fTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on an editable cell edits it; anywhere else it recalls.
        if (!(fModel->flags(index) & Qt::ItemIsEditable))
            Recall();
    });

    fProgress = new QProgressBar(this);
    fProgress->setObjectName(QStringLiteral("ReadProgress"));
    fProgress->setAccessibleName(tr("Channels read"));
    // One row a channel, so the bar's maximum is the channel count; an import sets its own range,
    // and its finished handler puts this one back.
    fProgress->setRange(0, fModel->rowCount());
    // %v and %m are the bar's value and maximum, e.g. "42 of 100 read".
    fProgress->setFormat(tr("%v of %m read"));
    fStatus = new QLabel(this);
    fStatus->setObjectName(QStringLiteral("MemoriesStatus"));
    fStatus->setAccessibleName(tr("Status"));

    fReadBtn =
        Button(this, "ReadChannelsBtn", tr("Read"), tr("Read the channels"), tr("Reads the channels not read yet"));
    fStopBtn = Button(this, "StopReadingBtn", tr("Stop"), tr("Stop reading"), tr("Stops reading the channels"));
    fRecallBtn = Button(this, "RecallBtn", tr("Recall"), tr("Recall channel"),
                        tr("Puts the selected channel into the VFO (Enter)"));
    fStoreBtn = Button(this, "StoreBtn", tr("Store"), tr("Store VFO in channel"),
                       tr("Writes the VFO into the selected channel"));
    fClearBtn =
        Button(this, "ClearChannelBtn", tr("Clear"), tr("Clear channel"), tr("Makes the selected channel blank"));
    fExportBtn =
        Button(this, "ExportBtn", tr("Export…"), tr("Export channels"), tr("Saves every channel in a CSV file"));
    fImportBtn = Button(this, "ImportBtn", tr("Import…"), tr("Import channels"),
                        tr("Writes the channels of a CSV file, after showing what changes"));

    auto* readRow = new QHBoxLayout;
    readRow->addWidget(fProgress, 1);
    readRow->addWidget(fReadBtn);
    readRow->addWidget(fStopBtn);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {fRecallBtn, fStoreBtn, fClearBtn})
        actions->addWidget(b);
    actions->addStretch(1);
    actions->addWidget(fExportBtn);
    actions->addWidget(fImportBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readRow);
    layout->addWidget(fTable, 1);
    layout->addWidget(fStatus);
    layout->addLayout(actions);
    // Tab runs from the table through the channel actions and the file buttons to Read and Stop,
    // which differs from the layout, where Read and Stop come first.
    setTabOrder(fTable, fRecallBtn);
    setTabOrder(fRecallBtn, fStoreBtn);
    setTabOrder(fStoreBtn, fClearBtn);
    setTabOrder(fClearBtn, fExportBtn);
    setTabOrder(fExportBtn, fImportBtn);
    setTabOrder(fImportBtn, fReadBtn);
    setTabOrder(fReadBtn, fStopBtn);

    connect(fReadBtn, &QPushButton::clicked, this, &TMemoriesWindow::StartReading);
    connect(fStopBtn, &QPushButton::clicked, this, &TMemoriesWindow::StopReading);
    connect(fRecallBtn, &QPushButton::clicked, this, &TMemoriesWindow::Recall);
    connect(fStoreBtn, &QPushButton::clicked, this, &TMemoriesWindow::Store);
    connect(fClearBtn, &QPushButton::clicked, this, &TMemoriesWindow::Clear);
    connect(fExportBtn, &QPushButton::clicked, this, &TMemoriesWindow::Export);
    connect(fImportBtn, &QPushButton::clicked, this, &TMemoriesWindow::Import);
    connect(fModel, &TChannelTableModel::editRefused, this,
            [this](const QString& why) { fBoxes->ErrorBox(this, why); });
    // An edit the model accepts goes to the runner as a handler of its own, behind any handler
    // queued before it; the edited channel is captured by value.
    connect(fModel, &TChannelTableModel::editRequested, this, [this](const rig::TMemoryChannel& edited) {
        fRunner.Queue([this, edited] { return EditChannel(edited); });
    });
    // A current row from the start gives Enter and the buttons a channel to act on.
    SetCurrentNumber(1);
    ShowProgress();
    SetConnected(false);
}

int TMemoriesWindow::CurrentNumber() const
{
    const QModelIndex at = fTable->currentIndex();
    // 0 stands for no channel chosen, and every action returns early on it.
    return at.isValid() ? TChannelTableModel::NumberOfRow(at.row()) : 0;
}

void TMemoriesWindow::SetCurrentNumber(int number)
{
    // A number that is not a channel leaves the current cell as it is.
    if (rig::IsChannel(number))
        fTable->setCurrentIndex(fModel->index(TChannelTableModel::RowOf(number), 0));
}

bool TMemoriesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor has the keys, so Enter here is the row's.
    if (watched == fTable && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Recall();
            // Returning true keeps the key from the table itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMemoriesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show, connected and with nothing read yet, starts a reading; showing the
    // window again later does not read everything over.
    if (fConnected && !fReading && fModel->ReadCount() == 0)
        StartReading();
}

// A repeated true only enables the buttons again. A loss of the connection stops the reading,
// while a fresh connection forgets every channel read and reads anew if the window is shown.
void TMemoriesWindow::SetConnected(bool connected)
{
    const bool was = fConnected;
    fConnected = connected;
    // Stop and Export are left alone: Stop follows the reading, and Export can still write what
    // was read while offline.
    for (QPushButton* b : {fReadBtn, fRecallBtn, fStoreBtn, fClearBtn, fImportBtn})
        b->setEnabled(connected);
    if (!connected) {
        StopReading();
        ShowStatus(tr("Not connected: connect to read the channels."));
    } else if (!was) {
        // Another transceiver, or the same changed meanwhile: what was read may be old.
        fModel->Forget();
        ShowProgress();
        ShowStatus(QString());
        if (isVisible())
            StartReading();
    }
}

// Each reading is a round numbered by fRound, so callbacks of an earlier round can tell they are
// stale. Starting at channel 1 costs nothing for channels already read, because ReadNext skips
// them.
void TMemoriesWindow::StartReading()
{
    if (!fConnected || fReading)
        return;
    fReading = true;
    fNext = 1;
    ++fRound;
    ShowProgress();
    ShowStatus(tr("Reading the channels…"));
    ReadNext(fRound);
}

void TMemoriesWindow::StopReading()
{
    // This stops an import batch even when no reading runs; the rest runs only while reading.
    if (fBatch)
        fBatch->Stop();  // its report comes by finished
    if (!fReading)
        return;
    fReading = false;
    // The new round makes the callback of the read in flight drop its result; that channel stays
    // unread, so the next reading fetches it.
    ++fRound;
    // An export waiting for this reading is dropped, and its file is not written.
    fExportPending.clear();
    ShowProgress();
    ShowStatus(tr("Stopped: %1 of %2 channels read.").arg(fModel->ReadCount()).arg(fModel->rowCount()));
    emit readingEnded();
}

// The chain of callbacks is the loop: each finished read calls ReadNext again. For example, with
// channels 1 to 3 read and 4 not, fNext moves from 1 to 4 and channel 4 is asked for. Past the
// last channel the round ends with its status, then readingEnded, then any pending export.
void TMemoriesWindow::ReadNext(unsigned round)
{
    while (rig::IsChannel(fNext) && fModel->IsRead(fNext))
        ++fNext;
    if (!rig::IsChannel(fNext)) {
        fReading = false;
        ShowProgress();
        const int read = fModel->ReadCount();
        ShowStatus(read == fModel->rowCount()
                       ? tr("All %1 channels read.").arg(read)
                       : tr("%1 of %2 channels read; the others did not answer.").arg(read).arg(fModel->rowCount()));
        emit readingEnded();
        if (!fExportPending.isEmpty()) {
            // The pending path is cleared before the file is written, so it is used exactly once.
            const QString path = std::exchange(fExportPending, QString());
            WriteExport(path);
        }
        return;
    }
    const int number = fNext++;
    // One job a channel, each asked when the one before has ended: the read-out's jobs
    // go in between.
    fRadio.ReadChannel(number).OnFinished(
        this, [this, round, number](const QFuture<TRadioResult<rig::TMemoryChannel>>& done) {
            // Results of a stopped or superseded round are ignored.
            if (round != fRound || !fReading)
                return;
            TRadioResult<rig::TMemoryChannel> result;
            try {
                // result() rethrows what the job threw; such a read ends the reading like Stop
                // does.
                result = done.result();
            } catch (...) {
                StopReading();
                return;
            }
            if (result.ok()) {
                fModel->SetChannel(result.value);
            } else if (result.failure == TRadioFailure::NotConnected || result.failure == TRadioFailure::HungUp) {
                StopReading();
                // This overwrites the status StopReading has just set, to give the reason.
                ShowStatus(tr("Reading stopped: %1").arg(FailureWhy(result)));
                return;
            } else {
                ShowStatus(tr("Channel %1 not read: %2").arg(rig::ChannelText(number), FailureWhy(result)));
            }
            ShowProgress();
            ReadNext(round);
        });
}

// Button states are derived here from the connection, the reading and the batch: Read needs a
// connection, no reading and a channel unread; Stop a reading or a batch; Import a connection and
// no batch.
void TMemoriesWindow::ShowProgress()
{
    fProgress->setValue(fModel->ReadCount());
    fReadBtn->setEnabled(fConnected && !fReading && fModel->ReadCount() < fModel->rowCount());
    fStopBtn->setEnabled(fReading || fBatch);
    fImportBtn->setEnabled(fConnected && !fBatch);
    fProgress->setAccessibleDescription(tr("%1 of %2 channels read").arg(fModel->ReadCount()).arg(fModel->rowCount()));
}

void TMemoriesWindow::ShowStatus(const QString& text)
{
    fStatus->setText(text);
    // The status text is also the label's accessible name, so a screen reader speaks the text and
    // not only "Status".
    fStatus->setAccessibleName(text.isEmpty() ? tr("Status") : tr("Status: %1").arg(text));
}

void TMemoriesWindow::ShowFailure(const QString& what, int number, const QString& why)
{
    // One box per failed action: the action, the channel as rig::ChannelText writes it, and the
    // reason.
    fBoxes->ErrorBox(this, tr("%1 channel %2 failed: %3").arg(what, rig::ChannelText(number), why));
}

void TMemoriesWindow::Recall()
{
    const int number = CurrentNumber();
    if (!fConnected || !number)
        return;
    // The recall is queued on the runner, so it waits for any handler asked for before it.
    fRunner.Queue([this, number] { return RecallChannel(number); });
}

// Selects the channel, then copies it into the VFO. A failed step shows a box and skips the rest,
// so a failed selection never copies. At each await the runner may end the handler instead of
// resuming it.
QCoro::Task<> TMemoriesWindow::RecallChannel(int number)
{
    auto selecting = fRunner.Await(fRadio.SelectChannel(number));
    const TRadioOutcome selected = co_await selecting;
    if (!selected.ok()) {
        ShowFailure(tr("Recalling"), number, FailureWhy(selected));
        co_return;
    }
    auto copying = fRunner.Await(fRadio.MemoryToVfo());
    const TRadioOutcome copied = co_await copying;
    if (!copied.ok()) {
        ShowFailure(tr("Recalling"), number, FailureWhy(copied));
        co_return;
    }
    ShowStatus(tr("Channel %1 recalled into the VFO.").arg(rig::ChannelText(number)));
}

void TMemoriesWindow::Store()
{
    const int number = CurrentNumber();
    if (!fConnected || !number)
        return;
    fRunner.Queue([this, number] { return StoreChannel(number); });
}

QCoro::Task<> TMemoriesWindow::StoreChannel(int number)
{
    // What the channel holds now, not what was read a while ago.
    auto reading = fRunner.Await(fRadio.ReadChannel(number));
    const TRadioResult<rig::TMemoryChannel> now = co_await reading;
    if (!now.ok()) {
        ShowFailure(tr("Storing into"), number, FailureWhy(now));
        co_return;
    }
    // The fresh read updates the table even if the operator then declines to overwrite.
    fModel->SetChannel(now.value);
    // The question is asked inside the handler, so the runner keeps it running and no queued
    // handler starts until it is answered.
    if (!now.value.blank &&
        !fBoxes->Question(this, tr("Overwrite channel"),
                          tr("%1 is not blank. Overwrite it with the VFO?").arg(ChannelRowText(number, now.value))))
        co_return;
    auto selecting = fRunner.Await(fRadio.SelectChannel(number));
    const TRadioOutcome selected = co_await selecting;
    if (!selected.ok()) {
        ShowFailure(tr("Storing into"), number, FailureWhy(selected));
        co_return;
    }
    auto storing = fRunner.Await(fRadio.VfoToMemory());
    const TRadioOutcome stored = co_await storing;
    if (!stored.ok())
        ShowFailure(tr("Storing into"), number, FailureWhy(stored));
    else
        ShowStatus(tr("The VFO stored in channel %1.").arg(rig::ChannelText(number)));
    // The channel is read back after a failed copy as well, so the row shows what the channel
    // holds now; the early returns above skip this.
    co_await Reread(number);
}

QCoro::Task<> TMemoriesWindow::EditChannel(rig::TMemoryChannel edited)
{
    const int number = edited.number;
    // Only what the table edits; the rest as the transceiver holds it when the job runs.
    auto editing = fRunner.Await(fRadio.EditChannel(number, [edited](rig::TMemoryChannel& c) {
        c.name = edited.name;
        c.rx.frequencyHz = edited.rx.frequencyHz;
        c.tx.frequencyHz = edited.tx.frequencyHz;
        c.rx.mode = edited.rx.mode;
        c.tx.mode = edited.tx.mode;
    }));
    const TRadioOutcome done = co_await editing;
    if (!done.ok())
        ShowFailure(tr("Editing"), number, FailureWhy(done));
    // The channel is read back on failure too, so the row shows what the transceiver kept rather
    // than the edited values.
    co_await Reread(number);
}

void TMemoriesWindow::Clear()
{
    const int number = CurrentNumber();
    if (!fConnected || !number)
        return;
    // Unlike Store, the question here uses the table's copy, which may hold no channel, and is
    // asked before queuing rather than inside the handler.
    const std::optional<rig::TMemoryChannel> read = fModel->Channel(number);
    if (!fBoxes->Question(this, tr("Clear channel"),
                          tr("Clear %1? What it holds is lost.").arg(ChannelRowText(number, read))))
        return;
    fRunner.Queue([this, number] { return ClearChannel(number); });
}

QCoro::Task<> TMemoriesWindow::ClearChannel(int number)
{
    auto clearing = fRunner.Await(fRadio.ClearChannel(number));
    const TRadioOutcome done = co_await clearing;
    if (!done.ok())
        ShowFailure(tr("Clearing"), number, FailureWhy(done));
    else
        ShowStatus(tr("Channel %1 cleared.").arg(rig::ChannelText(number)));
    // The channel is read back whatever the outcome, as after a store.
    co_await Reread(number);
}

// A failed read leaves the row as it was. ShowProgress runs either way, since a successful read
// can change the count and so whether Read is enabled.
QCoro::Task<> TMemoriesWindow::Reread(int number)
{
    auto reading = fRunner.Await(fRadio.ReadChannel(number));
    const TRadioResult<rig::TMemoryChannel> now = co_await reading;
    if (now.ok())
        fModel->SetChannel(now.value);
    ShowProgress();
}

// With every channel read, the file is written at once. Otherwise, if connected, the path waits in
// fExportPending and ReadNext writes it when the round ends; offline, the export is refused.
void TMemoriesWindow::Export()
{
    const QString path = fBoxes->SaveFileName(this, tr("Export channels"), QStringLiteral("channels.csv"),
                                              QString::fromLatin1(kCsvFilter));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    if (fModel->ReadCount() == fModel->rowCount()) {
        WriteExport(path);
        return;
    }
    if (!fConnected) {
        fBoxes->ErrorBox(this, tr("Not every channel is read, and there is no connection to read them: connect "
                                  "first."));
        return;
    }
    // The unread ones first; the file is written once the last is in.
    fExportPending = path;
    // A reading already under way takes the pending export along; a Stop in between drops it.
    if (!fReading)
        StartReading();
}

void TMemoriesWindow::WriteExport(const QString& path)
{
    // This is checked again because a round can end with channels that did not answer.
    if (fModel->ReadCount() != fModel->rowCount()) {
        fBoxes->ErrorBox(
            this,
            tr("Not exported: %1 of %2 channels could be read.").arg(fModel->ReadCount()).arg(fModel->rowCount()));
        return;
    }
    const std::vector<rig::TMemoryChannel> channels = fModel->ReadChannels();
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray text = rig::ChannelsToCsv(channels).toUtf8();
    // A short write counts as a failure even when write() itself returns no error.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        fBoxes->ErrorBox(this, tr("Could not write %1: %2").arg(path, file.errorString()));
        return;
    }
    ShowStatus(tr("%1 channels exported to %2.").arg(channels.size()).arg(path));
    emit exportEnded(path);
}

void TMemoriesWindow::Import()
{
    if (!fConnected)
        return;
    const QString path = fBoxes->OpenFileName(this, tr("Import channels"), QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fBoxes->ErrorBox(this, tr("Could not read %1: %2").arg(path, file.errorString()));
        return;
    }
    // The size is checked before reading, and the read itself is capped as well, so no more than
    // that is ever read into memory.
    if (file.size() > kMostCsvBytes) {
        fBoxes->ErrorBox(
            this, tr("%1 is not imported: at %2 bytes it is too big for a channel list.").arg(path).arg(file.size()));
        return;
    }
    const QByteArray bytes = file.read(kMostCsvBytes + 1);
    const rig::ChannelCsvImport parsed = rig::ChannelsFromCsv(QString::fromUtf8(bytes));
    if (!parsed.ok()) {
        fBoxes->ErrorBox(this, tr("%1 is not imported, no channel of it: %2").arg(path, parsed.error));
        return;
    }
    // Changes are worked out against the table's copies of the channels, not a fresh read from the
    // transceiver.
    auto changes = ChannelChanges(parsed.channels, [this](int number) { return fModel->Channel(number); });
    // Only one preview stays open at a time: an earlier one is closed, and WA_DeleteOnClose frees
    // each one on closing.
    if (fPreview)
        fPreview->close();
    auto* preview = new TChannelImportPreview(std::move(changes), path, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Writing starts only when the preview is accepted, with the channels the preview hands back.
    connect(preview, &QDialog::accepted, this, [this, preview] { RunImport(preview->Channels()); });
    fPreview = preview;
    // open() shows the dialog window-modal and returns at once, so Import ends before the choice
    // is made.
    preview->open();
}

// Does nothing while a batch runs or with no channels. The reading is stopped first so its reads
// do not mix with the batch's, and the batch reports its steps by progress and its end by
// finished.
void TMemoriesWindow::RunImport(std::vector<rig::TMemoryChannel> channels)
{
    if (fBatch || channels.empty())
        return;
    StopReading();
    auto* batch = new TChannelBatch(fRadio, std::move(channels), this);
    if (!fBackupFolder.isEmpty())
        batch->SetBackupFolder(fBackupFolder);
    fBatch = batch;
    // During a batch the bar counts the batch's steps, not channels.
    connect(batch, &TChannelBatch::progress, this, [this](int done, int total) {
        fProgress->setRange(0, total);
        fProgress->setValue(done);
        fProgress->setAccessibleDescription(tr("Import: step %1 of %2").arg(done).arg(total));
    });
    connect(batch, &TChannelBatch::finished, this, [this, batch](const TChannelBatchReport& report) {
        // deleteLater, not delete, because this runs inside the batch's own signal.
        batch->deleteLater();
        fBatch = nullptr;
        fProgress->setRange(0, fModel->rowCount());
        const QString backup = report.backupPath.isEmpty()
                                   ? tr("No backup was saved.")
                                   : tr("The channels as they were are saved in %1.").arg(report.backupPath);
        const QString written = report.written.isEmpty() ? tr("none") : report.written.join(QStringLiteral(", "));
        if (report.ok) {
            // %n with the count selects the plural form of the translated text.
            ShowStatus(tr("Import done: %n channel(s) written.", nullptr, int(report.written.size())));
            fBoxes->InfoBox(this, tr("Import done"), tr("Written: %1.\n%2").arg(written, backup));
        } else {
            const QString notWritten =
                report.notWritten.isEmpty() ? tr("none") : report.notWritten.join(QStringLiteral(", "));
            ShowStatus(tr("Import stopped: %1").arg(report.error));
            fBoxes->ErrorBox(this, tr("Import stopped: %1\nWritten: %2.\nNot written: %3.\n%4")
                                       .arg(report.error, written, notWritten, backup));
        }
        // What the channels hold now, read again.
        for (const QString& text : report.written + report.notWritten)
            if (const std::optional<int> number = rig::ChannelFromText(text))
                fModel->Unread(*number);
        // The count has dropped by the channels marked unread, so the buttons are refreshed;
        // StartReading reads only while connected, so offline the marks wait for a later reading.
        ShowProgress();
        StartReading();
    });
    // Set directly because ShowProgress is not called here; Stop reaches the batch through
    // StopReading.
    fStopBtn->setEnabled(true);
    fImportBtn->setEnabled(false);
    ShowStatus(tr("Importing: backing up, then writing…"));
    batch->Start();
}
