// SPDX-License-Identifier: GPL-3.0-or-later
// Each fault of the simulated transceiver, and what the link makes of it.
// A failed exchange really costs three read time-outs; the cases are chosen to need few.
#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace {
using civtest::PrintTo;

using civsim::Fault;

// The five-byte field as hex, least significant pair first, as the radio expects it.
QString field(qint64 hz)
{
    QString out;
    for (int i = 0; i < 5; ++i, hz /= 100)
        out += QString::number(hz % 100).rightJustified(2, u'0');
    return out;
}

QString text(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

struct FaultCase {
    const char* name;
    Fault fault;
    std::function<QString(TQVCIVPort&)> operation;
    QString result;
    int frames;        // what reached the radio: three attempts, or one refused exchange
    int distinct = 1;  // frames of their own among them
};

const FaultCase kFaults[] = {
    {"SilenceFrequencyRead", Fault::Silence, [](TQVCIVPort& p) { return p.GetFrequency(); }, "Error", 3},
    {"SilencePowerRead", Fault::Silence, [](TQVCIVPort& p) { return p.GetPowerSetting(); }, "", 3},
    {"SilenceFrequencySet", Fault::Silence, [](TQVCIVPort& p) { return text(p.SetFrequency("702350")); }, "false", 3},
    // The echo comes first and is addressed to the radio: skipped, and the reply taken.
    {"EchoFrequencyRead", Fault::Echo, [](TQVCIVPort& p) { return p.GetFrequency(); }, "1407400", 1},
    {"NoiseModeRead", Fault::Noise, [](TQVCIVPort& p) { return p.GetCurrentMode(); }, "0101", 1},
    {"LateFrequencyRead", Fault::LateReply, [](TQVCIVPort& p) { return p.GetFrequency(); }, "Error", 3},
    // FA is a well-formed reply: refused at once, no further attempts.
    {"RefuseFrequencySet", Fault::RefuseAll, [](TQVCIVPort& p) { return text(p.SetFrequency("702350")); }, "false", 1},
    {"RefuseModeSet", Fault::RefuseAll, [](TQVCIVPort& p) { return text(p.SetCurrentMode("0302")); }, "false", 1},
    {"RefusePowerSet", Fault::RefuseAll, [](TQVCIVPort& p) { return text(p.SetPower("0128")); }, "false", 1},
    {"RefuseSwitchOff", Fault::RefuseAll, [](TQVCIVPort& p) { return text(p.RigOFF()); }, "false", 1},
    // A refused read fails at once with its failure value: no further attempts.
    {"RefuseFrequencyRead", Fault::RefuseAll, [](TQVCIVPort& p) { return p.GetFrequency(); }, "Error", 1},
    {"RefuseModeRead", Fault::RefuseAll, [](TQVCIVPort& p) { return p.GetCurrentMode(); }, "", 1},
    {"RefusePowerRead", Fault::RefuseAll, [](TQVCIVPort& p) { return p.GetPowerSetting(); }, "", 1},
    {"RefuseMeterRead", Fault::RefuseAll, [](TQVCIVPort& p) { return QString::number(p.ReadSMeter()); }, "0", 1},
    // A short register reply must not lead to a register write or a frequency change. The
    // update reads the data mode first.
    {"ShortRegisterUpdateBandStack", Fault::ShortRegisterReply,
     [](TQVCIVPort& p) { return text(p.UpdateBandStack("05", "01", "14.100.00", "0101")); }, "false", 2, 2},
    {"ShortRegisterChangeBand", Fault::ShortRegisterReply, [](TQVCIVPort& p) { return text(p.ChangeBand("03", "01")); },
     "false", 1},
};

class LinkFaultTest : public PtyLinkTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LinkFaultTest, OutcomeAndNothingChanged)
{
    const FaultCase& c = GetParam();
    const auto registerBefore = sim->bandRegister(5, 1);
    sim->setFault(c.fault, true);

    EXPECT_EQ(c.operation(*port), c.result);

    const QStringList log = sim->frameLog();
    ASSERT_EQ(log.size(), c.frames) << log.join(' ').toStdString();
    // Every attempt sent the same frame again.
    EXPECT_EQ(QSet<QString>(log.begin(), log.end()).size(), c.distinct) << log.join(' ').toStdString();
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    EXPECT_EQ(sim->mode(), 0x01);
    EXPECT_EQ(sim->power(), 255);
    EXPECT_TRUE(sim->isOn());
    EXPECT_EQ(sim->bandRegister(5, 1), registerBefore);

    // With the fault gone, whatever it left on the line is purged and the link works.
    sim->clearFaults();
    EXPECT_EQ(port->GetFrequency(), "1407400");
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkFaultTest, ::testing::ValuesIn(kFaults), RowName{});

TEST_F(PtyLinkTest, BroadcastsNeverTurnIntoGarbage)
{
    const auto furtherBefore = sim->bandRegister(5, 1).further;
    sim->setFault(Fault::Broadcast, true);
    QSet<QString> sent;  // every frame the link may have sent
    int succeeded = 0;
    for (int i = 0; i < 8; ++i) {
        const qint64 hz = 7000000 + i * 1000;
        const QString freq = QString::number(hz / 10);
        sent << QStringLiteral("FEFE94E005%1FD").arg(field(hz));
        if (port->SetFrequency(freq)) {
            ++succeeded;
            EXPECT_EQ(sim->frequencyHz(), hz);
        }
        sent << "FEFE94E003FD";
        const QString read = port->GetFrequency();
        EXPECT_TRUE(read == "Error" || read == QString::number(sim->frequencyHz() / 10)) << read.toStdString();
        sent << "FEFE94E004FD";
        const QString mode = port->GetCurrentMode();
        EXPECT_TRUE(mode.isEmpty() || mode == "0101") << mode.toStdString();
        sent << "FEFE94E01A06FD"
             << "FEFE94E01A010501FD";
        if (port->UpdateBandStack("05", "01", "14.100.00", "0101")) {
            ++succeeded;
            const auto r = sim->bandRegister(5, 1);
            EXPECT_EQ(r.frequencyHz, 14100000);
            EXPECT_EQ(r.mode, 0x01);
        }
        EXPECT_EQ(sim->bandRegister(5, 1).further, furtherBefore);
    }
    EXPECT_GT(succeeded, 0);
    // Nothing but the link's own frames reached the radio.
    const auto b = sim->bandRegister(5, 1);
    sent << QStringLiteral("FEFE94E01A010501") + field(14100000) + "0101" +
                QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.further.data()), 7).toHex().toUpper()) +
                "FD";
    for (const QString& frame : sim->frameLog())
        EXPECT_TRUE(sent.contains(frame)) << frame.toStdString();
}

}  // namespace
