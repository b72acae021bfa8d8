// SPDX-License-Identifier: GPL-3.0-or-later
// The rig-control server under load: eight clients polling the frequency 20 times a
// second while the window's read-out runs against the simulator at 9600 bit/s, and a
// set's round trip through the server against the exchange it makes.
// Usage: bench_server [seconds]   (default 5)
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "server/RigServer.h"
#include "sim/SimulatedTransceiver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// A blocking client on its own thread, as a logging program would be.
class Client {
public:
    explicit Client(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Client() { ::close(fd); }
    // Sends a line, reads one answer line; the round trip in ms, or -1.
    double ask(const std::string& line, std::string* answer = nullptr)
    {
        const auto t0 = Clock::now();
        const std::string out = line + "\n";
        if (::send(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
            return -1;
        std::string got;
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            got += c;
        if (c != '\n')
            return -1;
        if (answer)
            *answer = got;
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    int fd = -1;
    bool ok = false;
};

// Runs Qt's events until `done` holds, sleeping between them rather than spinning, so
// the clients' threads get the machine's cores.
void runUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(2);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    constexpr int kClients = 8, kPollHz = 20, kBps = 9600;

    civsim::Options options;
    options.bitsPerSecond = kBps;
    civsim::SimulatedTransceiver sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    TRadio radio;
    const QString path = sim.portPath();
    auto opened = radio.Submit([path](TQVCIVPort& p) {
        p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
        return p.OpenComFile(path) && p.SetupSerialPort();
    });
    runUntil([&] { return opened.isFinished(); });
    if (!opened.result()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    TRigServer server(radio, 0);
    if (!server.Listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(server.ErrorString()));
        return 1;
    }
    const quint16 port = server.Port();

    // The window's read-out: frequency and power, one after the other, a tick apart.
    std::atomic<bool> readOut{true};
    int readOuts = 0;
    std::function<void()> tick = [&] {
        if (!readOut)
            return;
        radio.GetFrequency().OnFinished(&app, [&](const QFuture<QString>&) {
            radio.GetPowerSetting().OnFinished(&app, [&](const QFuture<QString>&) {
                ++readOuts;
                QTimer::singleShot(25, &app, tick);
            });
        });
    };
    tick();

    // Eight clients polling.
    std::mutex m;
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    std::atomic<int> running{kClients};
    const qint64 exchanges0 = server.Commands().Exchanges();
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            Client c(port);
            auto next = Clock::now() + std::chrono::milliseconds(i * (1000 / kPollHz) / kClients);
            const auto end = Clock::now() + std::chrono::seconds(seconds);
            std::vector<double> mine;
            while (c.ok && Clock::now() < end) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(1000 / kPollHz);
                std::string answer;
                const double ms = c.ask("f", &answer);
                if (ms < 0 || answer != "14074000")
                    ++failures;
                else
                    mine.push_back(ms);
            }
            std::lock_guard lock(m);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            --running;
        });
    }
    runUntil([&] { return running == 0; });
    for (auto& t : threads)
        t.join();
    readOut = false;
    const qint64 busReads = server.Commands().Exchanges() - exchanges0;
    const double p50 = percentile(latencies, 0.5), p99 = percentile(latencies, 0.99);
    const double perHundred =
        latencies.empty() ? 0 : 100.0 * static_cast<double>(busReads) / static_cast<double>(latencies.size());
    std::printf("%d clients polling f at %d/s for %d s beside the read-out at %d bit/s (%d read-outs): "
                "%zu answers, %d failed; latency p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
                "%lld bus reads for clients\n",
                kClients, kPollHz, seconds, kBps, readOuts, latencies.size(), failures.load(), p50, p99,
                percentile(latencies, 1.0), static_cast<long long>(busReads));
    std::printf("FIGURE|answer latency, 8 clients polling f 20/s beside the read-out at 9600 bit/s (p50; p99)|"
                "%.3f ms; %.3f ms|p99 under 5 ms|%s\n",
                p50, p99, p99 < 5.0 && failures == 0 ? "met" : "missed");
    std::printf("FIGURE|bus reads per 100 client answers|%.1f|under 10|%s\n", perHundred,
                perHundred < 10.0 ? "met" : "missed");

    // Let the last read-out end, then: a set through the server against its exchange.
    QDeadlineTimer settle(500);
    runUntil([&] { return settle.hasExpired() && !radio.Busy(); });
    constexpr int kSets = 40;
    std::vector<double> direct, viaServer;
    for (int i = 0; i < kSets; ++i) {
        const QString text = i % 2 ? QStringLiteral("1407400") : QStringLiteral("707400");
        auto f = radio.Submit([text](TQVCIVPort& p) {
            QElapsedTimer t;
            t.start();
            const bool ok = p.SetFrequency(text);
            return ok ? static_cast<double>(t.nsecsElapsed()) / 1e6 : -1.0;
        });
        runUntil([&] { return f.isFinished(); });
        direct.push_back(f.result());
    }
    std::atomic<bool> setsDone{false};
    std::thread setter([&] {
        Client c(port);
        for (int i = 0; i < kSets; ++i) {
            std::string answer;
            const double ms = c.ask(i % 2 ? "F 14074000" : "F 7074000", &answer);
            viaServer.push_back(answer == "RPRT 0" ? ms : -1.0);
        }
        setsDone = true;
    });
    runUntil([&] { return setsDone.load(); });
    setter.join();
    const bool allSet = std::none_of(direct.begin(), direct.end(), [](double v) { return v < 0; }) &&
                        std::none_of(viaServer.begin(), viaServer.end(), [](double v) { return v < 0; });
    const double d50 = percentile(direct, 0.5), s50 = percentile(viaServer, 0.5);
    std::printf("set_freq: one exchange median %.3f ms; round trip through the server median %.3f ms, p99 %.3f ms\n",
                d50, s50, percentile(viaServer, 0.99));
    std::printf("FIGURE|set round trip through the server above one exchange (median)|%+.3f ms|within 2 ms|%s\n",
                s50 - d50, allSet && s50 - d50 <= 2.0 ? "met" : "missed");
    server.Stop();
    return 0;
}
