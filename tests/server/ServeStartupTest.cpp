// SPDX-License-Identifier: GPL-3.0-or-later
// The server's start-up, as civctl serve and the window's --listen both run it: where it
// says it listens (warning first beyond loopback), an address it cannot have, the
// options on the transmitter guard, a transmitter found keyed at the start, the quit
// signals, and the end that releases. The idle time is seen by the window's tests.
#include "radio/TransmitGuard.h"
#include "server/ServeStartup.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/TestPrinters.h"

#include <QTcpServer>

#include <csignal>

namespace civtest {
namespace {

class StartupTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server.reset();  // the start-up makes its own
    }
    void TearDown() override
    {
        startup.reset();
        ServerTest::TearDown();
    }
    TServeStartup& make(const TServeOptions& options, const QString& program = QStringLiteral("civctl"))
    {
        startup = std::make_unique<TServeStartup>(*radio, options, program, err);
        return *startup;
    }
    QStringList said()
    {
        err.flush();
        return text.split(u'\n', Qt::SkipEmptyParts);
    }

    QString text;
    QTextStream err{&text};
    std::unique_ptr<TServeStartup> startup;
};

struct WhereCase {
    std::string name;
    QHostAddress host;
    bool warned;  // before the listening line
};
using civtest::PrintTo;

class StartupWhereTest : public StartupTest, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(StartupWhereTest, SaysWhereItListensWarningFirstBeyondLoopback)
{
    TServeOptions o;
    o.listen = true;
    o.host = GetParam().host;
    o.port = 0;
    ASSERT_TRUE(make(o).Start()) << text.toStdString();
    const QStringList lines = said();
    ASSERT_EQ(lines.size(), GetParam().warned ? 2 : 1) << text.toStdString();
    if (GetParam().warned) {
        EXPECT_TRUE(lines.first().contains(QStringLiteral("no authentication"))) << text.toStdString();
    }
    EXPECT_EQ(lines.last(), QStringLiteral("listening on %1:%2").arg(o.host.toString()).arg(startup->Server().Port()));
    EXPECT_NE(startup->Server().Port(), 0);
    Client cl(startup->Server().Port());
    EXPECT_EQ(cl.ask("t", 1), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Addresses, StartupWhereTest,
                         ::testing::Values(WhereCase{"loopback", QHostAddress(QHostAddress::LocalHost), false},
                                           WhereCase{"every_address", QHostAddress(QHostAddress::AnyIPv4), true}),
                         RowName());

TEST_F(StartupTest, AnAddressTakenIsSaidWithTheProgramsName)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    TServeOptions o;
    o.listen = true;
    o.port = taken.serverPort();
    EXPECT_FALSE(make(o, QStringLiteral("civcontrol")).Start());
    const QStringList lines = said();
    ASSERT_EQ(lines.size(), 1) << text.toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("civcontrol: cannot listen on 127.0.0.1:%1: ").arg(o.port)))
        << text.toStdString();
}

TEST_F(StartupTest, TheOptionsReachTheTransmitterGuard)
{
    TServeOptions o;
    o.port = 0;
    o.maxTxSeconds = 30;
    o.pttRelease = TPttRelease::Timeout;
    ASSERT_TRUE(make(o).Start());
    EXPECT_EQ(radio->Transmitter().MaxTxSeconds(), 30);
    EXPECT_EQ(radio->Transmitter().PttRelease(), TPttRelease::Timeout);
}

TEST_F(StartupTest, ATransmitterKeyedAtTheStartIsSaidWithItsTimeLimit)
{
    sim->setTransmitting(true);  // left so by a server that crashed
    TServeOptions o;
    o.port = 0;
    o.maxTxSeconds = 30;
    ASSERT_TRUE(make(o, QStringLiteral("civcontrol")).Start());
    EXPECT_TRUE(waitUntil([&] { return said().size() == 2; })) << text.toStdString();
    EXPECT_EQ(said().value(1), QStringLiteral("civcontrol: ") + FoundKeyedMessage(30));
    EXPECT_TRUE(sim->isTransmitting());
    // The end releases what it found keyed.
    startup->Stop();
    EXPECT_FALSE(sim->isTransmitting());
    EXPECT_EQ(said().size(), 2) << text.toStdString();
}

TEST_F(StartupTest, AQuitSignalIsPassedOnAndTheEndReleases)
{
    TServeOptions o;
    o.port = 0;
    ASSERT_TRUE(make(o).Start());
    int heard = 0;
    QObject::connect(startup.get(), &TServeStartup::QuitAsked, [&heard](int signal) { heard = signal; });
    Client cl(startup->Server().Port());
    ASSERT_EQ(cl.ask("T 1", 1), QStringList{"RPRT 0"});
    ::raise(SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return heard == SIGTERM; }));
    EXPECT_TRUE(sim->isTransmitting());
    startup.reset();
    EXPECT_FALSE(sim->isTransmitting());
}

}  // namespace
}  // namespace civtest
