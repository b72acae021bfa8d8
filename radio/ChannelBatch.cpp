// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/ChannelBatch.h"

#include "radio/Radio.h"
#include "rig/ChannelCsv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Reading the future's result rethrows any exception it holds; the catch turns that into a default
// result whose failure is taken from the exception, so callers only ever see a result.
template <class R>
R resultOf(const QFuture<R>& f)
{
    try {
        return f.result();
    } catch (...) {
        R r{};
        r.failure = RadioFailureOf(std::current_exception());
        r.detail = QStringLiteral("the job was dropped before it started");
        return r;
    }
}

// The outcome's own detail when it has one, else the general text for its kind of failure.
QString why(const TRadioOutcome& o)
{
    return o.detail.isEmpty() ? RadioFailureText(o.failure) : o.detail;
}

}  // namespace

TChannelBatch::TChannelBatch(TRadio& radio, std::vector<rig::TMemoryChannel> channels, QObject* parent)
    : QObject(parent), fRadio(radio), fChannels(std::move(channels))
{
}

// One blank channel per number, in the order given; a number listed twice is read and cleared
// twice.
std::vector<rig::TMemoryChannel> TChannelBatch::Clearing(const std::vector<int>& numbers)
{
    std::vector<rig::TMemoryChannel> out;
    for (int n : numbers) {
        rig::TMemoryChannel c;
        c.number = n;
        c.blank = true;
        out.push_back(c);
    }
    return out;
}

QString TChannelBatch::DefaultBackupFolder()
{
    // Falls back to ~/.local/share when XDG_DATA_HOME is empty or relative.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative one is to be ignored, as the base directory rules have it.
    if (base.isEmpty() || QFileInfo(base).isRelative())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/civcontrol/backups");
}

void TChannelBatch::Start()
{
    if (fStarted)
        return;
    fStarted = true;
    // Every channel starts as not written; each write that succeeds moves the front one across, so
    // a failure leaves the untouched rest listed.
    for (const rig::TMemoryChannel& c : fChannels)
        fReport.notWritten << rig::ChannelText(c.number);
    // Every row is checked before the first frame: a bad one would stop the batch half-way.
    for (const rig::TMemoryChannel& c : fChannels) {
        if (const QString error = rig::ChannelError(c); !error.isEmpty()) {
            Finish(error);
            return;
        }
    }
    // An empty batch ends ok with no backup and no progress.
    if (fChannels.empty()) {
        Finish(QString());
        return;
    }
    ReadNext();
}

void TChannelBatch::Stop()
{
    fStopAsked = true;
}

// One read at a time: each read's callback calls this again. Reads fill the first half of Total,
// so with 3 channels progress goes 1, 2, 3 of 6 before any write.
void TChannelBatch::ReadNext()
{
    if (fStopAsked) {
        Finish(QStringLiteral("stopped before anything was written"));
        return;
    }
    if (fNext == fChannels.size()) {
        SaveBackup();
        return;
    }
    const int number = fChannels[fNext].number;
    fRadio.ReadChannel(number).OnFinished(this, [this, number](const QFuture<TRadioResult<rig::TMemoryChannel>>& f) {
        const TRadioResult<rig::TMemoryChannel> r = resultOf(f);
        if (!r.ok()) {
            Finish(QStringLiteral("channel %1 could not be read for the backup: %2")
                       .arg(rig::ChannelText(number), why(r)));
            return;
        }
        // The backup keeps the radio's present contents in the same order as fChannels.
        fBackup.push_back(r.value);
        ++fNext;
        emit progress(++fStepsDone, Total());
        ReadNext();
    });
}

void TChannelBatch::SaveBackup()
{
    const QString folder = fBackupFolder.isEmpty() ? DefaultBackupFolder() : fBackupFolder;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QStringLiteral("%1/channels-%2.csv").arg(folder, stamp);
    // Two batches in one second keep both backups.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = QStringLiteral("%1/channels-%2-%3.csv").arg(folder, stamp).arg(i);
    if (!QDir().mkpath(folder)) {
        Finish(QStringLiteral("no backup, so nothing was written: cannot make the folder %1").arg(folder));
        return;
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves no partial backup
    // behind.
    QSaveFile file(path);
    const QByteArray csv = rig::ChannelsToCsv(fBackup).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        Finish(QStringLiteral("no backup, so nothing was written: %1: %2").arg(path, file.errorString()));
        return;
    }
    fReport.backupPath = path;
    // The same index now walks the channels again, this time for the writes.
    fNext = 0;
    WriteNext();
}

void TChannelBatch::WriteNext()
{
    // Completion is checked before the stop, so a Stop asked during the last write still ends ok.
    if (fNext == fChannels.size()) {
        Finish(QString());
        return;
    }
    if (fStopAsked) {
        Finish(QStringLiteral("stopped"));
        return;
    }
    const rig::TMemoryChannel channel = fChannels[fNext];
    fRadio.WriteChannel(channel).OnFinished(this, [this, channel](const QFuture<TRadioOutcome>& f) {
        const TRadioOutcome r = resultOf(f);
        if (!r.ok()) {
            Finish(why(r));
            return;
        }
        fReport.written << fReport.notWritten.takeFirst();
        ++fNext;
        emit progress(++fStepsDone, Total());
        WriteNext();
    });
}

// Every path calls this and then returns; ok holds only for an empty error, and Running turns
// false.
void TChannelBatch::Finish(const QString& error)
{
    fDone = true;
    fReport.error = error;
    fReport.ok = error.isEmpty();
    emit finished(fReport);
}
