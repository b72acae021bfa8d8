// SPDX-License-Identifier: GPL-3.0-or-later
// The server beside the window: its options, the title while a client transmits, and
// the release when the window closes or the program gets a quit signal.
#include "app/ServerBeside.h"
#include "app/WindowArguments.h"
#include "tests/server/ServeOptionsCases.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPrinters.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

namespace civtest {
namespace {
using civtest::PrintTo;

// Fixture that builds a second server, the one beside the window, on top of the ServerTest radio
// and simulator, and gathers what that server prints into text.
class BesideTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server.reset();  // the window's own server is made below
        // Every title the tests expect is built from this base: it stands alone while nobody
        // transmits and gets a suffix while someone does.
        window.setWindowTitle(QStringLiteral("CIV Control"));
        TServeOptions o;
        o.listen = true;
        // Port 0 lets the system pick a free port, so each test reads the real one back through
        // beside->Server().Port().
        o.port = 0;
        beside = std::make_unique<TServerBeside>(*radio, window, o, QStringLiteral("civcontrol"), err);
        ASSERT_TRUE(beside->Start());
        // Only the prefix is checked because the port number after it changes from run to run.
        EXPECT_TRUE(text.startsWith(QStringLiteral("listening on 127.0.0.1:"))) << text.toStdString();
    }
    void TearDown() override
    {
        // The window's server is destroyed before the base fixture tears down, the same order the
        // program uses when it ends the server before the radio closes.
        beside.reset();
        ServerTest::TearDown();
    }
    // Each call opens a new connection, so a test can stand for several clients in turn.
    std::unique_ptr<Client> besideClient() { return std::make_unique<Client>(beside->Server().Port()); }

    // What the server says, as on standard error.
    QString text;
    // Declared after text because members are built in declaration order, so text exists when the
    // stream binds to it.
    QTextStream err{&text};
    // Declared before beside, so beside, which holds the window, is destroyed first.
    QWidget window;
    std::unique_ptr<TServerBeside> beside;
};

TEST_F(BesideTest, TheTitleShowsWhoTransmits)
{
    auto cl = besideClient();
    // Keying through the beside server is what puts the client's address into the window title.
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
    // With the port gone the server cannot send a release, so after the client leaves the title
    // falls back to the warning that the transmitter may be keyed.
    closePort();  // the port hung up under the keyed transmitter
    cl.reset();
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control - transmitter may be keyed"; }));
    EXPECT_TRUE(sim->isTransmitting());
    // Emptied so that entry 0 of the log below is the first frame sent after the port reopens.
    sim->clearLog();
    const QString path = sim->portPath();
    // The port is reopened on the radio's side through Submit, as a new connection would do it.
    // The release still owed is expected to be the first frame once setup succeeds.
    auto opened = radio->Submit([path](TQVCIVPort& p) {
        p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
        return p.OpenComFile(path) && p.SetupSerialPort();
    });
    ASSERT_TRUE(waitUntil([&] { return opened.isFinished(); }));
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    EXPECT_EQ(sim->frameLog().value(0), QStringLiteral("FEFE94E01C0000FD"));
    // The title is only cleared once the owed release has gone out.
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control"; }));
}

// --ptt-release timeout reaches the window's server: a keyer gone leaves the transmitter
// keyed by nobody present, and T 0 from the next connection releases it.
TEST_F(BesideTest, WithPttReleaseTimeoutAKeyerGoneIsKeyedByNobodyPresent)
{
    // The fixture's server is ended first, so only the new one, with the timeout policy, is tied
    // to the window.
    beside.reset();
    TServeOptions o;
    o.listen = true;
    o.port = 0;
    o.pttRelease = TPttRelease::Timeout;
    beside = std::make_unique<TServerBeside>(*radio, window, o, QStringLiteral("civcontrol"), err);
    ASSERT_TRUE(beside->Start());
    {
        auto cl = besideClient();
        ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
        // The client is destroyed at the closing brace, which drops its connection while the
        // transmitter is still keyed.
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("CIV Control - transmitting for 127.0.0.1:")));
    }
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control - transmitter may be keyed"; }));
    // Under the timeout policy a leaving keyer is not released at once, so the simulator still
    // transmits.
    EXPECT_TRUE(sim->isTransmitting());
    // A fresh connection that did not key is still allowed to release with T 0.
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
        // Release comes before the close, so the frame can still reach the transceiver.
        p.ReleaseTransmit();
        p.CloseComFile();
    });
    ASSERT_TRUE(waitUntil([&] { return disconnect.isFinished(); }));
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_TRUE(waitUntil([&] { return window.windowTitle() == u"CIV Control"; }));
    // The server's own record is cleared too, so the later disconnect of the keyer has nothing
    // left to release or report.
    EXPECT_FALSE(beside->Server().Commands().MayBeTransmitting());
    cl.reset();
    // The predicate never holds, so this simply waits 200 ms for the disconnect to be handled. The
    // title must still be unchanged afterwards.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CIV Control"));
}

TEST_F(BesideTest, ReleasedWhenTheWindowCloses)
{
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    // The program ends the server when the window's loop ends, before the radio closes.
    window.close();
    // Destroying the server is what releases the transmitter here.
    beside.reset();
    EXPECT_FALSE(sim->isTransmitting());
}

// The name labels the test row through RowName, and the number is the signal raised.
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

// Seven signals, each run as its own test with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Signals, BesideSignalTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}, SignalCase{"SIGQUIT", SIGQUIT},
                                           SignalCase{"SIGUSR1", SIGUSR1}, SignalCase{"SIGUSR2", SIGUSR2},
                                           SignalCase{"SIGALRM", SIGALRM}),
                         RowName());

// The server's options on the window's command line: the table civctl serve is run
// through too, with the same values and messages.
class WindowServeOptionsTest : public ::testing::TestWithParam<ServeOptionsCase> {};

TEST_P(WindowServeOptionsTest, GivesTheseValuesOrThisRefusal)
{
    const ServeOptionsCase& c = GetParam();
    TWindowArguments a;
    QString error;
    // The program name goes first, standing in the argv[0] position.
    const TWindowArgumentsCheck check = ParseWindowArguments(QStringList{"civcontrol"} + c.arguments, &a, &error);
    // Maps the kind of each shared case onto the check the window's parser is expected to return.
    const TWindowArgumentsCheck expected = c.kind == ServeOptionsCase::Taken      ? TWindowArgumentsCheck::Ok
                                           : c.kind == ServeOptionsCase::BadValue ? TWindowArgumentsCheck::BadValue
                                                                                  : TWindowArgumentsCheck::BadUsage;
    ASSERT_EQ(check, expected) << error.toStdString();
    // A taken line is judged by the options it produced, and a refused line by its exact message.
    if (c.kind == ServeOptionsCase::Taken)
        EXPECT_TRUE(SameServeOptions(a.server, c.options)) << ServeOptionsText(a.server);
    else
        EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowServeOptionsTest, ::testing::ValuesIn(ServeOptionsCases()), RowName());

TEST_F(BesideTest, AnIdleClientIsDisconnectedAfterTheIdleTimeGiven)
{
    beside.reset();
    TServeOptions o;
    o.listen = true;
    o.port = 0;
    // One idle second keeps the test short, and the wait below allows 8000 ms for the server to
    // act.
    o.idleSeconds = 1;
    beside = std::make_unique<TServerBeside>(*radio, window, o, QStringLiteral("civcontrol"), err);
    ASSERT_TRUE(beside->Start());
    auto cl = besideClient();
    ASSERT_EQ(cl->ask("T 1", 1), QStringList{"RPRT 0"});
    EXPECT_TRUE(cl->closedByServer(8000));
    // Dropping an idle keyer also releases the transmitter.
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
}

}  // namespace
}  // namespace civtest

int main(int argc, char** argv)
{
    // No screen needed, also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any test builds a QWidget.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
