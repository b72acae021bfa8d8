// SPDX-License-Identifier: GPL-3.0-or-later
// TMemoriesWindow: the transceiver's memory channels in a window of their own, beside the
// control window. The table fills in the background, a channel a radio job, so that the
// read-out goes on between them; what the operator does with a channel (recall, store,
// edit, clear) runs as a handler of the control window's, in turn with its others. Every
// question, notice and file dialog goes through the window's message boxes.
#pragma once
#include "radio/ChannelBatch.h"
#include "window/ChannelImportPreview.h"
#include "window/ChannelTableModel.h"
#include "window/MessageBoxes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TRadio;
class THandlerRunner;

class TMemoriesWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kCsvFilter = "Channel files (*.csv);;All files (*)";
    // A file bigger than this is no channel list (101 rows of 18 short cells).
    static constexpr qint64 kMostCsvBytes = 1 << 20;

    TMemoriesWindow(TRadio& radio, THandlerRunner& runner, std::shared_ptr<IMessageBoxes> boxes,
                    QWidget* parent = nullptr);

    TChannelTableModel* Model() const { return fModel; }
    QTableView* Table() const { return fTable; }
    // The channel of the current row; 0 when there is none.
    int CurrentNumber() const;
    void SetCurrentNumber(int number);

    // The background read: the channels not read yet, from the first on.
    bool Reading() const { return fReading; }
    void StartReading();
    // Stop also stops an import after the step under way.
    void StopReading();
    // Told by the control window; a new connection reads again from the start.
    void SetConnected(bool connected);

    // The operator's actions on the current channel, queued as handlers.
    void Recall();
    void Store();
    void Clear();
    void Export();
    void Import();
    // The import's preview while it is open, else null.
    TChannelImportPreview* ImportPreview() const { return fPreview; }
    // Where an import saves its backup; the batch's default when not set.
    void SetBackupFolder(const QString& folder) { fBackupFolder = folder; }
    bool Importing() const { return fBatch; }

signals:
    void readingEnded();
    void exportEnded(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadNext(unsigned round);
    void ShowProgress();
    void ShowStatus(const QString& text);
    void ShowFailure(const QString& what, int number, const QString& why);
    QCoro::Task<> RecallChannel(int number);
    QCoro::Task<> StoreChannel(int number);
    QCoro::Task<> EditChannel(rig::TMemoryChannel edited);
    QCoro::Task<> ClearChannel(int number);
    // Reads the channel again and shows it as the transceiver holds it now.
    QCoro::Task<> Reread(int number);
    void WriteExport(const QString& path);
    void RunImport(std::vector<rig::TMemoryChannel> channels);

    TRadio& fRadio;
    THandlerRunner& fRunner;
    std::shared_ptr<IMessageBoxes> fBoxes;
    TChannelTableModel* fModel = nullptr;
    QTableView* fTable = nullptr;
    QProgressBar* fProgress = nullptr;
    QLabel* fStatus = nullptr;
    QPushButton* fReadBtn = nullptr;
    QPushButton* fStopBtn = nullptr;
    QPushButton* fRecallBtn = nullptr;
    QPushButton* fStoreBtn = nullptr;
    QPushButton* fClearBtn = nullptr;
    QPushButton* fExportBtn = nullptr;
    QPushButton* fImportBtn = nullptr;
    QPointer<TChannelImportPreview> fPreview;
    bool fConnected = false;
    bool fReading = false;
    unsigned fRound = 0;  // a read asked in an earlier round is not shown
    int fNext = 1;
    QString fExportPending;
    QString fBackupFolder;
    QPointer<TChannelBatch> fBatch;
};
