// SPDX-License-Identifier: GPL-3.0-or-later
// civctl send through the transmitter's guard, against the simulated transceiver: a raw
// frame that keys is released when civctl ends (CW text stopped first); one that does
// not key is all that reaches the transceiver.
#include "cli/CivCtl.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

namespace {
using civtest::PrintTo;

struct SendCase {
    const char* name;
    QString frame;
    const char* replyBytes;
    int status;
    QStringList after;  // the frames that follow it to the transceiver, in order
};

const QString kRelease = QStringLiteral("FEFE94E01C0000FD");
const QString kStopCW = QStringLiteral("FEFE94E017FFFD");

class CivCtlRawKeying : public ::testing::TestWithParam<SendCase> {};

TEST_P(CivCtlRawKeying, WhatKeysIsReleasedAtTheEnd)
{
    const SendCase& c = GetParam();
    civsim::SimulatedTransceiver sim;
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    sim.setMode(0x03, 0x01);  // CW, where the keyer takes text
    QString out, err;
    QTextStream o(&out), e(&err);
    civctl::Environment env;
    env.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    const int status = civctl::Run(
        {QStringLiteral("--port"), sim.portPath(), QStringLiteral("send"), c.frame, QString::fromLatin1(c.replyBytes)},
        o, e, env);
    e.flush();
    EXPECT_EQ(status, c.status) << err.toStdString();
    EXPECT_EQ(sim.frameLog(), QStringList{c.frame} + c.after);
    EXPECT_FALSE(sim.isTransmitting());
    EXPECT_FALSE(sim.sendingCW());
}

INSTANTIATE_TEST_SUITE_P(Frames, CivCtlRawKeying,
                         ::testing::Values(SendCase{"key_down", QStringLiteral("FEFE94E01C0001FD"), "6", 0, {kRelease}},
                                           SendCase{
                                               "cw_text",
                                               QStringLiteral("FEFE94E017435120435120444520544553542054455354204BFD"),
                                               "6",
                                               0,
                                               {kStopCW, kRelease}},
                                           // Answered only when it is over: not confirmed in time, and its carrier
                                           // may be up still.
                                           SendCase{"tuning", QStringLiteral("FEFE94E01C0102FD"), "6", 1, {kRelease}},
                                           SendCase{"release", QStringLiteral("FEFE94E01C0000FD"), "6", 0, {}},
                                           SendCase{"keyer_stop", QStringLiteral("FEFE94E017FFFD"), "6", 0, {}},
                                           SendCase{"frequency_read", QStringLiteral("FEFE94E003FD"), "11", 0, {}}),
                         RowName{});

}  // namespace
