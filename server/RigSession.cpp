// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigSession.h"

#include "server/RigAnswer.h"
#include "server/RigCommands.h"

#include <QPointer>

TRigSession::TRigSession(qintptr descriptor, TRigCommands& commands, const TRigSessionLimits& limits, QObject* parent)
    : QObject(parent), fConnection(new TRigConnection(descriptor, this)), fCommands(commands), fLimits(limits)
{
    fIdle.setSingleShot(true);
    fStall.setSingleShot(true);
    fClosingTime.setSingleShot(true);
    connect(fConnection, &TRigConnection::ReadyRead, this, &TRigSession::Pump);
    connect(fConnection, &TRigConnection::BytesWritten, this, &TRigSession::WatchOutput);
    connect(fConnection, &TRigConnection::Closed, this, &TRigSession::Done);
    connect(&fIdle, &QTimer::timeout, this, &TRigSession::Hangup);
    connect(&fStall, &QTimer::timeout, this, &TRigSession::Close);
    connect(&fClosingTime, &QTimer::timeout, this, &TRigSession::Close);
    RestartIdle();
    QMetaObject::invokeMethod(this, &TRigSession::Pump, Qt::QueuedConnection);
}

TRigSession::~TRigSession()
{
    fCommands.ClientGone(this);
}

qint64 TRigSession::IdleMs() const
{
    return fBusy ? 0 : fIdleClock.elapsed();
}

void TRigSession::Close()
{
    fConnection->Abort();
    Done();
}

void TRigSession::Done()
{
    if (fDone)
        return;
    fDone = true;
    fIdle.stop();
    fStall.stop();
    fClosingTime.stop();
    fCommands.ClientGone(this);
    emit Finished(this);
}

void TRigSession::Hangup()
{
    if (fClosing || fDone)
        return;
    // What is written still goes out; a client that does not take it, or does not close
    // its side then, is cut off. It asks nothing more, so a key it holds goes now.
    fClosing = true;
    fIdle.stop();
    fCommands.ClientGone(this);
    fClosingTime.start(kClosingMs);
    fConnection->Finish();
}

void TRigSession::RestartIdle()
{
    fIdleClock.start();
    if (fLimits.idleMs > 0 && !fClosing && !fDone)
        fIdle.start(fLimits.idleMs);
}

void TRigSession::Write(const QByteArray& bytes)
{
    if (fDone)
        return;
    fConnection->Write(bytes);
    if (fConnection->BytesToWrite() > fLimits.outputLimit) {
        Close();
        return;
    }
    if (fConnection->BytesToWrite() > 0 && !fStall.isActive())
        fStall.start(fLimits.stallMs);
}

void TRigSession::WatchOutput()
{
    // The client took some: the stall time starts again, or ends with nothing left, and
    // the rest of a line goes on. Later, not from inside a Write.
    if (fConnection->BytesToWrite() > 0) {
        fStall.start(fLimits.stallMs);
        return;
    }
    fStall.stop();
    if (fLine && !fBusy)
        QMetaObject::invokeMethod(this, &TRigSession::Pump, Qt::QueuedConnection);
}

void TRigSession::Pump()
{
    while (!fBusy && !fDone && !fClosing) {
        if (fLine) {
            if (!fLine->atEnd()) {
                // The next command of a line waits until the kernel took the answers
                // before it, so one line heaps up no more than one answer (WatchOutput).
                if (fLineGoesOn && fConnection->BytesToWrite() > 0)
                    return;
                fLineGoesOn = true;
                RunNext();
                continue;
            }
            fLine.reset();
        }
        if (!fReader.hasItem()) {
            if (fReader.ended()) {
                // The client's side ended and all it sent is answered.
                Hangup();
                return;
            }
            const QByteArray bytes = fConnection->Read(TRigLineReader::kMaxLine);
            if (!bytes.isEmpty())
                fReader.feed(bytes);
            else if (fConnection->InputEnded())
                fReader.finish();
            else
                return;  // ReadyRead, or Closed, follows
            continue;
        }
        const TRigLineReader::Item item = fReader.take();
        RestartIdle();
        if (item.kind == TRigLineReader::Kind::TooLong) {
            Write("RPRT -1\n");
            Hangup();
            return;
        }
        if (item.kind == TRigLineReader::Kind::NotText) {
            Write("RPRT -1\n");
            continue;
        }
        fLine.emplace(item.line);
        fLineGoesOn = false;
    }
}

void TRigSession::RunNext()
{
    // Read now, not with the line: a command before it may have changed the VFO mode.
    const TRigRequest request = fLine->next(fCommands.VfoMode(this));
    if (request.kind == TRigRequest::Kind::Empty)
        return;
    if (request.isQuit()) {
        // Answered, as some clients wait for it; nothing after it on the line runs.
        Write(FormatAnswer(request, TRigAnswer{}));
        fLine.reset();
        Hangup();
        return;
    }
    if (request.kind != TRigRequest::Kind::Known) {
        Write(FormatAnswer(request, TRigAnswer{}));
        return;
    }
    fBusy = true;
    fIdle.stop();
    QPointer<TRigSession> self(this);
    fCommands.Execute(request, this, [self, request](const TRigAnswer& answer) {
        if (!self)
            return;
        self->fBusy = false;
        self->Write(FormatAnswer(request, answer));
        self->RestartIdle();
        // Later, not from inside the reply: the reply may come while Pump still runs.
        QMetaObject::invokeMethod(self, &TRigSession::Pump, Qt::QueuedConnection);
    });
}
