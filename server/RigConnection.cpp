// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigConnection.h"

#include <QHostAddress>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;  // a client gone away is an error, not a signal
#else
constexpr int kSendFlags = 0;
#endif

void setOption(int descriptor, int level, int name, int value)
{
    // Each option only helps; a socket that refuses one still serves.
    ::setsockopt(descriptor, level, name, &value, sizeof value);
}

QString peerOf(int descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QStringLiteral("?");
    quint16 port = 0;
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString() + u':' + QString::number(port);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

TRigConnection::TRigConnection(qintptr descriptor, QObject* parent)
    : QObject(parent), fDescriptor(static_cast<int>(descriptor))
{
    ::fcntl(fDescriptor, F_SETFL, ::fcntl(fDescriptor, F_GETFL) | O_NONBLOCK);
    // Answers go out at once.
    setOption(fDescriptor, IPPROTO_TCP, TCP_NODELAY, 1);
    // A client whose computer went away without a word is found within minutes.
    setOption(fDescriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
#ifdef TCP_KEEPIDLE
    setOption(fDescriptor, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleS);
    setOption(fDescriptor, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalS);
    setOption(fDescriptor, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
#endif
    // A set size also stops the kernel growing the buffer, which could hide for long
    // that a client does not read.
    setOption(fDescriptor, SOL_SOCKET, SO_SNDBUF, kSendBuffer);
    fPeer = peerOf(fDescriptor);
    fReadable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    fReadable->setEnabled(false);
    connect(fReadable.get(), &QSocketNotifier::activated, this, &TRigConnection::Readable);
    fWritable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
    fWritable->setEnabled(false);
    connect(fWritable.get(), &QSocketNotifier::activated, this, &TRigConnection::Flush);
}

TRigConnection::~TRigConnection()
{
    CloseSocket();
}

QByteArray TRigConnection::Read(qint64 max)
{
    if (!IsOpen() || fInputEnded || fFinishing || max <= 0)
        return {};
    QByteArray bytes(max, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::recv(fDescriptor, bytes.data(), static_cast<size_t>(max), 0);
        if (n > 0) {
            bytes.truncate(n);
            return bytes;
        }
        if (n == 0) {
            fInputEnded = true;
            fReadable->setEnabled(false);
            return {};
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            fReadable->setEnabled(true);
        else
            Fail(systemError());
        return {};
    }
}

void TRigConnection::Readable()
{
    if (!IsOpen())
        return;
    if (!fFinishing) {
        // The reader asks again when it wants more; until then the bytes wait in the kernel.
        fReadable->setEnabled(false);
        emit ReadyRead();
        return;
    }
    // Finishing: what the client still sends is dropped until it ends its side.
    char scratch[4096];
    const ssize_t n = ::recv(fDescriptor, scratch, sizeof scratch, 0);
    if (n == 0) {
        fInputEnded = true;
        fReadable->setEnabled(false);
        if (fSendingEnded) {
            CloseSocket();
            emit Closed(QString());
        }
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        Fail(systemError());
    }
}

void TRigConnection::Write(QByteArrayView bytes)
{
    if (!IsOpen() || fFinishing)
        return;
    fOut.append(bytes);
    Flush();
}

void TRigConnection::Flush()
{
    if (!IsOpen())
        return;
    qint64 sent = 0;
    while (!fOut.isEmpty()) {
        const ssize_t n = ::send(fDescriptor, fOut.constData(), static_cast<size_t>(fOut.size()), kSendFlags);
        if (n > 0) {
            fOut.remove(0, n);
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Fail(systemError());
        return;
    }
    fWritable->setEnabled(!fOut.isEmpty());
    if (sent > 0)
        emit BytesWritten(sent);
    if (IsOpen() && fOut.isEmpty() && fFinishing && !fSendingEnded)
        EndSending();
}

void TRigConnection::Finish()
{
    if (!IsOpen() || fFinishing)
        return;
    fFinishing = true;
    if (fOut.isEmpty())
        EndSending();
}

void TRigConnection::EndSending()
{
    ::shutdown(fDescriptor, SHUT_WR);
    fSendingEnded = true;
    if (fInputEnded) {
        CloseSocket();
        // Not from inside the caller's own call.
        QMetaObject::invokeMethod(
            this, [this] { emit Closed(QString()); }, Qt::QueuedConnection);
        return;
    }
    fReadable->setEnabled(true);
}

void TRigConnection::Abort()
{
    CloseSocket();
}

void TRigConnection::Fail(const QString& why)
{
    CloseSocket();
    QMetaObject::invokeMethod(
        this, [this, why] { emit Closed(why); }, Qt::QueuedConnection);
}

void TRigConnection::CloseSocket()
{
    if (fDescriptor < 0)
        return;
    // The notifiers go before the descriptor they watch.
    fReadable.reset();
    fWritable.reset();
    ::close(fDescriptor);
    fDescriptor = -1;
    fOut.clear();
}
