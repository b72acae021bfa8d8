// SPDX-License-Identifier: GPL-3.0-or-later
// The server alone keeps its port: after a hang-up it opens the port again once the
// device is back, and the clients are served again. Meanwhile clients hear "not
// connected", also for the exchange that met the hang-up.
#include "server/PortKeeper.h"
#include "tests/server/ServerFixture.h"

#include <thread>

namespace civtest {
namespace {

TEST_F(ServerTest, ThePortIsOpenedAgainWhenTheDeviceIsBack)
{
    const QString path = sim->portPath();
    TPortKeeper keeper(*radio, path, QStringLiteral("COM3;9600;8;0;0;25"));
    int lost = 0, reopened = 0;
    QObject::connect(&keeper, &TPortKeeper::Lost, [&](const QString&) { ++lost; });
    QObject::connect(&keeper, &TPortKeeper::Reopened, [&] { ++reopened; });
    auto cl = client();
    ASSERT_EQ(cl->ask("f", 1), QStringList{"14074000"});

    std::thread down([&] { sim->hangUp(1500); });
    // The radio hears of the hang-up on its next read.
    EXPECT_TRUE(waitUntil([&] {
        if (lost == 0 && !radio->Busy())
            radio->GetFrequency();
        return lost == 1;
    }));
    EXPECT_TRUE(waitUntil([&] { return reopened == 1; }, 10000));
    down.join();
    EXPECT_EQ(lost, 1);
    waitUntil([] { return false; }, 300);  // the last reading grows old
    EXPECT_EQ(cl->ask("f", 1), QStringList{"14074000"});
}

TEST_F(ServerTest, ThePortGoneIsNotConnected)
{
    auto cl = client();
    ASSERT_EQ(cl->ask("f", 1), QStringList{"14074000"});
    std::thread down([&] { sim->hangUp(1500); });
    waitUntil([] { return false; }, 200);
    // The exchange that meets the hang-up, and those after it while no port is open.
    EXPECT_EQ(cl->ask("F 7074000", 1), QStringList{"RPRT -6"});
    EXPECT_EQ(cl->ask("F 7074000 T 1", 2), (QStringList{"RPRT -6", "RPRT -6"}));
    down.join();
    EXPECT_EQ(cl->leftOver(), QByteArray());
}

TEST_F(ServerTest, ThePortGoneDuringAnExchangeIsNotConnected)
{
    // The set waits for a reply that does not come when the device goes away.
    sim->setFault(civsim::Fault::Silence, true);
    auto cl = client();
    cl->send("F 7074000\n");
    waitUntil([] { return false; }, 50);
    std::thread down([&] { sim->hangUp(1500); });
    EXPECT_EQ(cl->lines(1), QStringList{"RPRT -6"});
    down.join();
}

// What OpenNow says, as civctl serve prints it.
struct OpenCase {
    const char* name;
    const char* path;  // "SIM": the simulator's port
    const char* settings;
    const char* message;  // "SIM" stands for the simulator's port; "" when it opened
    bool startsWith;
};

class OpenNowTest : public ServerTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenNowTest, SaysWhyNot)
{
    const OpenCase& c = GetParam();
    const QString simPath = sim->portPath();
    const QString path = QString::fromLatin1(c.path).replace(QStringLiteral("SIM"), simPath);
    const QString message = QString::fromLatin1(c.message).replace(QStringLiteral("SIM"), simPath);
    closePort();
    TPortKeeper keeper(*radio, path, QString::fromLatin1(c.settings).replace(QStringLiteral("SIM"), simPath));
    const QString got = keeper.OpenNow();
    if (c.startsWith)
        EXPECT_TRUE(got.startsWith(message)) << got.toStdString();
    else
        EXPECT_EQ(got, message);
    EXPECT_EQ(radio->PortOpen(), message.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Open, OpenNowTest,
                         ::testing::Values(OpenCase{"opened", "SIM", "COM3;9600;8;0;0;25", "", false},
                                           OpenCase{"the_settings_port", "", "SIM;9600;8;0;0;25", "", false},
                                           OpenCase{"no_such_device", "/dev/civ-no-such-port", "COM3;9600;8;0;0;25",
                                                    "Com File Open Error: /dev/civ-no-such-port: no such device",
                                                    false},
                                           OpenCase{"not_a_serial_device", "/dev/null", "COM3;9600;8;0;0;25",
                                                    "Com File Open Error: /dev/null: ", true},
                                           OpenCase{"bad_settings", "SIM", "not;a;settings;text",
                                                    "'a' is not a valid integer value", false}),
                         [](const ::testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace civtest
