// SPDX-License-Identifier: GPL-3.0-or-later
// The server beside the window: its options, the title while a client transmits, and
// the release when the window closes or the program gets a quit signal.
#include "app/ServerBeside.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPrinters.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

namespace civtest {
namespace {
using civtest::PrintTo;

class BesideTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server.reset();  // the window's own server is made below
        window.setWindowTitle(QStringLiteral("CIV Control"));
        TServerBesideOptions o;
        o.listen = true;
        o.port = 0;
        beside = std::make_unique<TServerBeside>(*radio, window, o);
        QString text;
        QTextStream err(&text);
        ASSERT_TRUE(beside->Start(err));
        EXPECT_TRUE(text.startsWith(QStringLiteral("listening on 127.0.0.1:"))) << text.toStdString();
    }
    void TearDown() override
    {
        beside.reset();
        ServerTest::TearDown();
    }
    std::unique_ptr<Client> besideClient() { return std::make_unique<Client>(beside->Server().Port()); }

    QWidget window;
    std::unique_ptr<TServerBeside> beside;
};

TEST_F(BesideTest, TheTitleShowsWhoTransmits)
{
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    const QString me = QStringLiteral("127.0.0.1:%1").arg(cl->socket().localPort());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIV Control - transmitting for ") + me);
    ASSERT_EQ(cl->ask("T 0", 1), QStringList{"RPRT 0"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIV Control"));
}

TEST_F(BesideTest, TheTitleNamesOnlyAClientStillKeyingAndTheOwedReleaseGoesOutAtConnect)
{
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    closePort();  // the port hung up under the keyed transmitter
    cl.reset();
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control - transmitter may be keyed"; }));
    EXPECT_TRUE(sim->isTransmitting());
    sim->clearLog();
    const QString path = sim->portPath();
    auto opened = radio->Submit([path](TQVCIVPort& p) {
        p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
        return p.OpenComFile(path) && p.SetupSerialPort();
    });
    ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    EXPECT_EQ(sim->frameLog().value(0), QStringLiteral("FEFE94E01C0000FD"));
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control"; }));
}

// --ptt-release timeout reaches the window's server: a keyer gone leaves the transmitter
// keyed by nobody present, and T 0 from the next connection releases it.
TEST_F(BesideTest, WithPttReleaseTimeoutAKeyerGoneIsKeyedByNobodyPresent)
{
    beside.reset();
    TServerBesideOptions o;
    o.listen = true;
    o.port = 0;
    o.pttRelease = TPttRelease::Timeout;
    beside = std::make_unique<TServerBeside>(*radio, window, o);
    QString text;
    QTextStream err(&text);
    ASSERT_TRUE(beside->Start(err));
    {
        auto cl = besideClient();
        ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("CIV Control - transmitting for 127.0.0.1:")));
    }
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control - transmitter may be keyed"; }));
    EXPECT_TRUE(sim->isTransmitting());
    ASSERT_EQ(besideClient()->ask("T 0", 1), QStringList{"RPRT 0"});
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIV Control"));
}

TEST_F(BesideTest, AReleaseByTheWindowEndsTheTitle)
{
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    // The window's Disconnect releases before it closes the port.
    auto disconnect = radio->Submit([](TQVCIVPort& p) {
        p.ReleaseTransmit();
        p.CloseComFile();
    });
    ASSERT_TRUE(waitUntil([&] { return disconnect.isFinished(); }));
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control"; }));
    EXPECT_FALSE(beside->Server().Commands().MayBeTransmitting());
    cl.reset();
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIV Control"));
}

TEST_F(BesideTest, ReleasedWhenTheWindowCloses)
{
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    // The program ends the server when the window's loop ends, before the radio closes.
    window.close();
    beside.reset();
    EXPECT_FALSE(sim->isTransmitting());
}

struct SignalCase {
    std::string name;
    int number;
};

class BesideSignalTest : public BesideTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(BesideSignalTest, AQuitSignalClosesTheWindowAndReleases)
{
    window.show();
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    ::raise(GetParam().number);
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    beside.reset();
    EXPECT_FALSE(sim->isTransmitting());
}

INSTANTIATE_TEST_SUITE_P(Signals, BesideSignalTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                           SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGUSR2", SIGUSR2},
                                           SignalCase{"SIGALRM", SIGALRM}),
                         RowName());

TEST(ServerArgumentsTest, ListenAndMaxTx)
{
    TServerBesideOptions o;
    QString error;
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "-style", "x"}, &o, &error));
    EXPECT_FALSE(o.listen);
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "--listen", "4600", "--max-tx=30"}, &o, &error));
    EXPECT_TRUE(o.listen);
    EXPECT_EQ(o.port, 4600);
    EXPECT_TRUE(o.host.isLoopback());
    EXPECT_EQ(o.maxTxSeconds, 30);
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--listen"}, &o, &error));
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--listen", "x:1"}, &o, &error));
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--max-tx", "-1"}, &o, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("max-tx")));
}

TEST(ServerArgumentsTest, MaxTxIsSecondsUpToADay)
{
    TServerBesideOptions o;
    EXPECT_EQ(o.maxTxSeconds, TRigServer::kDefaultMaxTxSeconds);
    QString error;
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "--max-tx", "0"}, &o, &error));
    EXPECT_EQ(o.maxTxSeconds, 0);
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "--max-tx=86400"}, &o, &error));
    EXPECT_EQ(o.maxTxSeconds, 86400);
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--max-tx", "ten"}, &o, &error));
    EXPECT_EQ(error, QStringLiteral("--max-tx: 'ten' is not a number of seconds (0 to 86400)"));
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--max-tx=86401"}, &o, &error));
    EXPECT_EQ(error, QStringLiteral("--max-tx: '86401' is not a number of seconds (0 to 86400)"));
}

TEST(ServerArgumentsTest, PttReleaseAndItsTimeLimit)
{
    TServerBesideOptions o;
    EXPECT_EQ(o.pttRelease, TPttRelease::Client);
    QString error;
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "--listen", "4600", "--ptt-release", "timeout"}, &o, &error));
    EXPECT_EQ(o.pttRelease, TPttRelease::Timeout);
    ASSERT_TRUE(ParseServerArguments({"civcontrol", "--ptt-release=client", "--max-tx", "0"}, &o, &error));
    EXPECT_EQ(o.pttRelease, TPttRelease::Client);
    TServerBesideOptions p;
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--ptt-release", "timeout", "--max-tx=0"}, &p, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("--ptt-release timeout needs a time limit"))) << error.toStdString();
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--ptt-release", "never"}, &p, &error));
    EXPECT_EQ(error, QStringLiteral("--ptt-release: 'never' is neither client nor timeout"));
    EXPECT_FALSE(ParseServerArguments({"civcontrol", "--ptt-release"}, &p, &error));
}

struct IdleCase {
    std::string name;
    QStringList arguments;
    int idleSeconds;  // -1: refused
};

class ServerIdleArgumentTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(ServerIdleArgumentTest, GivesThisIdleTimeOrARefusal)
{
    TServerBesideOptions o;
    QString error;
    const bool ok = ParseServerArguments(QStringList{"civcontrol"} + GetParam().arguments, &o, &error);
    if (GetParam().idleSeconds < 0) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.startsWith(QStringLiteral("--idle"))) << error.toStdString();
    } else {
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(o.idleSeconds, GetParam().idleSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ServerIdleArgumentTest,
    ::testing::Values(IdleCase{"default", {"--listen", "4600"}, 300}, IdleCase{"apart", {"--idle", "45"}, 45},
                      IdleCase{"joined", {"--idle=600"}, 600}, IdleCase{"zero_for_no_limit", {"--idle", "0"}, 0},
                      IdleCase{"a_day", {"--idle", "86400"}, 86400}, IdleCase{"over_a_day", {"--idle", "86401"}, -1},
                      IdleCase{"negative", {"--idle=-5"}, -1}, IdleCase{"not_a_number", {"--idle", "5m"}, -1},
                      IdleCase{"no_value", {"--idle"}, -1}),
    RowName());

TEST_F(BesideTest, AnIdleClientIsDisconnectedAfterTheIdleTimeGiven)
{
    beside.reset();
    TServerBesideOptions o;
    o.listen = true;
    o.port = 0;
    o.idleSeconds = 1;
    beside = std::make_unique<TServerBeside>(*radio, window, o);
    QString text;
    QTextStream err(&text);
    ASSERT_TRUE(beside->Start(err));
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    EXPECT_TRUE(cl->closedByServer(8000));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

}  // namespace
}  // namespace civtest

int main(int argc, char** argv)
{
    // No screen needed, also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
