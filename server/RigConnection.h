// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigConnection: one client's TCP socket, on the event loop. QTcpSocket closes the
// whole socket once the client has ended its sending side, so a client that sends its
// requests and then shuts down its side (as nc -N and socat do) would never hear the
// answers; this one keeps sending after the client's side ended. It reads only when
// asked, so what a client sends ahead waits in the kernel, and it holds in user space
// no more than it is given to send. Keep-alive is on, and the kernel's send buffer is
// small, so a client that stops reading shows in BytesToWrite soon.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

class TRigConnection : public QObject {
    Q_OBJECT

public:
    static constexpr int kSendBuffer = 16 * 1024;  // asked of the kernel, which doubles it
    static constexpr int kKeepAliveIdleS = 60;     // then probes every kKeepAliveIntervalS
    static constexpr int kKeepAliveIntervalS = 10;
    static constexpr int kKeepAliveProbes = 3;

    // Takes over `descriptor`, a connected TCP socket.
    explicit TRigConnection(qintptr descriptor, QObject* parent = nullptr);
    ~TRigConnection() override;  // closes the socket

    QString Peer() const { return fPeer; }
    bool IsOpen() const { return fDescriptor >= 0; }

    // Up to `max` bytes the client sent. Empty when none are there: ReadyRead follows once
    // some are, or once the client ended its side (InputEnded), or the socket failed (Closed).
    QByteArray Read(qint64 max);
    bool InputEnded() const { return fInputEnded; }

    // Queues `bytes` and sends what the kernel takes now; the rest goes as it takes more.
    void Write(QByteArrayView bytes);
    // Bytes queued here that the kernel has not taken yet.
    qint64 BytesToWrite() const { return fOut.size(); }

    // Sends what is queued, then ends the sending side; what the client still sends is
    // dropped, and once it has ended its side too, Closed follows.
    void Finish();
    // Closes at once; no Closed follows.
    void Abort();

signals:
    void ReadyRead();
    // The kernel took `bytes` more of what was queued.
    void BytesWritten(qint64 bytes);
    // The connection is over: both sides ended, or the socket failed (`why` says how).
    void Closed(const QString& why);

private:
    void Flush();
    void Readable();
    void EndSending();
    void Fail(const QString& why);
    void CloseSocket();

    int fDescriptor = -1;
    QString fPeer;
    std::unique_ptr<QSocketNotifier> fReadable;
    std::unique_ptr<QSocketNotifier> fWritable;
    QByteArray fOut;
    bool fInputEnded = false;
    bool fFinishing = false;
    bool fSendingEnded = false;
};
