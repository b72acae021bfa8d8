// SPDX-License-Identifier: GPL-3.0-or-later
// Clients that end only their sending side, clients that say nothing, clients that stop
// reading: each is served as far as it lets itself be, and none keeps a place or the
// transmitter for good.
#include "server/DumpState.h"
#include "server/RigConnection.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPrinters.h"

#include <netinet/tcp.h>

#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

QByteArray dumpStateAnswer()
{
    return DumpStateLines().join(u'\n').toLatin1() + '\n';
}

// --- a client that ends its sending side ---

struct HalfCloseCase {
    std::string name;
    QByteArray sent;
    QByteArray answers;
};

class HalfCloseTest : public ServerTest, public ::testing::WithParamInterface<HalfCloseCase> {};

TEST_P(HalfCloseTest, EverythingSentIsAnsweredThenTheConnectionCloses)
{
    RawClient cl(server->Port());
    ASSERT_TRUE(cl.connected());
    ASSERT_TRUE(cl.send(GetParam().sent));
    cl.endSending();
    bool closed = false;
    EXPECT_EQ(cl.readToEnd(&closed), GetParam().answers);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(waitUntil([&] { return server->Clients() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

INSTANTIATE_TEST_SUITE_P(Sent, HalfCloseTest,
                         ::testing::Values(HalfCloseCase{"gets_and_sets", "F 7074000\nf\nM PKTUSB 0\nm\nv\n",
                                                         "RPRT 0\n7074000\nRPRT 0\nPKTUSB\n3000\nVFOA\n"},
                                           // Released once the client is gone, as on any other way out.
                                           HalfCloseCase{"keyed_and_gone", "T 1\nt\n", "RPRT 0\n1\n"},
                                           HalfCloseCase{"keyed_and_released", "T 1\nT 0\nt\n", "RPRT 0\nRPRT 0\n0\n"},
                                           HalfCloseCase{"a_last_line_without_its_newline", "v\nf", "VFOA\n14074000\n"},
                                           HalfCloseCase{"more_than_the_kernel_holds_at_once",
                                                         QByteArray("\\dump_state\n").repeated(200),
                                                         dumpStateAnswer().repeated(200)},
                                           HalfCloseCase{"a_quit_among_them", "v\nq\nf\n", "VFOA\nRPRT 0\n"},
                                           HalfCloseCase{"a_quit_mid_line", "v q f\nf\n", "VFOA\nRPRT 0\n"},
                                           HalfCloseCase{"an_extended_quit", "+q\n", "quit:\nRPRT 0\n"},
                                           HalfCloseCase{"nothing", "", ""}),
                         RowName());

TEST_F(ServerTest, AHalfClosedClientStaysUntilItsSlowAnswerComes)
{
    // The client's side ends while its request waits for a transceiver that says nothing.
    sim->setFault(civsim::Fault::Silence, true);
    RawClient cl(server->Port());
    ASSERT_TRUE(cl.send("F 7074000\nv\n"));
    cl.endSending();
    bool closed = false;
    EXPECT_EQ(cl.readToEnd(&closed, 15000), QByteArray("RPRT -5\nVFOA\n"));
    EXPECT_TRUE(closed);
}

// --- a client that says nothing ---

class IdleTest : public ServerTest {
protected:
    static constexpr int kIdleMs = 400;
    void SetUp() override
    {
        TRigSessionLimits limits;
        limits.idleMs = kIdleMs;
        start(180, limits);
    }
};

TEST_F(IdleTest, AClientThatSendsNoLineIsDisconnectedAndItsKeyReleased)
{
    auto keyer = client();
    ASSERT_EQ(keyer->ask("T 1", 1), QStringList{"RPRT 0"});
    ASSERT_TRUE(sim->isTransmitting());
    EXPECT_TRUE(keyer->closedByServer());
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    EXPECT_EQ(server->Clients(), 0);
}

TEST_F(IdleTest, BytesThatMakeNoLineDoNotKeepAClient)
{
    auto slow = client();
    QDeadlineTimer deadline(5000);
    while (slow->connected() && !deadline.hasExpired()) {
        slow->send("f");
        waitUntil([] { return false; }, 50);
    }
    EXPECT_FALSE(slow->connected());
}

TEST_F(IdleTest, LinesKeepAClientConnectedPastTheIdleTime)
{
    auto busy = client();
    QDeadlineTimer deadline(kIdleMs * 4);
    while (!deadline.hasExpired())
        ASSERT_EQ(busy->ask("v", 1), QStringList{"VFOA"});
    EXPECT_TRUE(busy->connected());
    EXPECT_EQ(server->Clients(), 1);
}

TEST_F(ServerTest, NoIdleLimitWithIdleZero)
{
    TRigSessionLimits limits;
    limits.idleMs = 0;
    start(180, limits);
    auto quiet = client();
    waitUntil([] { return false; }, 800);
    EXPECT_EQ(quiet->ask("v", 1), QStringList{"VFOA"});
}

// --- a client that stops reading ---

struct StallCase {
    std::string name;
    int stallMs;
    qint64 outputLimit;
};

class StallTest : public ServerTest, public ::testing::WithParamInterface<StallCase> {
protected:
    void SetUp() override
    {
        TRigSessionLimits limits;
        limits.stallMs = GetParam().stallMs;
        limits.outputLimit = GetParam().outputLimit;
        // No limit on the transmission: only the disconnection releases it.
        start(0, limits);
    }
};

TEST_P(StallTest, AKeyerThatFloodsAndStopsReadingIsDisconnectedAndReleased)
{
    auto good = client();
    // A small receive buffer, so the kernel holds little of what goes unread.
    RawClient hog(server->Port(), 4096);
    ASSERT_TRUE(hog.send("T 1\n"));
    ASSERT_TRUE(waitUntil([&] { return sim->isTransmitting(); }));
    // About 400 KB of answers: past what the kernels hold, within the larger bound below.
    hog.send(QByteArray("\\dump_state\n").repeated(1000));
    EXPECT_TRUE(waitUntil([&] { return server->Clients() == 1; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    EXPECT_EQ(good->ask("t", 1), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Limits, StallTest,
                         ::testing::Values(StallCase{"answers_past_the_output_bound", 600 * 1000,
                                                     TRigSessionLimits::kOutputLimit},
                                           StallCase{"answers_unread_for_the_stall_time", 300, 16 * 1024 * 1024}),
                         RowName());

TEST_F(ServerTest, AClientThatReadsEverythingLateIsNotCutOff)
{
    // More answers than the kernels hold wait unread for less than the stall time, and
    // then all are taken.
    TRigSessionLimits limits;
    limits.stallMs = 3000;
    limits.outputLimit = 16 * 1024 * 1024;
    start(180, limits);
    RawClient cl(server->Port(), 4096);
    ASSERT_TRUE(cl.send(QByteArray("\\dump_state\n").repeated(400)));
    waitUntil([] { return false; }, 300);
    cl.endSending();
    bool closed = false;
    EXPECT_EQ(cl.readToEnd(&closed), dumpStateAnswer().repeated(400));
    EXPECT_TRUE(closed);
}

TEST_F(ServerTest, ALineOfManyCommandsHeapsUpNoMoreThanOneAnswer)
{
    // A line whose answers are far past the output bound, to a client that reads late.
    TRigSessionLimits limits;
    limits.stallMs = 3000;
    limits.outputLimit = 1024;
    start(180, limits);
    RawClient cl(server->Port(), 4096);
    constexpr int kCommands = 1000;
    ASSERT_TRUE(cl.send("+" + QByteArray(kCommands, 's') + "\n"));
    waitUntil([] { return false; }, 300);
    cl.endSending();
    bool closed = false;
    const QByteArray answer("get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n");
    const QByteArray got = cl.readToEnd(&closed);
    EXPECT_EQ(got.size(), answer.size() * kCommands);
    EXPECT_TRUE(got == answer.repeated(kCommands));
    EXPECT_TRUE(closed);
}

// --- the socket itself ---

TEST(ConnectionTest, KeepAliveIsOnAndTheSendBufferSmall)
{
    TRigListener listener;
    qintptr accepted = -1;
    listener.accepted = [&](qintptr descriptor) { accepted = descriptor; };
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    RawClient cl(listener.serverPort());
    ASSERT_TRUE(waitUntil([&] { return accepted >= 0; }));
    TRigConnection connection(accepted);
    const int fd = static_cast<int>(accepted);
    auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        ::getsockopt(fd, level, name, &value, &length);
        return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), TRigConnection::kKeepAliveIdleS);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), TRigConnection::kKeepAliveIntervalS);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), TRigConnection::kKeepAliveProbes);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_LE(option(SOL_SOCKET, SO_SNDBUF), 2 * TRigConnection::kSendBuffer);
    EXPECT_EQ(connection.Peer(), QStringLiteral("127.0.0.1:%1").arg(cl.localPort()));
}

}  // namespace
}  // namespace civtest
