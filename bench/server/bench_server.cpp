// SPDX-License-Identifier: GPL-3.0-or-later
// The rig-control server under load: eight clients polling the frequency 20 times a
// second, first with the server alone (as civctl serve, no read-out: its own refresh
// keeps the value fresh), then while the window's read-out runs against the simulator
// at 9600 bit/s; a set's round trip through the server against the exchange it makes;
// and a satellite tracker's cycle against a moving dial.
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

    // Eight clients polling f for `seconds`; the frames the transceiver got meanwhile.
    struct Polled {
        std::vector<double> latencies;
        int failures = 0;
        qint64 exchanges = 0;  // asked for by the server
        qint64 frequencyReads = 0;
    };
    auto pollRun = [&]() {
        Polled out;
        std::mutex m;
        std::atomic<int> failures{0};
        std::atomic<int> running{kClients};
        const qint64 exchanges0 = server.Commands().Exchanges();
        sim.clearLog();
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
                out.latencies.insert(out.latencies.end(), mine.begin(), mine.end());
                --running;
            });
        }
        runUntil([&] { return running == 0; });
        for (auto& t : threads)
            t.join();
        out.failures = failures;
        out.exchanges = server.Commands().Exchanges() - exchanges0;
        out.frequencyReads = sim.frameLog().count(QStringLiteral("FEFE94E003FD"));
        return out;
    };

    // The server alone: no read-out, so only the server's own reads keep f fresh.
    const Polled alone = pollRun();
    {
        const double p50 = percentile(alone.latencies, 0.5), p99 = percentile(alone.latencies, 0.99);
        // The first read is the first poll's, made before anything was there to keep fresh.
        const double perSecond = static_cast<double>(std::max<qint64>(0, alone.frequencyReads - 1)) / seconds;
        std::printf("serve alone: %d clients polling f at %d/s for %d s at %d bit/s: %zu answers, %d failed; "
                    "latency p50 %.3f ms, p99 %.3f ms, max %.3f ms; %lld frequency reads (%.2f/s)\n",
                    kClients, kPollHz, seconds, kBps, alone.latencies.size(), alone.failures, p50, p99,
                    percentile(alone.latencies, 1.0), static_cast<long long>(alone.frequencyReads), perSecond);
        std::printf("FIGURE|answer latency, serve alone, 8 clients polling f 20/s at 9600 bit/s (p50; p99)|"
                    "%.3f ms; %.3f ms|p99 under 5 ms|%s\n",
                    p50, p99, p99 < 5.0 && alone.failures == 0 ? "met" : "missed");
        // One read per 250 ms at most.
        std::printf("FIGURE|exchanges per polled value per second, serve alone|%.2f|at most 4|%s\n", perSecond,
                    perSecond <= 4.0 ? "met" : "missed");
    }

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

    const Polled beside = pollRun();
    const std::vector<double>& latencies = beside.latencies;
    const int failures = beside.failures;
    readOut = false;
    const qint64 busReads = beside.exchanges;
    const double p50 = percentile(latencies, 0.5), p99 = percentile(latencies, 0.99);
    const double perHundred =
        latencies.empty() ? 0 : 100.0 * static_cast<double>(busReads) / static_cast<double>(latencies.size());
    std::printf("%d clients polling f at %d/s for %d s beside the read-out at %d bit/s (%d read-outs): "
                "%zu answers, %d failed; latency p50 %.3f ms, p99 %.3f ms, max %.3f ms; "
                "%lld bus reads for clients\n",
                kClients, kPollHz, seconds, kBps, readOuts, latencies.size(), failures, p50, p99,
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

    // A satellite tracker: every 10 ms it reads f and sets F when the answer is not the
    // frequency it wants, which moves as Doppler does (+7 Hz every 200 ms), while the
    // operator's dial moves the frequency away every 500 ms. Compared in the resolution
    // the server answers (1 Hz, or 10 Hz on a server that sets no finer), found first.
    std::atomic<bool> trackerDone{false};
    std::atomic<qint64> resolution{0};
    std::atomic<int> dialMoves{0}, trackerSets{0}, trackerFailures{0};
    int changesAsked = 0;
    const qint64 trackerBase = 29'450'000;
    sim.setFrequencyHz(trackerBase);
    std::thread tracker([&] {
        Client c(port);
        std::string answer;
        c.ask("F 29450001", &answer);
        c.ask("f", &answer);
        resolution = answer == "29450001" ? 1 : 10;
        const qint64 res = resolution;
        sim.clearLog();
        const auto start = Clock::now();
        auto next = start;
        qint64 lastWanted = -1;
        while (Clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(10);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            qint64 wanted = trackerBase + 7 * (ms / 200);
            wanted -= wanted % res;
            if (wanted != lastWanted) {
                ++changesAsked;
                lastWanted = wanted;
            }
            if (c.ask("f", &answer) < 0) {
                ++trackerFailures;
                continue;
            }
            if (answer != std::to_string(wanted)) {
                ++trackerSets;
                if (c.ask("F " + std::to_string(wanted), &answer) < 0 || answer != "RPRT 0")
                    ++trackerFailures;
            }
        }
        trackerDone = true;
    });
    // The dial, moved from the panel at a steady rate while the tracker runs.
    QTimer dial;
    QObject::connect(&dial, &QTimer::timeout, &app, [&] {
        if (resolution == 0)
            return;
        sim.setFrequencyFromPanel(sim.frequencyHz() + 1000);
        ++dialMoves;
    });
    dial.start(500);
    runUntil([&] { return trackerDone.load(); });
    dial.stop();
    tracker.join();
    const QStringList frames = sim.frameLog();
    const int setsSent = static_cast<int>(
        std::count_if(frames.cbegin(), frames.cend(), [](const QString& f) { return f.startsWith(u"FEFE94E005"); }));
    const int changes = changesAsked + dialMoves;
    std::printf("satellite tracker, f then F when different every 10 ms for 10 s, server resolution %lld Hz: "
                "%d changes asked for (%d of the wanted frequency, %d dial moves), %d sets by the tracker, "
                "%d sets reached the transceiver, %d failed\n",
                static_cast<long long>(resolution.load()), changes, changesAsked, dialMoves.load(), trackerSets.load(),
                setsSent, trackerFailures.load());
    std::printf("FIGURE|satellite tracker: sets reaching the transceiver / changes asked for (10 ms cycle, 10 s)|"
                "%d / %d|no more sets than changes|%s\n",
                setsSent, changes, setsSent <= changes && trackerFailures == 0 ? "met" : "missed");
    server.Stop();
    return 0;
}
