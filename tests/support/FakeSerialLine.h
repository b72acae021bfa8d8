// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted stand-in for the serial line, with a clock of its own.
//
// It records every call in order as a short text ("purge tx", "write FEFE94E003FD",
// "sleep 25", "read 11", ...), answers each read from a queue of scripted replies, and
// moves its virtual clock on sleeps and on reads that time out, so a test of three
// failed attempts runs in no real time and can still check what they would have cost.
#include "platform/serial/ISerialLine.h"
#include "tests/support/TestHelpers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <set>

namespace civtest {

class FakeSerialLine : public ISerialLine {
public:
    // What the next read meets.
    struct Reply {
        enum class Kind { Bytes, Silent, HangUp } kind = Kind::Silent;
        QByteArray bytes;
    };
    // Steps of the line set-up that can be made to fail.
    enum class Step { Open, QueueSizes, GetState, SetState, Timeouts };

    FakeSerialLine();

    // Script: each reply answers one frame written, and arrives in full before the
    // first read after it starts; later reads meet what is left of it.
    void queueReply(const QString& hex);
    void queueReplyBytes(const QByteArray& bytes);
    void queueSilence(int times = 1);
    void queueHangUp();
    // Bytes already waiting in the input queue (a purge discards them).
    void injectInput(const QString& hex);
    // The next `count` writes fail; -1: every write fails.
    void failWrites(int count);
    void failStep(Step step, bool fail = true);
    // What getState reports: the device's settings before the link applies its own.
    void setDeviceState(const DeviceControlBlock& dcb) { fDeviceState = dcb; }

    // What happened.
    QStringList calls() const { return fCalls; }
    void clearCalls() { fCalls.clear(); }
    // Hex text of every write handed to the line, failed ones included.
    QStringList writes() const;
    QStringList writesThatSucceeded() const { return fSucceeded; }
    qint64 nowMs() const { return fNowMs; }
    int pendingReplies() const { return static_cast<int>(fReplies.size()); }
    const DeviceControlBlock& appliedState() const { return fApplied; }
    bool stateApplied() const { return fStateApplied; }
    const CommTimeouts& appliedTimeouts() const { return fTimeouts; }
    QString openedPath() const { return fPath; }
    ReadOutcome lastReadOutcome() const { return fLastOutcome; }

    // ISerialLine.
    bool open(const QString& path) override;
    bool isOpen() const override { return fOpen; }
    THandle handle() const override { return fOpen ? 42 : INVALID_HANDLE_VALUE; }
    void close() override;
    bool setQueueSizes(int inBytes, int outBytes) override;
    bool getState(DeviceControlBlock& dcb) override;
    bool setState(const DeviceControlBlock& dcb) override;
    bool setTimeouts(const CommTimeouts& timeouts) override;
    bool purge(unsigned purgeFlags) override;
    bool write(const quint8* data, int count, int* written) override;
    bool flush() override;
    ReadOutcome read(quint8* buffer, int count, int* got) override;
    void sleep(int milliseconds) override;
    OpenFailure lastOpenFailure() const override { return fOpenFailure; }
    QString lastErrorText() const override { return fErrorText; }

private:
    qint64 readTimeoutMs(int count) const;

    bool fOpen = false;
    QString fPath;
    OpenFailure fOpenFailure = OpenFailure::None;
    QString fErrorText;
    std::set<Step> fFailing;
    int fWriteFailures = 0;
    std::deque<Reply> fReplies;
    bool fReplyDue = false;
    QByteArray fInput;
    DeviceControlBlock fDeviceState{};
    DeviceControlBlock fApplied{};
    bool fStateApplied = false;
    CommTimeouts fTimeouts{0, 0, 1000, 0, 1000};
    QStringList fCalls;
    QStringList fWrites;
    QStringList fSucceeded;
    qint64 fNowMs = 0;
    ReadOutcome fLastOutcome = ReadOutcome::NotOpen;
};

}  // namespace civtest
