#pragma once
// TRigSession: one client's connection. It reads one line at a time and answers it
// before it reads the next, so a client has at most one request with the radio and
// what it sends ahead waits in the socket, bounded. Output that the client does not
// read is bounded too; past the bound the client is disconnected.
#include "server/RigLineReader.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class TRigCommands;

class TRigSession : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kInputBuffer = 4096;
    static constexpr qint64 kOutputLimit = 64 * 1024;
    static constexpr int kClosingMs = 5000;

    TRigSession(QTcpSocket* socket, TRigCommands& commands, QObject* parent = nullptr);
    ~TRigSession() override;

    QString Peer() const { return fPeer; }
    // Closes the connection; Finished follows.
    void Close();

signals:
    void Finished(TRigSession* session);

private:
    void Pump();
    void Write(const QByteArray& bytes);
    void Done();
    void Hangup();

    QPointer<QTcpSocket> fSocket;
    TRigCommands& fCommands;
    TRigLineReader fReader;
    QString fPeer;
    bool fBusy = false;
    bool fClosing = false;
    bool fDone = false;
};
