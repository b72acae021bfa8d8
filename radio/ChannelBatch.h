// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch of memory channel writes (an import, or a clear of several), carried out step
// by step through the radio's futures, so that nothing waits on the transceiver and other
// work goes between the steps. Before the first write every channel it will touch is
// read and saved as CSV (rig/ChannelCsv.h): a backup that cannot be had stops the batch
// before anything is written. The first failure stops it, and the report says which
// channels were written and which not.
#include "rig/MemoryChannel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class TRadio;

struct TChannelBatchReport {
    bool ok = false;
    QStringList written;     // channel texts ("12", "P1"), in the order written
    QStringList notWritten;  // the rest, the one that failed first
    QString backupPath;      // "" when no backup was saved
    QString error;           // what stopped it; "" when ok
};

class TChannelBatch : public QObject {
    Q_OBJECT

public:
    // Writes each channel in turn; a blank one clears its channel.
    TChannelBatch(TRadio& radio, std::vector<rig::TMemoryChannel> channels, QObject* parent = nullptr);
    // Clears each channel in turn.
    static std::vector<rig::TMemoryChannel> Clearing(const std::vector<int>& numbers);

    // $XDG_DATA_HOME/civcontrol/backups (~/.local/share when it is not set).
    static QString DefaultBackupFolder();
    // Before Start; the default folder when not set.
    void SetBackupFolder(const QString& folder) { fBackupFolder = folder; }

    // Starts it on this object's thread, once; finished tells its end.
    void Start();
    // Nothing is begun after the step under way; finished tells what was done.
    void Stop();
    bool Running() const { return fStarted && !fDone; }

signals:
    // Steps: the backup's reads, then the writes.
    void progress(int done, int total);
    void finished(const TChannelBatchReport& report);

private:
    void ReadNext();
    void SaveBackup();
    void WriteNext();
    void Finish(const QString& error);
    int Total() const { return 2 * static_cast<int>(fChannels.size()); }

    TRadio& fRadio;
    std::vector<rig::TMemoryChannel> fChannels;
    std::vector<rig::TMemoryChannel> fBackup;
    QString fBackupFolder;
    TChannelBatchReport fReport;
    size_t fNext = 0;  // the next channel to read, then to write
    int fStepsDone = 0;
    bool fStarted = false;
    bool fStopAsked = false;
    bool fDone = false;
};
