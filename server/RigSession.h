// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigSession: one client's connection. It reads one line at a time and runs its
// commands one after another (server/RigRequest.h), each answered before the next
// starts, and all before it reads the next line; so a client has at most one request
// with the radio and what it sends ahead waits in the kernel, bounded; a line's next
// command waits until the kernel took the answers before it. "q" is answered, then the
// connection closes. When the client ends its sending
// side, everything it sent is still answered before the connection closes. A client
// that sends no line for the idle time, or leaves answers unread past the output
// bound or for the stall time, is disconnected, and a transmitter it keyed released.
#include "server/RigConnection.h"
#include "server/RigLineReader.h"
#include "server/RigRequest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class TRigCommands;

struct TRigSessionLimits {
    static constexpr int kIdleMs = 300 * 1000;
    static constexpr int kStallMs = 5000;
    static constexpr qint64 kOutputLimit = 64 * 1024;

    int idleMs = kIdleMs;               // no complete line for this long: disconnected; 0: no limit
    int stallMs = kStallMs;             // answers waiting and none taken for this long: disconnected
    qint64 outputLimit = kOutputLimit;  // more answers waiting than this: disconnected
};

class TRigSession : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kOutputLimit = TRigSessionLimits::kOutputLimit;
    static constexpr int kClosingMs = 5000;

    // Takes over `descriptor`, a client's connected TCP socket.
    TRigSession(qintptr descriptor, TRigCommands& commands, const TRigSessionLimits& limits, QObject* parent = nullptr);
    ~TRigSession() override;

    QString Peer() const { return fConnection->Peer(); }
    // How long the session has waited for the client's next line; 0 while it serves one.
    qint64 IdleMs() const;
    // Closes the connection; Finished follows.
    void Close();

signals:
    void Finished(TRigSession* session);

private:
    void Pump();
    // Runs the next command of the line being served.
    void RunNext();
    void Write(const QByteArray& bytes);
    void WatchOutput();
    void RestartIdle();
    void Done();
    void Hangup();

    TRigConnection* fConnection;
    TRigCommands& fCommands;
    TRigSessionLimits fLimits;
    TRigLineReader fReader;
    std::optional<TRigLineParser> fLine;  // the line being served, while commands of it are left
    bool fLineGoesOn = false;             // a command of fLine has run
    QElapsedTimer fIdleClock;
    QTimer fIdle;
    QTimer fStall;
    QTimer fClosingTime;
    bool fBusy = false;
    bool fClosing = false;
    bool fDone = false;
};
