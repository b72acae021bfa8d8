#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/ProcessFigures.h"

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
    civtest::runEventLoop(ms);
}

double LinkTest::threadCpuMs()
{
    return CpuMilliseconds(RUSAGE_THREAD);
}
