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
    TPortKeeper keeper(*radio, [path](TQVCIVPort& p) {
        p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;25"));
        if (!p.OpenComFile(path) || !p.SetupSerialPort())
            return QStringLiteral("not yet");
        return QString();
    });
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

TEST_F(ServerTest, OpenNowSaysWhyNot)
{
    TPortKeeper keeper(*radio, [](TQVCIVPort& p) {
        p.SetupDefaults(QStringLiteral("not;a;settings;text"));
        return QString();
    });
    EXPECT_FALSE(keeper.OpenNow().isEmpty());
}

}  // namespace
}  // namespace civtest
