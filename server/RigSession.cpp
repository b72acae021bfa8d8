#include "server/RigSession.h"

#include "server/RigAnswer.h"
#include "server/RigCommands.h"
#include "server/RigRequest.h"

#include <QTimer>

TRigSession::TRigSession(QTcpSocket* socket, TRigCommands& commands, QObject* parent)
    : QObject(parent), fSocket(socket), fCommands(commands)
{
    socket->setParent(this);
    fPeer = socket->peerAddress().toString() + u':' + QString::number(socket->peerPort());
    // Answers go out at once; what the client sends ahead stays in the kernel's buffers.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kInputBuffer);
    connect(socket, &QTcpSocket::readyRead, this, &TRigSession::Pump);
    connect(socket, &QTcpSocket::disconnected, this, &TRigSession::Done);
    connect(socket, &QTcpSocket::errorOccurred, this, &TRigSession::Done);
    QMetaObject::invokeMethod(this, &TRigSession::Pump, Qt::QueuedConnection);
}

TRigSession::~TRigSession()
{
    fCommands.ClientGone(this);
}

void TRigSession::Close()
{
    if (fSocket)
        fSocket->abort();
    Done();
}

void TRigSession::Done()
{
    if (fDone)
        return;
    fDone = true;
    fCommands.ClientGone(this);
    emit Finished(this);
}

void TRigSession::Hangup()
{
    // What is written still goes out; a client that does not take it is cut off.
    fClosing = true;
    QTimer::singleShot(kClosingMs, this, &TRigSession::Close);
    if (fSocket)
        fSocket->disconnectFromHost();
}

void TRigSession::Write(const QByteArray& bytes)
{
    if (fDone || !fSocket)
        return;
    fSocket->write(bytes);
    // Out now rather than at the event loop's next turn.
    fSocket->flush();
    if (fSocket->bytesToWrite() > kOutputLimit)
        Close();
}

void TRigSession::Pump()
{
    while (!fBusy && !fDone && !fClosing && fSocket) {
        if (!fReader.hasItem()) {
            if (fReader.ended() || fSocket->bytesAvailable() <= 0)
                return;
            fReader.feed(fSocket->read(TRigLineReader::kMaxLine));
            continue;
        }
        const TRigLineReader::Item item = fReader.take();
        if (item.kind == TRigLineReader::Kind::TooLong) {
            Write("RPRT -1\n");
            Hangup();
            return;
        }
        if (item.kind == TRigLineReader::Kind::NotText) {
            Write("RPRT -1\n");
            continue;
        }
        const TRigRequest request = TRigRequest::Parse(item.line);
        if (request.kind == TRigRequest::Kind::Empty)
            continue;
        if (request.isQuit()) {
            Hangup();
            return;
        }
        if (request.kind != TRigRequest::Kind::Known) {
            Write(FormatAnswer(request, TRigAnswer{}));
            continue;
        }
        fBusy = true;
        QPointer<TRigSession> self(this);
        fCommands.Execute(request, this, [self, request](const TRigAnswer& answer) {
            if (!self)
                return;
            self->fBusy = false;
            self->Write(FormatAnswer(request, answer));
            // Later, not from inside the reply: the reply may come while Pump still runs.
            QMetaObject::invokeMethod(self, &TRigSession::Pump, Qt::QueuedConnection);
        });
    }
}
