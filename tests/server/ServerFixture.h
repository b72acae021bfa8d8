// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server on a real TCP socket, serving the simulator through the radio layer on a
// pseudo-terminal, and clients that speak to it line by line with Qt's events running.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "server/RigServer.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/TestPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace civtest {

// Waits, with Qt's events running, until `done` holds or `ms` passed.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A client of the server, in the test's own thread.
class Client {
public:
    explicit Client(quint16 port)
    {
        fSocket.connectToHost(QHostAddress::LocalHost, port);
        waitUntil([this] {
            const auto st = fSocket.state();
            return st != QAbstractSocket::HostLookupState && st != QAbstractSocket::ConnectingState;
        });
    }
    bool connected() const { return fSocket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes)
    {
        fSocket.write(bytes);
        fSocket.flush();
    }
    // The next `count` lines, without their "\n"; fewer when they do not come in time.
    QStringList lines(int count, int ms = 8000)
    {
        QStringList out;
        QDeadlineTimer deadline(ms);
        while (out.size() < count && !deadline.hasExpired()) {
            if (fSocket.canReadLine())
                out << QString::fromLatin1(fSocket.readLine()).chopped(1);
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return out;
    }
    // Sends one request line and reads `count` answer lines.
    QStringList ask(const QByteArray& line, int count)
    {
        send(line + '\n');
        return lines(count);
    }
    // Whatever arrives within `ms` that nobody asked for.
    QByteArray leftOver(int ms = 150)
    {
        waitUntil([] { return false; }, ms);
        return fSocket.readAll();
    }
    bool closedByServer(int ms = 5000)
    {
        return waitUntil([this] { return fSocket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    QTcpSocket& socket() { return fSocket; }

private:
    QTcpSocket fSocket;
};

// A client on a plain socket, for what QTcpSocket cannot do: end only its sending side,
// or keep its receive buffer small. It never blocks, as the server runs in this thread.
class RawClient {
public:
    // receiveBuffer > 0: the kernel's receive buffer asked for, before connecting.
    explicit RawClient(quint16 port, int receiveBuffer = 0)
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fSocket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Loopback connects at once, without the server's events.
        fConnected = ::connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::fcntl(fSocket, F_SETFL, ::fcntl(fSocket, F_GETFL) | O_NONBLOCK);
    }
    ~RawClient() { ::close(fSocket); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fConnected; }
    int descriptor() const { return fSocket; }
    quint16 localPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // Sends all of `bytes`, with events running; false when the connection failed first.
    bool send(const QByteArray& bytes, int ms = 5000)
    {
        qsizetype done = 0;
        waitUntil(
            [&] {
                while (done < bytes.size()) {
                    const ssize_t n = ::send(fSocket, bytes.constData() + done,
                                             static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
                    if (n <= 0)
                        return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                    done += n;
                }
                return true;
            },
            ms);
        return done == bytes.size();
    }
    // Ends the sending side only, as nc -N does after its input.
    void endSending() { ::shutdown(fSocket, SHUT_WR); }
    // All that arrives until the server closes; `closed` says whether it did within `ms`.
    QByteArray readToEnd(bool* closed, int ms = 8000)
    {
        QByteArray got;
        bool ended = false;
        waitUntil(
            [&] {
                char buffer[4096];
                for (;;) {
                    const ssize_t n = ::recv(fSocket, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        got.append(buffer, n);
                        continue;
                    }
                    ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                    return ended;
                }
            },
            ms);
        *closed = ended;
        return got;
    }

private:
    int fSocket = -1;
    bool fConnected = false;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(180); }
    void TearDown() override
    {
        server.reset();
        radio.reset();
    }

    void start(int maxTxSeconds, const TRigSessionLimits& limits = {})
    {
        server.reset();
        radio.reset();
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        radio = std::make_unique<TRadio>();
        const QString path = sim->portPath();
        auto opened = radio->Submit([path](TQVCIVPort& p) {
            p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
            return p.OpenComFile(path) && p.SetupSerialPort();
        });
        ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
        ASSERT_TRUE(opened.result());
        server = std::make_unique<TRigServer>(*radio, maxTxSeconds, limits);
        ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0)) << server->ErrorString().toStdString();
        // VFO A selected, as a client's V or the window's panel leaves it (UnknownSelection
        // tests the start before any selection).
        if (selectAtStart) {
            auto selected = radio->SelectVfo(TVfoRef::A);
            ASSERT_TRUE(waitUntil([&] { return selected.isFinished(); }));
            ASSERT_TRUE(selected.result().ok());
        }
        settle();
    }
    // Lets what the port's opening started (the guard's look at the transmit state) end,
    // and forgets the frames so far: a test sees only what its requests sent.
    void settle()
    {
        waitUntil([] { return false; }, 50);
        waitUntil([&] { return !radio->Busy(); });
        sim->clearLog();
    }
    std::unique_ptr<Client> client() { return std::make_unique<Client>(server->Port()); }
    // Closes the port, as a window that is not connected has it.
    void closePort()
    {
        auto closed = radio->Submit([](TQVCIVPort& p) {
            p.CloseComFile();
            return true;
        });
        ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
    }

    bool selectAtStart = true;
    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TRadio> radio;
    std::unique_ptr<TRigServer> server;
};

}  // namespace civtest
