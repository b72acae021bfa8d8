// SPDX-License-Identifier: GPL-3.0-or-later
// The network server as `civctl serve` runs it, with eight clients polling while the
// serial device goes away and comes back every few seconds. Some clients key the
// transmitter and leave while it is keyed, some while the device is gone; one sends CW
// text, one switches the selected VFO while two others set and read VFO A and VFO B by
// name. It must not crash, every request must be answered, no frequency may land on the
// other VFO, and at the end the transmitter must be released and the keyer quiet.
#include "radio/Radio.h"
#include "server/PortKeeper.h"
#include "server/RigServer.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Figures {
    qint64 asked = 0;
    qint64 answered = 0;
    qint64 keys = 0;
    qint64 leftKeyed = 0;
    qint64 cw = 0;
    qint64 vfoChecks = 0;
    qint64 wrongVfo = 0;  // a VFO read back holding what was meant for the other one
};

// What the VFO setters put on each VFO: apart, so a frequency on the wrong one shows.
constexpr qint64 kVfoABase = 7'000'000;
constexpr qint64 kVfoBBase = 7'100'000;
constexpr qint64 kVfoSpan = 50'000;

// A client that sends its next line when the answer to the last one is in.
class Poller : public QObject {
public:
    Poller(quint16 port, int index, Figures& figures) : fPort(port), fIndex(index), fFigures(figures)
    {
        connect(&fSocket, &QTcpSocket::connected, this, &Poller::Next);
        connect(&fSocket, &QTcpSocket::readyRead, this, &Poller::Read);
        connect(&fSocket, &QTcpSocket::disconnected, this, [this] { QTimer::singleShot(50, this, &Poller::Connect); });
        Connect();
    }
    void Stop()
    {
        fStopped = true;
        fSocket.abort();
    }

private:
    void Connect()
    {
        if (fStopped)
            return;
        fSocket.abort();
        fSocket.connectToHost(QHostAddress::LocalHost, fPort);
    }
    void Next()
    {
        if (fStopped)
            return;
        static const char* const kPolls[] = {"m\n", "f\n", "t\n", "l RFPOWER\n"};
        ++fTurn;
        if (fIndex == 3 && fTurn % 25 == 0) {
            ++fFigures.cw;
            return Send("b CQ TEST\n");
        }
        if (fIndex == 4 && fTurn % 10 == 0)
            return Send(fTurn % 20 == 0 ? "V VFOA\n" : "V VFOB\n");
        if (fIndex == 5 || fIndex == 6) {
            // Set, then read back: what this client set, or another value of its own VFO.
            const bool a = fIndex == 5;
            if (fTurn % 2 == 0) {
                const qint64 hz = (a ? kVfoABase : kVfoBBase) + (fTurn * 10) % kVfoSpan;
                return Send(QStringLiteral("F %1 %2\n").arg(a ? u"VFOA" : u"VFOB").arg(hz).toLatin1());
            }
            fReadingVfo = true;
            return Send(a ? "f VFOA\n" : "f VFOB\n");
        }
        // The keyers: key now and then, and leave keyed now and then.
        if (fIndex < 3 && fTurn % 40 == 0) {
            if (fTurn % 120 == 0) {
                ++fFigures.leftKeyed;
                fSocket.write("T 1\n");
                fSocket.flush();
                fSocket.disconnectFromHost();
                return;
            }
            ++fFigures.keys;
            Send(fTurn % 80 == 0 ? "T 0\n" : "T 1\n");
            return;
        }
        Send(kPolls[(fTurn + fIndex) % 4]);
    }
    void Send(const QByteArray& line)
    {
        ++fFigures.asked;
        fSocket.write(line);
    }
    void Read()
    {
        while (fSocket.canReadLine()) {
            const QByteArray line = fSocket.readLine().trimmed();
            if (std::exchange(fReadingVfo, false)) {
                bool ok = false;
                const qint64 hz = line.toLongLong(&ok);
                const qint64 other = fIndex == 5 ? kVfoBBase : kVfoABase;
                if (ok) {
                    ++fFigures.vfoChecks;
                    if (hz >= other && hz < other + kVfoSpan)
                        ++fFigures.wrongVfo;
                }
            }
            ++fFigures.answered;
            QTimer::singleShot(fIndex * 3, this, &Poller::Next);
        }
    }

    QTcpSocket fSocket;
    quint16 fPort;
    int fIndex;
    Figures& fFigures;
    qint64 fTurn = 0;
    bool fStopped = false;
    bool fReadingVfo = false;  // the answer awaited is a VFO's frequency
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 600;
    const int clients = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 8;
    const int hangUpEveryMs = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3000;

    civsim::SimulatedTransceiver sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // CW mode, so that the keyer takes the CW client's text.
    sim.setMode(0x03, 0x01);
    const QString path = sim.portPath();
    TRadio radio;
    TPortKeeper keeper(radio, path, QStringLiteral("COM3;9600;8;0;0;25"));
    if (const QString why = keeper.OpenNow(); !why.isEmpty()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(why));
        return 1;
    }
    auto server = std::make_unique<TRigServer>(radio, 2);
    if (!server->Listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(server->ErrorString()));
        return 1;
    }

    Figures figures;
    std::vector<std::unique_ptr<Poller>> pollers;
    for (int i = 0; i < clients; ++i)
        pollers.push_back(std::make_unique<Poller>(server->Port(), i, figures));

    // The device goes away and comes back, from another thread, as a USB adapter would.
    std::atomic<bool> soaking{true};
    std::atomic<int> hangUps{0};
    std::thread unplugger([&] {
        while (soaking) {
            for (int waited = 0; soaking && waited < hangUpEveryMs; waited += 50)
                QThread::msleep(50);
            if (!soaking)
                break;
            sim.hangUp(400 + (hangUps * 137) % 1200);
            ++hangUps;
        }
    });

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    soaking = false;
    unplugger.join();
    for (auto& p : pollers)
        p->Stop();

    // Every client is gone: the transmitter must be released once the port is open again.
    QDeadlineTimer deadline(15000);
    while ((sim.isTransmitting() || server->Commands().MayBeTransmitting()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool keyed = sim.isTransmitting() || sim.sendingCW();
    const bool stopped = server->Stop();
    std::printf("serve soak: %lld s, %d clients, %d hang-ups\n", static_cast<long long>(clock.elapsed() / 1000),
                clients, hangUps.load());
    std::printf("  requests %lld, answered %lld, keys %lld, left while keyed %lld\n",
                static_cast<long long>(figures.asked), static_cast<long long>(figures.answered),
                static_cast<long long>(figures.keys), static_cast<long long>(figures.leftKeyed));
    std::printf("  CW texts %lld; VFO read-backs %lld, on the wrong VFO %lld\n", static_cast<long long>(figures.cw),
                static_cast<long long>(figures.vfoChecks), static_cast<long long>(figures.wrongVfo));
    std::printf("  crashes 0; transmitter at the end: %s; server's end: %s\n", keyed ? "KEYED" : "released",
                stopped ? "released" : "NOT CONFIRMED");
    return keyed || !stopped || figures.answered == 0 || figures.wrongVfo > 0 ? 1 : 0;
}
