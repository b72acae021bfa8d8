// SPDX-License-Identifier: GPL-3.0-or-later
// Raw frames and the transmitter's guard: which raw frames key (PTT, CW text, a tuning)
// and which do not, and, against the simulator, that one that keys ends with the release
// on the line on every way out (the time limit, the client gone, the end a quit signal
// takes, Disconnect, the program's end), CW text stopped before it; one that does not key
// is followed by nothing.
#include "radio/Radio.h"
#include "radio/RawKeying.h"
#include "radio/TransmitGuard.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/radio/KeyingSimFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <string>

namespace {
using civtest::PrintTo;

const QString kRelease = QStringLiteral("FEFE94E01C0000FD");
const QString kStopCW = QStringLiteral("FEFE94E017FFFD");
const QString kKeyDown = QStringLiteral("FEFE94E01C0001FD");
const QString kTune = QStringLiteral("FEFE94E01C0102FD");
// Longer on the air at the keyer's 20 words a minute than any way out takes to come.
const QString kLongTextFrame = QStringLiteral("FEFE94E017") +
                               QString::fromLatin1(QByteArray("CQ CQ CQ DE TEST TEST TEST K").toHex().toUpper()) + "FD";

struct KeyingCase {
    const char* name;
    const char* hex;
    TRawKeying keying;
};

class RawKeyingOfTest : public ::testing::TestWithParam<KeyingCase> {};

TEST_P(RawKeyingOfTest, KeysAsTheTransceiverWouldTakeIt)
{
    const KeyingCase& c = GetParam();
    const TRawKeying k = RawKeyingOf(QString::fromLatin1(c.hex));
    EXPECT_EQ(k.ptt, c.keying.ptt);
    EXPECT_EQ(k.cw, c.keying.cw);
    EXPECT_EQ(k.tuning, c.keying.tuning);
    EXPECT_EQ(k.keys(), c.keying.ptt || c.keying.cw || c.keying.tuning);
}

constexpr TRawKeying kNothing{};
constexpr TRawKeying kPtt{true, false, false};
constexpr TRawKeying kCW{false, true, false};
constexpr TRawKeying kTuning{false, false, true};

INSTANTIATE_TEST_SUITE_P(
    Frames, RawKeyingOfTest,
    ::testing::Values(
        KeyingCase{"key_down", "FEFE94E01C0001FD", kPtt}, KeyingCase{"key_down_lower_case", "fefe94e01c0001fd", kPtt},
        KeyingCase{"key_down_after_a_lead_in", "FEFEFEFEFE94E01C0001FD", kPtt},
        // Another address on the bus may hear it all the same.
        KeyingCase{"key_down_to_everyone", "FEFE00E01C0001FD", kPtt},
        KeyingCase{"key_down_in_the_second_frame", "FEFE94E003FDFEFE94E01C0001FD", kPtt},
        KeyingCase{"key_down_with_more_data", "FEFE94E01C000100FD", kPtt},
        KeyingCase{"cw_text", "FEFE94E0174351FD", kCW}, KeyingCase{"cw_one_sign", "FEFE94E01745FD", kCW},
        KeyingCase{"tuning", "FEFE94E01C0102FD", kTuning},
        KeyingCase{"all_three", "FEFE94E01C0001FDFEFE94E01745FDFEFE94E01C0102FD", TRawKeying{true, true, true}},
        KeyingCase{"release", "FEFE94E01C0000FD", kNothing}, KeyingCase{"transmit_read", "FEFE94E01C00FD", kNothing},
        KeyingCase{"keyer_stop", "FEFE94E017FFFD", kNothing}, KeyingCase{"cw_nothing", "FEFE94E017FD", kNothing},
        KeyingCase{"tuner_on", "FEFE94E01C0101FD", kNothing}, KeyingCase{"tuner_off", "FEFE94E01C0100FD", kNothing},
        KeyingCase{"frequency_read", "FEFE94E003FD", kNothing},
        // 1C 00 01 as data of another command.
        KeyingCase{"data_that_looks_so", "FEFE94E0051C0001FD", kNothing},
        // Broken off by the next frame's FE, or never ended: no transceiver acts on it.
        KeyingCase{"broken_off", "FEFE94E01C00FEFE94E003FD", kNothing},
        KeyingCase{"no_end", "FEFE94E01C0001", kNothing},
        // The link sends none of these.
        KeyingCase{"not_hex", "FEFE94E01C0G01FD", kNothing}, KeyingCase{"odd_digits", "FEFE94E01C0001FDF", kNothing},
        KeyingCase{"empty", "", kNothing}),
    RowName{});

bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

enum class WayOut { TimeLimit, ClientGone, QuitSignal, Disconnect, ProgramEnd };

struct WayOutCase {
    const char* name;
    const QString& frame;
    WayOut way;
};

class RawKeyingFixture : public civtest::KeyingSimTest<> {
protected:
    // Sends the frame raw for `client`; its outcome once answered.
    TRadioResult<QString> sendRaw(QObject* client, const QString& frame)
    {
        TRadioResult<QString> reply{{TRadioFailure::NotConnected}, {}};
        bool answered = false;
        guard().SendRaw(client, frame, 6, [&](TRadioResult<QString> r) {
            reply = std::move(r);
            answered = true;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return reply;
    }
};

class RawKeyingGuardTest : public RawKeyingFixture, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(RawKeyingGuardTest, EndsWithTheReleaseOnTheLine)
{
    const WayOutCase& c = GetParam();
    const bool cw = c.frame == kLongTextFrame;
    guard().SetMaxTxSeconds(c.way == WayOut::TimeLimit ? 2 : 180);
    auto client = std::make_unique<QObject>();
    const TRadioResult<QString> reply = sendRaw(client.get(), c.frame);
    // A tuning answers only when it is over, long after the exchange gave up on it.
    if (c.frame != kTune) {
        ASSERT_TRUE(reply.ok()) << RadioFailureText(reply.failure).toStdString();
        EXPECT_EQ(reply.value, QStringLiteral("FEFEE094FBFD"));
    }
    EXPECT_TRUE(sim->isTransmitting());
    EXPECT_TRUE(guard().MayBeTransmitting());
    EXPECT_EQ(guard().Keyers(), QList<QObject*>{client.get()});
    EXPECT_EQ(indexOf(kRelease), -1);

    switch (c.way) {
    case WayOut::TimeLimit: break;
    case WayOut::ClientGone:
        guard().ClientGone(client.get());
        client.reset();
        break;
    case WayOut::QuitSignal: EXPECT_TRUE(guard().ReleaseAndWait()); break;
    case WayOut::Disconnect: {
        auto closed = radio->Disconnect();
        ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
        EXPECT_TRUE(closed.result().ok());
        break;
    }
    case WayOut::ProgramEnd:
        // As civctl ends: the keyer is left its own text, and the radio closes.
        guard().LeaveToKeyerAndWait();
        radio.reset();
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return indexOf(kRelease) >= 0; }, 8000)) << sim->frameLog().join(' ').toStdString();
    EXPECT_TRUE(waitUntil([&] { return !sim->isTransmitting(); }));
    if (radio) {
        EXPECT_TRUE(waitUntil([&] { return !guard().MayBeTransmitting(); }));
        EXPECT_TRUE(guard().Keyers().isEmpty());
    }
    if (cw) {
        const qsizetype stop = indexOf(kStopCW);
        EXPECT_GE(stop, 0);
        EXPECT_LT(stop, indexOf(kRelease));
        EXPECT_FALSE(sim->sendingCW());
    } else {
        EXPECT_EQ(indexOf(kStopCW), -1);
    }
    // The raw frame went once, and the release once.
    EXPECT_EQ(sim->frameLog().count(c.frame), 1);
    EXPECT_EQ(sim->frameLog().count(kRelease), 1);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, RawKeyingGuardTest,
                         ::testing::Values(WayOutCase{"key_down_time_limit", kKeyDown, WayOut::TimeLimit},
                                           WayOutCase{"key_down_client_gone", kKeyDown, WayOut::ClientGone},
                                           WayOutCase{"key_down_quit_signal", kKeyDown, WayOut::QuitSignal},
                                           WayOutCase{"key_down_disconnect", kKeyDown, WayOut::Disconnect},
                                           WayOutCase{"key_down_program_end", kKeyDown, WayOut::ProgramEnd},
                                           WayOutCase{"cw_time_limit", kLongTextFrame, WayOut::TimeLimit},
                                           WayOutCase{"cw_client_gone", kLongTextFrame, WayOut::ClientGone},
                                           WayOutCase{"cw_quit_signal", kLongTextFrame, WayOut::QuitSignal},
                                           WayOutCase{"cw_disconnect", kLongTextFrame, WayOut::Disconnect},
                                           WayOutCase{"cw_program_end", kLongTextFrame, WayOut::ProgramEnd},
                                           WayOutCase{"tuning_client_gone", kTune, WayOut::ClientGone},
                                           WayOutCase{"tuning_quit_signal", kTune, WayOut::QuitSignal},
                                           WayOutCase{"tuning_disconnect", kTune, WayOut::Disconnect},
                                           WayOutCase{"tuning_program_end", kTune, WayOut::ProgramEnd}),
                         RowName{});

struct QuietCase {
    const char* name;
    QString frame;
    int replyBytes;
};

class RawQuietTest : public RawKeyingFixture, public ::testing::WithParamInterface<QuietCase> {};

// A raw frame that keys nothing leaves nothing to release: no way out sends a frame for it.
TEST_P(RawQuietTest, NothingFollowsAtTheEnd)
{
    const QuietCase& c = GetParam();
    QObject client;
    TRadioResult<QString> reply{{TRadioFailure::NotConnected}, {}};
    bool answered = false;
    guard().SendRaw(&client, c.frame, c.replyBytes, [&](TRadioResult<QString> r) {
        reply = std::move(r);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(reply.ok()) << RadioFailureText(reply.failure).toStdString();
    EXPECT_FALSE(guard().MayBeTransmitting());
    EXPECT_TRUE(guard().Keyers().isEmpty());
    EXPECT_TRUE(guard().ReleaseAndWait());
    guard().LeaveToKeyerAndWait();
    radio.reset();
    EXPECT_EQ(sim->frameLog(), QStringList{c.frame});
}

INSTANTIATE_TEST_SUITE_P(Frames, RawQuietTest,
                         ::testing::Values(QuietCase{"frequency_read", QStringLiteral("FEFE94E003FD"), 11},
                                           QuietCase{"transmit_read", QStringLiteral("FEFE94E01C00FD"), 8},
                                           QuietCase{"tuner_on", QStringLiteral("FEFE94E01C0101FD"), 6},
                                           QuietCase{"keyer_stop", QStringLiteral("FEFE94E017FFFD"), 6}),
                         RowName{});

// A raw frame that keys, with no port to send it on, keys nothing and leaves nothing owed.
TEST(RawKeyingWithoutAPortTest, NotSentKeysNothing)
{
    TRadio radio;
    QObject client;
    TRadioResult<QString> reply;
    bool answered = false;
    radio.Transmitter().SendRaw(&client, kKeyDown, 6, [&](TRadioResult<QString> r) {
        reply = std::move(r);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(reply.failure, TRadioFailure::NotConnected);
    EXPECT_FALSE(radio.Transmitter().MayBeTransmitting());
    EXPECT_FALSE(radio.Transmitter().ReleaseOwed());
    EXPECT_TRUE(radio.Transmitter().Keyers().isEmpty());
}

}  // namespace
