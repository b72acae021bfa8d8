// SPDX-License-Identifier: GPL-3.0-or-later
// The radio listens between jobs: over a real serial line on a pseudo-terminal, what the
// transceiver sends unasked while no job runs reaches the remembered values at once, and
// the next job's purge finds nothing of it left. Only broadcasts of the transceiver count.
#include "radio/Radio.h"

#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "tests/radio/SeenValues.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <thread>

using civtest::PtyPeer;

namespace {
using civtest::PrintTo;

bool waitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Answers the mode read; anything else goes unanswered.
QByteArray answerModeRead(const QByteArray& frame)
{
    if (frame.endsWith(bytes("94E004FD")))
        return bytes("FEFEE094040301FD");
    return {};
}

class RadioListenTest : public testing::Test {
protected:
    void SetUp() override
    {
        peer = std::make_unique<PtyPeer>(answerModeRead);
        QString error;
        ASSERT_TRUE(peer->start(&error)) << error.toStdString();
        radio = std::make_unique<TRadio>(nullptr, TRadio::LineFactory{},
                                         std::make_shared<ListPortRegistry>(QStringList{peer->linkPath()}));
        auto opened = radio->Submit([path = peer->linkPath()](TQVCIVPort& p) {
            p.SetupDefaults(QStringLiteral("COM3;9600;8;0;0;0"));
            return p.OpenComFile(path) && p.SetupSerialPort();
        });
        opened.waitForFinished();
        ASSERT_TRUE(opened.result());
        ASSERT_TRUE(waitUntil([&] { return !radio->Busy(); }));
    }

    // The value v as remembered, once it is what is expected or the time is up.
    QString seenAs(TRadio::Value v, const QString& expected)
    {
        waitUntil([&] { return radio->Last(v).value == expected; });
        return radio->Last(v).value;
    }

    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<TRadio> radio;
};

struct Unasked {
    const char* name;
    QList<QByteArray> parts;  // sent one after another, a little apart
    TRadio::Value value;
    QString expected;
};

class RadioListenCaseTest : public RadioListenTest, public testing::WithParamInterface<Unasked> {};

TEST_P(RadioListenCaseTest, ABroadcastBetweenJobsIsRememberedWithNoJobAndToldOnce)
{
    const Unasked& c = GetParam();
    SeenValues seen(*radio);
    for (const QByteArray& part : c.parts) {
        peer->send(part);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(seenAs(c.value, c.expected), c.expected);
    EXPECT_FALSE(radio->Busy());
    EXPECT_TRUE(peer->frames().isEmpty()) << "nothing was sent to hear it";
    // Told once: wait for the telling, then a while longer for a second one.
    EXPECT_TRUE(waitUntil([&] { return seen.count(c.value, c.expected) > 0; }));
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(seen.count(c.value, c.expected), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Broadcasts, RadioListenCaseTest,
    testing::Values(Unasked{"frequency_to_1_Hz",
                            {bytes("FEFE009400"
                                   "2341071400"
                                   "FD")},
                            TRadio::Value::FrequencyHz,
                            QStringLiteral("14074123")},
                    Unasked{"frequency_text",
                            {bytes("FEFE009400"
                                   "2341071400"
                                   "FD")},
                            TRadio::Value::Frequency,
                            QStringLiteral("1407412")},
                    Unasked{"mode", {bytes("FEFE0094010302FD")}, TRadio::Value::Mode, QStringLiteral("0302")},
                    Unasked{"in_three_pieces",
                            {bytes("FEFE0094"), bytes("0000"), bytes("5007"), bytes("2100FD")},
                            TRadio::Value::FrequencyHz,
                            QStringLiteral("21075000")},
                    Unasked{"after_noise_and_a_long_preamble",
                            {bytes("1234FD"
                                   "FEFEFEFE009400"
                                   "0050071400"
                                   "FD")},
                            TRadio::Value::FrequencyHz,
                            QStringLiteral("14075000")},
                    Unasked{"after_a_broken_frame",
                            {bytes("FEFE009400"
                                   "5007"
                                   "FEFE009400"
                                   "0000071400FD")},
                            TRadio::Value::FrequencyHz,
                            QStringLiteral("14070000")}),
    RowName());

TEST_F(RadioListenTest, OnlyTheTransceiversBroadcastsCount)
{
    // Another device to everyone, a reply nobody asked for, a frame to the transceiver:
    // none is a value of the transceiver's. Then its own broadcast, to show it listened.
    peer->send(bytes("FEFE00880000000728"
                     "00FD") +
               bytes("FEFEE094030000071800FD") + bytes("FEFE94E0050000072400FD") + bytes("FEFE0094000050071400FD"));
    EXPECT_EQ(seenAs(TRadio::Value::FrequencyHz, QStringLiteral("14075000")), QStringLiteral("14075000"));
    EXPECT_EQ(radio->Last(TRadio::Value::Frequency).value, QStringLiteral("1407500"));
}

TEST_F(RadioListenTest, TheNextJobMeetsOnlyItsOwnReply)
{
    peer->send(bytes("FEFE0094000050071400FD"));
    ASSERT_EQ(seenAs(TRadio::Value::FrequencyHz, QStringLiteral("14075000")), QStringLiteral("14075000"));
    auto mode = radio->GetCurrentMode();
    mode.waitForFinished();
    EXPECT_EQ(mode.result(), QStringLiteral("0301"));
    ASSERT_EQ(peer->frames().size(), 1);
    EXPECT_TRUE(peer->frames().first().endsWith(bytes("94E004FD")));
}

TEST_F(RadioListenTest, ABroadcastJustAfterAReplyIsHeardToo)
{
    peer->setResponder([](const QByteArray& frame) {
        return answerModeRead(frame) + (frame.endsWith(bytes("94E004FD")) ? bytes("FEFE0094010201FD") : QByteArray());
    });
    auto mode = radio->GetCurrentMode();
    mode.waitForFinished();
    EXPECT_EQ(mode.result(), QStringLiteral("0301"));
    EXPECT_EQ(seenAs(TRadio::Value::Mode, QStringLiteral("0201")), QStringLiteral("0201"));
}

TEST_F(RadioListenTest, MoreThanTheInputBufferWhileAJobRunsIsAllReadWithNoJob)
{
    // While a job runs, the line takes in more than its input buffer holds (the thread
    // still turns, as when it is scheduled late): full, the line stops telling of arrivals
    // until it is read, so what is left after one bounded listen must still be read, and
    // what comes after it too.
    QByteArray flood;
    for (int i = 0; i < 200; ++i)
        flood += bytes("FEFE0094000050071400FD");
    auto held = radio->Submit([this, flood](TQVCIVPort&) {
        peer->send(flood);
        QDeadlineTimer turning(400);
        while (!turning.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return true;
    });
    held.waitForFinished();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer->send(bytes("FEFE0094002341071400FD"));
    EXPECT_EQ(seenAs(TRadio::Value::FrequencyHz, QStringLiteral("14074123")), QStringLiteral("14074123"));
    EXPECT_TRUE(peer->frames().isEmpty()) << "nothing was sent to hear it";
}

TEST_F(RadioListenTest, AHangUpWhileIdleIsToldWithNoJob)
{
    QSignalSpy hungUp(radio.get(), &TRadio::HungUp);
    peer->hangUp();
    EXPECT_TRUE(waitUntil([&] { return hungUp.size() == 1; }));
    EXPECT_FALSE(radio->PortOpen());
}

}  // namespace
