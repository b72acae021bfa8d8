#include "tests/e2e/PtyLinkFixture.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

void LinkTest::SetUp()
{
    sim = std::make_unique<civsim::SimulatedTransceiver>();
    ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
    port = std::make_unique<TQVCIVPort>(nullptr);
    ASSERT_TRUE(connect());
}

void LinkTest::TearDown()
{
    port.reset();
    sim.reset();
}

::testing::AssertionResult LinkTest::connect()
{
    if (!port->OpenComFile(sim->portPath()))
        return ::testing::AssertionFailure() << "OpenComFile: " << port->Line().lastErrorText().toStdString();
    if (!port->SetupSerialPort())
        return ::testing::AssertionFailure() << "SetupSerialPort: " << port->Line().lastErrorText().toStdString();
    return ::testing::AssertionSuccess();
}

void LinkTest::runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double LinkTest::threadCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}
