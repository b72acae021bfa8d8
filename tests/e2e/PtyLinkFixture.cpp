// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/ProcessFigures.h"

#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

void PtyLinkTest::SetUp()
{
    // The simulator starts first, because the port opens the pseudo-terminal path the simulator
    // provides.
    sim = std::make_unique<civsim::SimulatedTransceiver>();
    ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
    port = std::make_unique<TQVCIVPort>(nullptr);
    ASSERT_TRUE(connect());
}

void PtyLinkTest::TearDown()
{
    // The port is released before the simulator, so the link closes its side while the line still
    // exists.
    port.reset();
    sim.reset();
}

::testing::AssertionResult PtyLinkTest::connect()
{
    // Each failure carries the link's last error text into the test output.
    if (!port->OpenComFile(sim->portPath()))
        return ::testing::AssertionFailure() << "OpenComFile: " << port->Line().lastErrorText().toStdString();
    if (!port->SetupSerialPort())
        return ::testing::AssertionFailure() << "SetupSerialPort: " << port->Line().lastErrorText().toStdString();
    return ::testing::AssertionSuccess();
}

void PtyLinkTest::runEventLoop(int ms)
{
    civtest::runEventLoop(ms);
}

double PtyLinkTest::threadCpuMs()
{
    // RUSAGE_THREAD counts only the calling thread, not the whole process.
    return CpuMilliseconds(RUSAGE_THREAD);
}
