// SPDX-License-Identifier: GPL-3.0-or-later
// Whole conversations: a digital-mode program's start-up, the transmitter released on
// every way out, misbehaving clients beside a good one, and the limits.
#include "server/DumpState.h"
#include "tests/server/ServerFixture.h"

#include <vector>

namespace civtest {
namespace {

// Runs whole conversations against a fresh server for each test. The ServerTest fixture gives each
// test a simulator, a radio and a server with a 180 s transmit limit and VFO A selected; Client
// objects then send lines and compare the answer lines. Most tests use a table of steps, each
// holding a line and its expected answer. Each step reads exactly as many lines as its answer
// holds, then checks that nothing more arrives within 20 ms, so a surplus line fails that step
// rather than the next one. The later groups check that the transmitter is released on each way
// out, and that a misbehaving client never stops a good one from being answered.
TEST_F(ServerTest, DigitalModeProgramStartUpReadsBackEveryLine)
{
    auto cl = client();
    struct Step {
        QByteArray line;
        QStringList answer;
    };
    // The size of each answer list decides how many lines ask waits for; a short read gives a
    // shorter list and fails the comparison.
    std::vector<Step> steps{
        {"\\chk_vfo", {"0"}},
        {"\\get_powerstat", {"1"}},
        {"\\dump_state", DumpStateLines()},
    };
    // Three rounds of the same five gets, with no set between them, so each round must return the
    // same values.
    for (int poll = 0; poll < 3; ++poll) {
        steps.push_back({"v", {"VFOA"}});
        steps.push_back({"f", {"14074000"}});
        steps.push_back({"m", {"USB", "3000"}});
        steps.push_back({"s", {"0", "VFOA"}});
        steps.push_back({"t", {"0"}});
    }
    steps.push_back({"F 14074000", {"RPRT 0"}});
    steps.push_back({"T 1", {"RPRT 0"}});
    steps.push_back({"t", {"1"}});
    steps.push_back({"T 0", {"RPRT 0"}});
    steps.push_back({"t", {"0"}});
    for (const Step& s : steps) {
        EXPECT_EQ(cl->ask(s.line, static_cast<int>(s.answer.size())), s.answer) << s.line.toStdString();
        // Waits 20 ms and takes whatever came unasked; an empty array means the step got exactly
        // its own answer lines.
        EXPECT_EQ(cl->leftOver(20), QByteArray()) << s.line.toStdString();
    }
    // T 1 then T 0 in the steps leave the simulator not transmitting.
    EXPECT_FALSE(sim->isTransmitting());
}

// The same program's library in the versions that put a VFO word before the arguments,
// and what reached the transceiver after each set.
TEST_F(ServerTest, DigitalModeProgramStartUpWithVfoWords)
{
    auto cl = client();
    struct Step {
        QByteArray line;
        QStringList answer;
        // Left empty for steps that only read; an empty std::function tests false, so those steps
        // skip the check.
        std::function<bool()> reached;
    };
    const std::vector<Step> steps{
        {"\\chk_vfo", {"0"}, {}},
        {"\\dump_state", DumpStateLines(), {}},
        {"f VFOA", {"14074000"}, {}},
        {"m VFOA", {"USB", "3000"}, {}},
        {"M VFOA PKTUSB -1", {"RPRT 0"}, [&] { return sim->mode() == 1 && sim->dataMode() == 1; }},
        {"F VFOA 7074000", {"RPRT 0"}, [&] { return sim->frequencyHz() == 7074000; }},
        {"s VFOA", {"0", "VFOA"}, {}},
        {"+m VFOA", {"get_mode: VFOA", "Mode: PKTUSB", "Passband: 3000", "RPRT 0"}, {}},
        {"T VFOA 1", {"RPRT 0"}, [&] { return sim->isTransmitting(); }},
        {"t VFOA", {"1"}, {}},
        {"T VFOA 0", {"RPRT 0"}, [&] { return !sim->isTransmitting(); }},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(cl->ask(s.line, static_cast<int>(s.answer.size())), s.answer) << s.line.toStdString();
        EXPECT_EQ(cl->leftOver(20), QByteArray()) << s.line.toStdString();
        if (s.reached) {
            EXPECT_TRUE(s.reached()) << s.line.toStdString();
        }
    }
}

// VFO mode is each client's own: one in it names a VFO first, the other goes on without.
TEST_F(ServerTest, VfoModeIsEachClientsOwn)
{
    auto inMode = client();
    auto plain = client();
    struct Step {
        Client* who;
        QByteArray line;
        QStringList answer;
    };
    // The order matters: plain's fmv shows the frequency and mode that inMode set, and inMode's
    // last f shows 3573000 from plain's set.
    const std::vector<Step> steps{
        {inMode.get(), "\\chk_vfo", {"0"}},
        {inMode.get(), "\\set_vfo_opt 1", {"RPRT 0"}},
        {inMode.get(), "\\chk_vfo", {"1"}},
        {plain.get(), "\\chk_vfo", {"0"}},
        {inMode.get(), "+\\chk_vfo", {"chk_vfo:", "ChkVFO: 1", "RPRT 0"}},
        {inMode.get(), "f VFOA", {"14074000"}},
        {inMode.get(), "f", {"RPRT -1"}},
        // The frequency stands where the VFO must: one bad argument, nothing sent.
        {inMode.get(), "F 7074000", {"RPRT -1"}},
        {inMode.get(), "F VFOX 7074000", {"RPRT -1"}},
        {inMode.get(), "F VFOC 7074000", {"RPRT -11"}},
        {plain.get(), "f", {"14074000"}},
        {inMode.get(), "F VFOA 7074000 f currVFO", {"RPRT 0", "7074000"}},
        {inMode.get(), "M VFOA PKTUSB -1 m Main", {"RPRT 0", "PKTUSB", "3000"}},
        {inMode.get(), "v", {"VFOA"}},
        {inMode.get(), "fmv", {"RPRT -4"}},
        {plain.get(), "fmv", {"7074000", "PKTUSB", "3000", "VFOA"}},
        {plain.get(), "F 3573000", {"RPRT 0"}},
        {inMode.get(), "\\set_vfo_opt 0 \\chk_vfo f", {"RPRT 0", "0", "3573000"}},
        {inMode.get(), "\\set_vfo_opt 1", {"RPRT 0"}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.who->ask(s.line, static_cast<int>(s.answer.size())), s.answer) << s.line.toStdString();
        EXPECT_EQ(s.who->leftOver(20), QByteArray()) << s.line.toStdString();
    }
    // Only plain's F 3573000 came after the last accepted set.
    EXPECT_EQ(sim->frequencyHz(), 3573000);
    // A client that comes again starts outside VFO mode.
    inMode.reset();
    auto again = client();
    // This new client connected after inMode was dropped and starts with VFO mode off; plain never
    // turned it on.
    EXPECT_EQ(again->ask("\\chk_vfo", 1), QStringList{"0"});
    EXPECT_EQ(plain->ask("\\chk_vfo", 1), QStringList{"0"});
}

TEST_F(ServerTest, QuitIsAnsweredThenTheConnectionCloses)
{
    auto cl = client();
    // The f after q on the same line is never answered: only the first line's frequency and the
    // quit's RPRT 0 come back.
    cl->send("f\nq f\n");
    EXPECT_EQ(cl->lines(2), (QStringList{"14074000", "RPRT 0"}));
    EXPECT_TRUE(cl->closedByServer());
    EXPECT_EQ(cl->leftOver(), QByteArray());
    EXPECT_TRUE(waitUntil([&] { return server->Clients() == 0; }));
}

TEST_F(ServerTest, RequestsSentAheadAreAnsweredInOrder)
{
    auto cl = client();
    cl->send("f\nF 7074000\nf\n+t\nv\n");
    // Five lines in one write give seven answers, because +t alone gives three.
    EXPECT_EQ(cl->lines(7), (QStringList{"14074000", "RPRT 0", "7074000", "get_ptt:", "PTT: 0", "RPRT 0", "VFOA"}));
    EXPECT_EQ(cl->leftOver(), QByteArray());
    // Lines of several commands, sent ahead too; a form holds for its whole line.
    cl->send("F 3573000 f\n;t v\nfmv\n");
    // The ';' line answers each command on a single line joined by ';'. fmv gives four lines, so
    // its last, VFOA, is read separately below.
    EXPECT_EQ(cl->lines(7), (QStringList{"RPRT 0", "3573000", "get_ptt:;PTT: 0;RPRT 0", "get_vfo:;VFO: VFOA;RPRT 0",
                                         "3573000", "USB", "3000"}));
    EXPECT_EQ(cl->lines(1), QStringList{"VFOA"});
    EXPECT_EQ(cl->leftOver(), QByteArray());
}

TEST_F(ServerTest, FreshValuesCostNoExchangeAndWaitingGetsShareOne)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 8; ++i)
        clients.push_back(client());
    // Cleared after all eight connect, so the count below holds only the frames these reads
    // caused.
    sim->clearLog();
    for (auto& c : clients)
        c->send("f\n");
    for (auto& c : clients)
        EXPECT_EQ(c->lines(1), QStringList{"14074000"});
    // One read for all eight, and a second round within the fresh time costs nothing.
    for (auto& c : clients)
        EXPECT_EQ(c->ask("f", 1), QStringList{"14074000"});
    // Between one and two frames for sixteen gets.
    EXPECT_LE(sim->frameLog().size(), 2);
    EXPECT_GE(sim->frameLog().size(), 1);
}

TEST_F(ServerTest, ASetIsSeenByTheNextGetAtOnce)
{
    auto cl = client();
    EXPECT_EQ(cl->ask("f", 1), QStringList{"14074000"});
    EXPECT_EQ(cl->ask("F 7074000", 1), QStringList{"RPRT 0"});
    EXPECT_EQ(cl->ask("f", 1), QStringList{"7074000"});
    EXPECT_EQ(cl->ask("M PKTUSB 0", 1), QStringList{"RPRT 0"});
    EXPECT_EQ(cl->ask("m", 2), (QStringList{"PKTUSB", "3000"}));
}

// --- the transmitter released ---

TEST_F(ServerTest, ReleasedWhenTheKeyingClientDisconnects)
{
    auto keyer = client();
    auto other = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    ASSERT_TRUE(sim->isTransmitting());
    // Destroying the Client destroys its QTcpSocket, which closes the connection the way a program
    // quitting would.
    keyer.reset();
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    // The last frame the simulator saw is the same one the server-stop test expects.
    EXPECT_EQ(sim->frameLog().last(), QStringLiteral("FEFE94E01C0000FD"));
    EXPECT_EQ(other->ask("t", 1), QStringList{"0"});
}

TEST_F(ServerTest, NotReleasedWhenAnotherClientDisconnects)
{
    auto keyer = client();
    auto other = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    other.reset();
    // Gives the server time to handle the other client's disconnect before checking that the key
    // was kept.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_EQ(keyer->ask("T 0", 1), QStringList{"RPRT 0"});
    EXPECT_FALSE(sim->isTransmitting());
}

TEST_F(ServerTest, ReleasedWhenTheClientQuits)
{
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    keyer->send("q\n");
    EXPECT_TRUE(keyer->closedByServer());
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

TEST_F(ServerTest, ReleasedWhenTheServerStops)
{
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    server->Stop();
    // Stop returns once the release went out and was answered.
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(sim->frameLog().last(), QStringLiteral("FEFE94E01C0000FD"));
    EXPECT_TRUE(keyer->closedByServer());
}

TEST_F(ServerTest, ReleasedWhenALostReplyLeftItUnclearWhetherItKeyed)
{
    auto keyer = client();
    sim->setFault(civsim::Fault::Silence, true);
    EXPECT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT -5"});
    sim->setFault(civsim::Fault::Silence, false);
    // Puts the simulator into transmit directly, as if the key frame had taken effect; the server
    // only saw a timeout.
    sim->setTransmitting(true);  // the key went out; only its FB was lost
    keyer.reset();
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

TEST_F(ServerTest, ReleasedAfterTheLongestTransmission)
{
    // Restarts the whole fixture with a 1 s limit; the 8 s wait below leaves room for the release.
    start(1);
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }, 8000));
    // The client stays connected and hears the truth.
    EXPECT_EQ(keyer->ask("t", 1), QStringList{"0"});
}

TEST_F(ServerTest, NoLimitWithMaxTxZero)
{
    start(0);
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    // Waits past the 1 s that the previous test needed for a release.
    waitUntil([] { return false; }, 1500);
    EXPECT_TRUE(sim->isTransmitting());
}

TEST_F(ServerTest, TellsWhoTransmits)
{
    QStringList told;
    // Connected before any client keys, so both the on and the off are recorded.
    QObject::connect(server.get(), &TRigServer::TransmitChanged, [&](bool on, const QString& who) {
        told << (on ? QStringLiteral("on ") + who : QStringLiteral("off"));
    });
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    ASSERT_EQ(keyer->ask("T 0", 1), QStringList{"RPRT 0"});
    // The server names the client by its address and port as seen from the server, which is this
    // socket's local side.
    const QString me = QStringLiteral("127.0.0.1:%1").arg(keyer->socket().localPort());
    EXPECT_EQ(told, (QStringList{QStringLiteral("on ") + me, QStringLiteral("off")}));
}

// --- robustness ---

TEST_F(ServerTest, ALineOver1KiBIsRefusedAndTheConnectionClosed)
{
    auto bad = client();
    auto good = client();
    // 1025 bytes before the newline: one over the limit in the test's name.
    bad->send(QByteArray(1025, 'f') + '\n');
    EXPECT_EQ(bad->lines(1), QStringList{"RPRT -1"});
    EXPECT_TRUE(bad->closedByServer());
    EXPECT_EQ(good->ask("f", 1), QStringList{"14074000"});
}

TEST_F(ServerTest, NonTextIsRefusedAndTheConnectionGoesOn)
{
    auto cl = client();
    // The explicit length 4 is needed because the literal holds a zero byte. Without it,
    // construction stops at that byte, and only two bytes without a newline would be sent.
    cl->send(QByteArray("\xff\xfe\x00\n", 4));
    EXPECT_EQ(cl->lines(1), QStringList{"RPRT -1"});
    EXPECT_EQ(cl->ask("f", 1), QStringList{"14074000"});
}

TEST_F(ServerTest, AClientThatStopsReadingIsDisconnectedAndHoldsUpNobody)
{
    auto hog = client();
    auto good = client();
    // Asks for far more than it will ever read: past what the kernel's buffers hold.
    hog->socket().setReadBufferSize(1);
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += "\\dump_state\n";
    // Each round also asks the good client, showing it is still answered while the hog's backlog
    // grows; the loop ends early once the server drops the hog.
    for (int round = 0; round < 60 && server->Clients() == 2; ++round) {
        hog->send(flood);
        ASSERT_EQ(good->ask("v", 1), QStringList{"VFOA"});
    }
    EXPECT_TRUE(waitUntil([&] { return server->Clients() == 1; }, 20000));
    EXPECT_EQ(good->ask("f", 1), QStringList{"14074000"});
}

TEST_F(ServerTest, TheSeventeenthClientTakesThePlaceOfTheOneIdleLongest)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < TRigServer::kMaxClients; ++i)
        clients.push_back(client());
    ASSERT_TRUE(waitUntil([&] { return server->Clients() == TRigServer::kMaxClients; }));
    // All but one have asked something since; that one is idle longest, though not the first.
    constexpr int kSilent = 5;
    for (int i = 0; i < TRigServer::kMaxClients; ++i)
        if (i != kSilent) {
            ASSERT_EQ(clients[i]->ask("v", 1), QStringList{"VFOA"}) << i;
        }
    // Connects with every place taken; the server must close someone to make room.
    auto extra = client();
    EXPECT_EQ(extra->ask("v", 1), QStringList{"VFOA"});
    EXPECT_TRUE(clients[kSilent]->closedByServer());
    EXPECT_EQ(server->Clients(), TRigServer::kMaxClients);
    for (int i = 0; i < TRigServer::kMaxClients; ++i)
        if (i != kSilent) {
            EXPECT_TRUE(clients[i]->connected()) << i;
        }
    // A place that comes free is taken again without anyone going.
    clients.front().reset();
    ASSERT_TRUE(waitUntil([&] { return server->Clients() == TRigServer::kMaxClients - 1; }));
    auto next = client();
    EXPECT_EQ(next->ask("v", 1), QStringList{"VFOA"});
    EXPECT_EQ(clients.back()->ask("v", 1), QStringList{"VFOA"});
}

TEST_F(ServerTest, AKeyingClientIsNotTheOneToMakeRoomThoughIdleLongest)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < TRigServer::kMaxClients; ++i)
        clients.push_back(client());
    ASSERT_TRUE(waitUntil([&] { return server->Clients() == TRigServer::kMaxClients; }));
    // The first keys and then says nothing during its long transmission; the others ask later.
    ASSERT_EQ(clients[0]->ask("T 1", 1), QStringList{"RPRT 0"});
    for (int i = 1; i < TRigServer::kMaxClients; ++i) {
        ASSERT_EQ(clients[i]->ask("v", 1), QStringList{"VFOA"}) << i;
    }
    auto extra = client();
    EXPECT_EQ(extra->ask("v", 1), QStringList{"VFOA"});
    EXPECT_TRUE(clients[1]->closedByServer());  // idle longest among those not keying
    EXPECT_TRUE(clients[0]->connected());
    // Making room did not touch the keying client or its transmission.
    EXPECT_TRUE(sim->isTransmitting());
}

TEST(ListenAddressTest, HostAndPort)
{
    QHostAddress host;
    quint16 port = 0;
    QString error;
    // A port alone is accepted and listens on the loopback address.
    ASSERT_TRUE(ParseListenAddress(QStringLiteral("4533"), &host, &port, &error));
    EXPECT_EQ(host, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(port, 4533);
    ASSERT_TRUE(ParseListenAddress(QStringLiteral("0.0.0.0:4532"), &host, &port, &error));
    EXPECT_EQ(host, QHostAddress(QHostAddress::AnyIPv4));
    ASSERT_TRUE(ParseListenAddress(QStringLiteral("[::1]:4532"), &host, &port, &error));
    EXPECT_TRUE(host.isLoopback());
    // 65536 is past the port range, a name is not accepted as an address, and a colon with no port
    // after it is refused.
    EXPECT_FALSE(ParseListenAddress(QStringLiteral("65536"), &host, &port, &error));
    EXPECT_FALSE(ParseListenAddress(QStringLiteral("shack:4532"), &host, &port, &error));
    EXPECT_FALSE(ParseListenAddress(QStringLiteral("127.0.0.1:"), &host, &port, &error));
    // Listening on loopback gives no warning; listening on every IPv4 address warns that there is
    // no authentication.
    EXPECT_TRUE(ListenWarning(QHostAddress(QHostAddress::LocalHost), 4532).isEmpty());
    EXPECT_TRUE(ListenWarning(QHostAddress(QHostAddress::AnyIPv4), 4532).contains(QStringLiteral("no authentication")));
}

}  // namespace
}  // namespace civtest
