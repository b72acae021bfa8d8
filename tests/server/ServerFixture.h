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

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(180); }
    void TearDown() override
    {
        server.reset();
        radio.reset();
    }

    void start(int maxTxSeconds)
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
        server = std::make_unique<TRigServer>(*radio, maxTxSeconds);
        ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0)) << server->ErrorString().toStdString();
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

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TRadio> radio;
    std::unique_ptr<TRigServer> server;
};

}  // namespace civtest
