// SPDX-License-Identifier: GPL-3.0-or-later
// The server's use of the radio's guard (tests/radio has the guard's ways out against the
// simulator): the transmitter released on every way out, also once the port went away: a release
// owed until the port opens again, the time limit going on meanwhile, the end that says
// when it could not release, and a transmitter found keyed when the port opens. Also
// many clients against a closed port, where every job ends at once, and the tuner.
#include "tests/server/ServerFixture.h"

#include <QSignalSpy>

namespace civtest {
namespace {

constexpr const char* kRelease = "FEFE94E01C0000FD";
constexpr const char* kKey = "FEFE94E01C0001FD";

class GuardTest : public ServerTest {
protected:
    TTransmitGuard& guard() { return server->Commands().Guard(); }
    // Opens the port again, as Connect does after a Disconnect.
    void openPort()
    {
        const QString path = sim->portPath();
        auto opened = radio->Submit([path](TQVCIVPort& p) {
            p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
            return p.OpenComFile(path) && p.SetupSerialPort();
        });
        ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
        ASSERT_TRUE(opened.result());
    }
    int releasesSent() const { return static_cast<int>(sim->frameLog().count(QString::fromLatin1(kRelease))); }
};

// The fault that crashed the server: with no port every job ends within microseconds
// of being asked, while its asker is still attaching to its end.
TEST_F(GuardTest, ManyClientsPollingAClosedPortAllGetTheirAnswers)
{
    closePort();
    constexpr int kClients = 8;
    constexpr int kPolls = 1000;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(client());
    QByteArray polls;
    for (int i = 0; i < kPolls; ++i)
        polls += i % 2 ? "m\n" : "f\n";
    for (auto& c : clients)
        c->send(polls);
    for (auto& c : clients) {
        const QStringList got = c->lines(kPolls, 30000);
        ASSERT_EQ(got.size(), kPolls);
        EXPECT_EQ(got.count(QStringLiteral("RPRT -6")), kPolls);
    }
    EXPECT_EQ(server->Clients(), kClients);
}

TEST_F(GuardTest, AReleaseOwedGoesOutWhenThePortOpensAgain)
{
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    closePort();  // Disconnect, or a hang-up: the transmitter stays keyed
    keyer.reset();
    ASSERT_TRUE(waitUntil([&] { return guard().ReleaseOwed(); }));
    EXPECT_TRUE(sim->isTransmitting());
    sim->clearLog();
    openPort();
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    // The first frame after the port opened is the release.
    ASSERT_FALSE(sim->frameLog().isEmpty());
    EXPECT_EQ(sim->frameLog().first(), QString::fromLatin1(kRelease));
    EXPECT_TRUE(waitUntil([&] { return !guard().MayBeTransmitting() && !guard().ReleaseOwed(); }));
}

TEST_F(GuardTest, TheTimeLimitGoesOnWhileThePortIsClosed)
{
    start(1);
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    closePort();
    // The keyer stays; at the limit the release is tried, fails, and is owed.
    EXPECT_TRUE(waitUntil([&] { return guard().ReleaseOwed(); }, 5000));
    EXPECT_TRUE(guard().Keyers().isEmpty());
    openPort();
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

// G TUNE keys through the guard: sent once, keyed by its client while it tunes, and
// released at the time limit, which falls due before the simulator's tuning ends.
TEST_F(GuardTest, ATuningIsSentOnceKeyedAndReleasedAtTheTimeLimit)
{
    start(1);
    auto tuner = client();
    tuner->send("G TUNE\n");
    ASSERT_TRUE(waitUntil([&] { return sim->isTransmitting(); }));
    EXPECT_TRUE(guard().MayBeTransmitting());
    EXPECT_EQ(guard().Keyers().size(), 1);
    EXPECT_EQ(tuner->lines(1), QStringList{"RPRT 0"});
    ASSERT_TRUE(waitUntil([&] { return releasesSent() == 1; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting() && !guard().MayBeTransmitting(); }));
    EXPECT_EQ(sim->frameLog().count(QStringLiteral("FEFE94E01C0102FD")), 1);
    EXPECT_EQ(releasesSent(), 1);
}

TEST_F(GuardTest, TheTitleSignalNamesOnlyAClientStillKeying)
{
    QStringList told;
    QObject::connect(server.get(), &TRigServer::TransmitChanged, [&](bool on, const QString& who) {
        told << (on ? QStringLiteral("on ") + who : QStringLiteral("off"));
    });
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    const QString me = QStringLiteral("on 127.0.0.1:%1").arg(keyer->socket().localPort());
    closePort();
    keyer.reset();
    ASSERT_TRUE(waitUntil([&] { return guard().ReleaseOwed(); }));
    EXPECT_EQ(told.first(), me);
    EXPECT_EQ(told.last(), QStringLiteral("on "));  // keyed, by nobody present
    openPort();
    EXPECT_TRUE(waitUntil([&] { return told.last() == u"off"; }));
}

struct EndCase {
    const char* name;
    bool portOpen;
    bool silent;
    bool confirmed;
};

class GuardEndTest : public GuardTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GuardEndTest, TheEndTriesOnceMoreAndSaysWhetherItReleased)
{
    const EndCase& c = GetParam();
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    if (!c.portOpen)
        closePort();
    sim->setFault(civsim::Fault::Silence, c.silent);
    sim->clearLog();
    EXPECT_EQ(server->Stop(), c.confirmed);
    EXPECT_EQ(releasesSent() > 0, c.portOpen);
    if (c.confirmed) {
        EXPECT_FALSE(sim->isTransmitting());
    }
    if (!c.portOpen) {
        EXPECT_TRUE(sim->isTransmitting());
    }
    // Said once: a second end does not try again.
    sim->clearLog();
    EXPECT_EQ(server->Stop(), c.confirmed);
    EXPECT_EQ(releasesSent(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, GuardEndTest,
                         ::testing::Values(EndCase{"port_open", true, false, true},
                                           EndCase{"port_closed", false, false, false},
                                           EndCase{"transceiver_silent", true, true, false}),
                         [](const ::testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST_F(GuardTest, FoundKeyedIsReleasedOnlyByTZeroNotByAClientLeaving)
{
    server.reset();
    sim->setTransmitting(true);  // left so by a server that crashed
    server = std::make_unique<TRigServer>(*radio, 180);
    ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0));
    QSignalSpy found(server.get(), &TRigServer::FoundKeyed);
    guard().CheckAtStart();
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }));
    EXPECT_TRUE(guard().MayBeTransmitting());
    auto passer = client();
    EXPECT_EQ(passer->ask("t", 1), QStringList{"1"});
    passer.reset();
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(sim->isTransmitting());
    auto releaser = client();
    EXPECT_EQ(releaser->ask("T 0", 1), QStringList{"RPRT 0"});
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_FALSE(guard().MayBeTransmitting());
}

TEST_F(GuardTest, FoundKeyedIsReleasedAtTheTimeLimitCountedFromTheStart)
{
    server.reset();
    sim->setTransmitting(true);
    server = std::make_unique<TRigServer>(*radio, 1);
    QSignalSpy found(server.get(), &TRigServer::FoundKeyed);
    guard().CheckAtStart();
    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }, 5000));
}

TEST_F(GuardTest, FoundKeyedWhenThePortOpens)
{
    closePort();
    sim->setTransmitting(true);  // keyed meanwhile by something else on the line
    QSignalSpy found(server.get(), &TRigServer::FoundKeyed);
    openPort();
    EXPECT_TRUE(waitUntil([&] { return found.count() == 1; }));
    EXPECT_TRUE(guard().MayBeTransmitting());
    EXPECT_TRUE(sim->isTransmitting());
}

TEST_F(GuardTest, NothingIsFoundWhenTheTransmitterIsNotKeyed)
{
    QSignalSpy found(server.get(), &TRigServer::FoundKeyed);
    guard().CheckAtStart();
    auto cl = client();
    EXPECT_EQ(cl->ask("t", 1), QStringList{"0"});
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(guard().MayBeTransmitting());
}

// --ptt-release: what a keying client's going does, and every other way out that
// releases the transmitter in either mode.
enum class Then { Nothing, TZeroFromAnother, TimeLimit, End };

struct ReleaseCase {
    const char* name;
    TPttRelease release;
    bool keyerLeaves;
    bool keptAfterLeaving;  // keyed still once the keyer left (or stayed)
    Then then;
};

class GuardReleaseTest : public GuardTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(GuardReleaseTest, KeyerGoneAndTheWaysOut)
{
    const ReleaseCase& c = GetParam();
    if (c.then == Then::TimeLimit)
        start(2);
    guard().SetPttRelease(c.release);
    QStringList told;
    QObject listening;  // goes before `told`: the server's end in TearDown says "off" too
    QObject::connect(server.get(), &TRigServer::TransmitChanged, &listening, [&](bool on, const QString& who) {
        told << (on ? QStringLiteral("on ") + who : QStringLiteral("off"));
    });
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    ASSERT_TRUE(sim->isTransmitting());
    if (c.keyerLeaves)
        keyer.reset();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(sim->isTransmitting(), c.keptAfterLeaving);
    EXPECT_EQ(guard().MayBeTransmitting(), c.keptAfterLeaving);
    // The title names a keyer only while it is there.
    const QString title = !c.keptAfterLeaving ? QStringLiteral("off")
                          : c.keyerLeaves     ? QStringLiteral("on ")
                                              : QStringLiteral("on 127.0.0.1:%1").arg(keyer->socket().localPort());
    EXPECT_EQ(told.last(), title);
    switch (c.then) {
    case Then::Nothing: break;
    case Then::TZeroFromAnother: EXPECT_EQ(client()->ask("T 0", 1), QStringList{"RPRT 0"}); break;
    case Then::TimeLimit: break;
    case Then::End: EXPECT_TRUE(server->Stop()); break;
    }
    if (c.then != Then::Nothing) {
        EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting() && !guard().MayBeTransmitting(); }, 5000));
        EXPECT_EQ(told.last(), QStringLiteral("off"));
    }
    EXPECT_EQ(releasesSent() == 0, c.keptAfterLeaving && c.then == Then::Nothing);
}

INSTANTIATE_TEST_SUITE_P(
    PttRelease, GuardReleaseTest,
    ::testing::Values(ReleaseCase{"client_keyer_gone_releases", TPttRelease::Client, true, false, Then::Nothing},
                      ReleaseCase{"timeout_keyer_gone_keeps", TPttRelease::Timeout, true, true, Then::Nothing},
                      ReleaseCase{"client_t0_from_another", TPttRelease::Client, false, true, Then::TZeroFromAnother},
                      ReleaseCase{"timeout_t0_from_another", TPttRelease::Timeout, true, true, Then::TZeroFromAnother},
                      ReleaseCase{"client_time_limit", TPttRelease::Client, false, true, Then::TimeLimit},
                      ReleaseCase{"timeout_time_limit", TPttRelease::Timeout, true, true, Then::TimeLimit},
                      ReleaseCase{"client_end", TPttRelease::Client, false, true, Then::End},
                      ReleaseCase{"timeout_end", TPttRelease::Timeout, true, true, Then::End}),
    [](const ::testing::TestParamInfo<ReleaseCase>& row) { return std::string(row.param.name); });

// A program that opens a connection per command: T 1 in one, T 0 in the next. Only the
// key and then the release reach the transceiver; nothing at the first one's going.
TEST_F(GuardTest, TwoShortLivedConnectionsKeyAndRelease)
{
    guard().SetPttRelease(TPttRelease::Timeout);
    sim->clearLog();
    {
        auto first = client();
        ASSERT_EQ(first->ask("T 1", 1), QStringList{"RPRT 0"});
    }
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_EQ(sim->frameLog(), QStringList{QString::fromLatin1(kKey)});
    {
        auto second = client();
        EXPECT_EQ(second->ask("t", 1), QStringList{"1"});
        ASSERT_EQ(second->ask("T 0", 1), QStringList{"RPRT 0"});
    }
    EXPECT_FALSE(sim->isTransmitting());
    // The key, t's read of the transmit state, the release.
    EXPECT_EQ(sim->frameLog(), (QStringList{QString::fromLatin1(kKey), QStringLiteral("FEFE94E01C00FD"),
                                            QString::fromLatin1(kRelease)}));
}

}  // namespace
}  // namespace civtest
