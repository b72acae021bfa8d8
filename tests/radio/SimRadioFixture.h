// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A radio connected to the simulated transceiver on a pseudo-terminal, as the tests of the
// radio's operations start from: its futures awaited with the event loop running, and the
// frames the simulator received.
#include "radio/Radio.h"

#include "platform/serial/PortRegistry.h"
#include "sim/SimulatedTransceiver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace civtest {

// Runs the event loop until `done` holds or the time is up; whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A future's result once it finished, what it queued for this thread delivered.
template <class T>
T settled(TRadioFuture<T> future)
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
    QCoreApplication::processEvents();
    return future.result();
}

class SimRadioTest : public testing::Test {
protected:
    explicit SimRadioTest(QString lineSettings = QStringLiteral("COM3;9600;8;0;0;0"))
        : fSettings(std::move(lineSettings))
    {
    }

    void SetUp() override
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        beforeConnect();
        radio = std::make_unique<TRadio>(nullptr, TRadio::LineFactory{},
                                         std::make_shared<ListPortRegistry>(QStringList{sim->portPath()}));
        const TRadioResult<TConnectResult> c = settled(radio->Connect(sim->portPath(), fSettings));
        ASSERT_TRUE(c.ok());
        ASSERT_EQ(c.value.stage, TConnectResult::Stage::Open) << c.value.cause.toStdString();
        sim->clearLog();
    }

    // The radio goes before the simulator, and both before anything a test adds.
    void TearDown() override
    {
        radio.reset();
        sim.reset();
    }

    // The simulator's state before the radio connects.
    virtual void beforeConnect() {}

    // Frames received since the log was cleared, without the preamble and address.
    QStringList commands() const
    {
        QStringList out;
        for (const QString& f : sim->frameLog())
            out << f.mid(8, f.size() - 10);
        return out;
    }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::unique_ptr<TRadio> radio;

private:
    const QString fSettings;
};

}  // namespace civtest
