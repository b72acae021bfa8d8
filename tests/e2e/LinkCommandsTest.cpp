// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the link against the simulator, over the real serial line.
#include "tests/e2e/PtyLinkFixture.h"
#include "tests/support/TestPrinters.h"

#include <QStringList>

namespace {
using civtest::PrintTo;

using civsim::BandRegister;

// Renders the register's seven further bytes as uppercase hex, the form the frame log uses, so an
// expected write frame can carry whatever bytes the register held before.
QString furtherHex(const BandRegister& r)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r.further.data()), 7).toHex().toUpper());
}

// The simulator starts at 14,074,000 Hz and the text form counts tens of hertz, so the read gives
// 1407400. "7.023.50" is 7,023,500 Hz, sent least significant pair first as 00 35 02 07 00.
TEST_F(PtyLinkTest, ReadsAndSetsTheFrequency)
{
    EXPECT_EQ(port->GetFrequency(), "1407400");
    EXPECT_TRUE(port->SetFrequency("7.023.50"));
    EXPECT_EQ(sim->frequencyHz(), 7023500);
    EXPECT_EQ(port->GetFrequency(), "702350");
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFE94E003FD", "FEFE94E0050035020700FD", "FEFE94E003FD"}));
}

// The text read truncates: 21,074,009 Hz gives 2107400, not the 2107401 that rounding would give.
TEST_F(PtyLinkTest, FrequencyReadDropsTheHertzDigit)
{
    sim->setFrequencyHz(21074009);
    EXPECT_EQ(port->GetFrequency(), "2107400");
}

TEST_F(PtyLinkTest, FrequenciesOf100MHzAndAboveGoWholeAndReadBack)
{
    // The text counts tens of hertz, so "10000000" is 100,000,000 Hz and its top pair 01 goes last
    // in the frame. 144,174,000 Hz goes out as 00 40 17 44 01.
    sim->setFrequencyRange(30000, 9999999999);  // the whole five-byte field, beyond what it tunes
    EXPECT_TRUE(port->SetFrequency("10000000"));
    EXPECT_EQ(sim->frequencyHz(), 100000000);
    EXPECT_TRUE(port->SetFrequency("144.174.00"));
    EXPECT_EQ(sim->frequencyHz(), 144174000);
    EXPECT_EQ(port->GetFrequency(), "14417400");
    EXPECT_EQ(TQVCIVPort::FormatFreqStr(port->GetFrequency()), "144.174.00");
    EXPECT_EQ(sim->frameLog(),
              (QStringList{"FEFE94E0050000000001FD", "FEFE94E0050040174401FD", "FEFE94E003FD", "FEFE94E003FD"}));
}

// The mode read returns the mode byte and the filter byte as four hex digits.
TEST_F(PtyLinkTest, ReadsTheMode)
{
    sim->setMode(0x03, 0x02);
    EXPECT_EQ(port->GetCurrentMode(), "0302");
}

// One SetCurrentMode row: the text sent, whether it is accepted, and the single frame the log must
// hold.
struct ModeCase {
    const char* name;
    const char* modeText;
    bool accepted;
    quint8 mode, filter;  // afterwards; the start is 01 with filter 02
    const char* frame;
};

// Two digits send the mode alone, and the filter stays 02. Four digits send both. Refused rows
// still put exactly one frame on the line and leave mode and filter as they started.
const ModeCase kModes[] = {
    {"ModeAloneKeepsFilter", "05", true, 0x05, 0x02, "FEFE94E00605FD"},
    {"ModeAndFilter", "0303", true, 0x03, 0x03, "FEFE94E0060303FD"},
    {"UnknownModeRefused", "09", false, 0x01, 0x02, "FEFE94E00609FD"},
    {"UnknownFilterRefused", "0104", false, 0x01, 0x02, "FEFE94E0060104FD"},
};

class LinkModeTest : public PtyLinkTest, public ::testing::WithParamInterface<ModeCase> {};

// Each row starts from mode 01 with filter 02, so the expected state afterwards is fixed.
TEST_P(LinkModeTest, SetsTheMode)
{
    sim->setMode(0x01, 0x02);
    const ModeCase& c = GetParam();
    EXPECT_EQ(port->SetCurrentMode(c.modeText), c.accepted);
    EXPECT_EQ(sim->mode(), c.mode);
    EXPECT_EQ(sim->filter(), c.filter);
    EXPECT_EQ(sim->frameLog(), QStringList{c.frame});
}

INSTANTIATE_TEST_SUITE_P(Mode, LinkModeTest, ::testing::ValuesIn(kModes), RowName{});

// Power text is four decimal digits. 0256 is refused and 128 stays. Log entry 1 is the set,
// because entry 0 is the first read.
TEST_F(PtyLinkTest, ReadsAndSetsThePower)
{
    EXPECT_EQ(port->GetPowerSetting(), "0255");
    EXPECT_TRUE(port->SetPower("0128"));
    EXPECT_EQ(sim->power(), 128);
    EXPECT_EQ(port->GetPowerSetting(), "0128");
    EXPECT_FALSE(port->SetPower("0256"));
    EXPECT_EQ(sim->power(), 128);
    EXPECT_EQ(sim->frameLog().at(1), "FEFE94E0140A0128FD");
}

// 1234 coming back shows that the meter value is not limited to one byte.
TEST_F(PtyLinkTest, ReadsTheMeter)
{
    sim->setSMeter(87);
    EXPECT_EQ(port->ReadSMeter(), 87);
    sim->setSMeter(1234);
    EXPECT_EQ(port->ReadSMeter(), 1234);
}

// Switching on sends 18 01 behind sixteen FE bytes in all, where other frames carry two. The read
// afterwards answers normally.
TEST_F(PtyLinkTest, SwitchesOffAndOnAgain)
{
    EXPECT_TRUE(port->RigOFF());
    EXPECT_FALSE(sim->isOn());
    EXPECT_TRUE(port->RigON());
    EXPECT_TRUE(sim->isOn());
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFE94E01800FD", QString("FE").repeated(16) + "94E01801FD"}));
    EXPECT_EQ(port->GetFrequency(), "1407400");
}

// Frequency field 0000101400 is 14,100,000 Hz. The register beside it is compared with a freshly
// built simulator's default.
TEST_F(PtyLinkTest, UpdateBandStackKeepsTheFurtherBytes)
{
    const BandRegister before = sim->bandRegister(5, 1);
    EXPECT_TRUE(port->UpdateBandStack("05", "01", "14.100.00", "0302"));
    const BandRegister after = sim->bandRegister(5, 1);
    EXPECT_EQ(after.frequencyHz, 14100000);
    EXPECT_EQ(after.mode, 0x03);
    EXPECT_EQ(after.filter, 0x02);
    EXPECT_EQ(after.further, before.further);
    // The data mode read, then one register read and one write carrying the bytes the read
    // gave (the data mode is off, as the register's was).
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFE94E01A06FD", "FEFE94E01A010501FD",
                                            "FEFE94E01A010501"
                                            "0000101400"
                                            "0302" +
                                                furtherHex(before) + "FD"}));
    // The other registers are untouched.
    EXPECT_EQ(sim->bandRegister(5, 2), civsim::SimulatedTransceiver().bandRegister(5, 2));
}

// One register recalled by ChangeBand: band and reg as the text the link sends, the same as
// numbers for the simulator, the content stored beforehand, and the three frames that must follow
// the register read.
struct BandCase {
    const char* name;
    const char* band;
    const char* reg;
    int bandNumber, regNumber;
    BandRegister content;
    qint64 frequencyAfter;
    const char* frequencyFrame;
    const char* modeFrame;
    const char* dataFrame;  // the register's data mode, after its mode
    quint8 dataModeAfter;
};

// In the 40m row the first further byte 01 has a clear high half, so its data frame switches the
// data mode off. HertzDigitKept sends 21,300,005 Hz whole as 05 00 30 21 00.
const BandCase kBands[] = {
    {"40m",
     "03",
     "01",
     3,
     1,
     {7074000, 0x00, 0x01, {1, 2, 3, 4, 5, 6, 7}},
     7074000,
     "FEFE94E0050040070700FD",
     "FEFE94E0060001FD",
     "FEFE94E01A060000FD",
     0x00},
    {"HertzDigitKept",
     "07",
     "02",
     7,
     2,
     {21300005, 0x03, 0x02, {}},
     21300005,
     "FEFE94E0050500302100FD",
     "FEFE94E0060302FD",
     "FEFE94E01A060000FD",
     0x00},
    {"GeneralCoverage",
     "11",
     "03",
     11,
     3,
     {15000000, 0x02, 0x03, {}},
     15000000,
     "FEFE94E0050000001500FD",
     "FEFE94E0060203FD",
     "FEFE94E01A060000FD",
     0x00},
    // Data mode on in the high half, a tone setting in the low half.
    {"DataModeOn",
     "05",
     "01",
     5,
     1,
     {14074000, 0x01, 0x02, {0x12, 0x00, 0x08, 0x85, 0x00, 0x08, 0x85}},
     14074000,
     "FEFE94E0050040071400FD",
     "FEFE94E0060102FD",
     "FEFE94E01A060102FD",
     0x01},
};

class LinkBandTest : public PtyLinkTest, public ::testing::WithParamInterface<BandCase> {};

// The register is stored first. ChangeBand must read it with 1A 01, then set the frequency, mode
// and data mode in that order, and leave the register itself unchanged.
TEST_P(LinkBandTest, ChangeBandAppliesTheRegister)
{
    const BandCase& c = GetParam();
    sim->setBandRegister(c.bandNumber, c.regNumber, c.content);
    EXPECT_TRUE(port->ChangeBand(c.band, c.reg));
    EXPECT_EQ(sim->frequencyHz(), c.frequencyAfter);
    EXPECT_EQ(sim->mode(), c.content.mode);
    EXPECT_EQ(sim->filter(), c.content.filter);
    EXPECT_EQ(sim->dataMode(), c.dataModeAfter);
    // The band and register text go into the read frame digit for digit.
    EXPECT_EQ(sim->frameLog(), (QStringList{QStringLiteral("FEFE94E01A01%1%2FD").arg(c.band, c.reg), c.frequencyFrame,
                                            c.modeFrame, c.dataFrame}));
    EXPECT_EQ(sim->bandRegister(c.bandNumber, c.regNumber), c.content);
}

// On 20 m in USB with the data mode on, to 40 m and back: the data mode is on again.
TEST_F(PtyLinkTest, TheDataModeGoesRoundTheBandsWithItsBand)
{
    sim->setMode(0x01, 0x01);
    ASSERT_TRUE(port->SetDataMode("0101"));
    // This is the low half of the first further byte. The update with the data mode on must set
    // the high half to 1 and keep this half.
    const quint8 toneBefore = sim->bandRegister(5, 1).further[0] & 0x0F;
    ASSERT_TRUE(port->UpdateBandStack("05", "01", "14.074.00", "0101"));
    EXPECT_EQ(sim->bandRegister(5, 1).further[0], quint8(0x10 | toneBefore));
    ASSERT_TRUE(port->ChangeBand("03", "01"));
    EXPECT_EQ(sim->dataMode(), 0x00);  // the 40 m register holds it off
    // 40 m is stored before it is left. The return must bring back 14,074,000 Hz, mode 01, data
    // mode 01 and data filter 01 from the 20 m register.
    ASSERT_TRUE(port->UpdateBandStack("03", "01", "7.074.00", "0001"));
    ASSERT_TRUE(port->ChangeBand("05", "01"));
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    EXPECT_EQ(sim->mode(), 0x01);
    EXPECT_EQ(sim->dataMode(), 0x01);
    EXPECT_EQ(sim->dataFilter(), 0x01);
    EXPECT_EQ(port->GetDataMode(), "0101");
}

// The 1 Hz digit goes out and comes back.
TEST_F(PtyLinkTest, ReadsAndSetsTheFrequencyInHertz)
{
    // 29,450,158 Hz goes out as 58 01 45 29 00. The hertz reads keep the 1 Hz digit that the text
    // read drops.
    EXPECT_TRUE(port->SetFrequencyHz(29450158));
    EXPECT_EQ(sim->frequencyHz(), 29450158);
    EXPECT_EQ(port->GetFrequencyHz(), 29450158);
    sim->setFrequencyHz(7074001);
    EXPECT_EQ(port->GetFrequencyHz(), 7074001);
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFE94E0055801452900FD", "FEFE94E003FD", "FEFE94E003FD"}));
}

INSTANTIATE_TEST_SUITE_P(Bands, LinkBandTest, ::testing::ValuesIn(kBands), RowName{});

// Band 12 is not accepted, and the frequency stays at the starting 14,074,000 Hz.
TEST_F(PtyLinkTest, ChangeBandToAnUnknownBandChangesNothing)
{
    EXPECT_FALSE(port->ChangeBand("12", "01"));
    EXPECT_EQ(sim->frequencyHz(), 14074000);
}

}  // namespace
