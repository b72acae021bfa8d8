// SPDX-License-Identifier: GPL-3.0-or-later
// Mode names and filters, frequencies, VFO words and levels, each as a table.
#include "server/DumpState.h"
#include "server/RigLevels.h"
#include "server/RigModes.h"
#include "server/RigValues.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
using civtest::PrintTo;

// --- Modes ---

struct ModeCase {
    std::string name;
    QString mode;
    int code;  // -1: not a mode we serve
    // Marks the data variant of a mode. A data mode keeps its plain mode's code: PKTUSB is code 1
    // like USB, with data true.
    bool data;
    // Expected passbands in Hz for filters 1, 2 and 3, in that order. Rows with code -1 leave them
    // zero and never reach the loop that reads them.
    std::array<int, 3> widths;
};

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, NameCodeAndFiltersAgree)
{
    const ModeCase& c = GetParam();
    // FromName takes the exact text. The rows show it is case sensitive ("usb" fails) and has no
    // data name for CW ("PKTCW" fails).
    const auto mode = rigmodes::FromName(c.mode);
    // A negative code marks a text that must not parse. Returning here keeps the zero widths of
    // those rows out of the filter loop.
    if (c.code < 0) {
        EXPECT_FALSE(mode.has_value());
        return;
    }
    // ASSERT, not EXPECT, because the lines below dereference the optional, which would be
    // undefined when it is empty.
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->code, c.code);
    EXPECT_EQ(mode->data, c.data);
    // Name of the parsed mode must give back the very text parsed, so each served name and its
    // (code, data) pair match one to one.
    EXPECT_EQ(rigmodes::Name(*mode), c.mode);
    // Filters are numbered 1..3 while widths is indexed 0..2, hence f - 1. For example, CW with
    // filter 2 checks widths[1] = 500.
    for (int f = 1; f <= 3; ++f)
        EXPECT_EQ(rigmodes::Passband(mode->code, f), c.widths[f - 1]) << "filter " << f;
}

// No row has code 6. The four PKT rows repeat the widths of their plain mode, so a data mode has
// the same passbands as its base mode.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         ::testing::Values(ModeCase{"LSB", "LSB", 0, false, {3000, 2400, 1800}},
                                           ModeCase{"USB", "USB", 1, false, {3000, 2400, 1800}},
                                           ModeCase{"AM", "AM", 2, false, {9000, 6000, 3000}},
                                           ModeCase{"CW", "CW", 3, false, {1200, 500, 250}},
                                           ModeCase{"RTTY", "RTTY", 4, false, {2400, 500, 250}},
                                           ModeCase{"FM", "FM", 5, false, {15000, 10000, 7000}},
                                           ModeCase{"CWR", "CWR", 7, false, {1200, 500, 250}},
                                           ModeCase{"RTTYR", "RTTYR", 8, false, {2400, 500, 250}},
                                           ModeCase{"PKTUSB", "PKTUSB", 1, true, {3000, 2400, 1800}},
                                           ModeCase{"PKTLSB", "PKTLSB", 0, true, {3000, 2400, 1800}},
                                           ModeCase{"PKTAM", "PKTAM", 2, true, {9000, 6000, 3000}},
                                           ModeCase{"PKTFM", "PKTFM", 5, true, {15000, 10000, 7000}},
                                           ModeCase{"no data name for CW", "PKTCW", -1, false, {}},
                                           ModeCase{"lower case is not a mode", "usb", -1, false, {}},
                                           ModeCase{"a mode we do not serve", "WFM", -1, false, {}},
                                           ModeCase{"empty", "", -1, false, {}}),
                         RowName());

TEST(ModeNameTest, DataModeWithoutADataNameSaysTheModeAndUnknownCodesSayNothing)
{
    // A data mode's name is its PKT name where one exists. CW (code 3) has none, so the data flag
    // is dropped and plain "CW" comes back. Code 6 gives an empty name.
    EXPECT_EQ(rigmodes::Name(TRigMode{5, true}), QStringLiteral("PKTFM"));
    EXPECT_EQ(rigmodes::Name(TRigMode{2, true}), QStringLiteral("PKTAM"));
    EXPECT_EQ(rigmodes::Name(TRigMode{3, true}), QStringLiteral("CW"));
    EXPECT_EQ(rigmodes::Name(TRigMode{6, false}), QString());
    // Passband answers 0, not a failure, for an unknown code or a filter number outside 1..3.
    EXPECT_EQ(rigmodes::Passband(6, 1), 0);
    EXPECT_EQ(rigmodes::Passband(1, 4), 0);
    EXPECT_EQ(rigmodes::Passband(1, 0), 0);
}

struct FilterCase {
    std::string name;
    quint8 code;
    // The width asked for, in Hz. It need not equal any filter's width.
    int width;
    // The filter number, 1..3, that NearestFilter must pick.
    int filter;
};

class NearestFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NearestFilterTest, PicksThisFilter)
{
    // NearestFilter picks the filter of that mode whose passband lies nearest to the width asked
    // for.
    EXPECT_EQ(rigmodes::NearestFilter(GetParam().code, GetParam().width), GetParam().filter);
}

// Worked rows: USB filters are 3000/2400/1800, and 2700 is 300 from both 3000 and 2400, so the tie
// goes to the wider FIL1. CW 300 is 50 from 250 but 200 from 500, so FIL3. FM 9000 is 1000 from
// 10000 and 2000 from 7000, so FIL2.
INSTANTIATE_TEST_SUITE_P(
    Widths, NearestFilterTest,
    ::testing::Values(FilterCase{"exact FIL2", 1, 2400, 2}, FilterCase{"wider than all", 1, 6000, 1},
                      FilterCase{"narrower than all", 3, 50, 3}, FilterCase{"between, nearer FIL3", 3, 300, 3},
                      FilterCase{"tie takes the wider", 1, 2700, 1}, FilterCase{"FM 9000 is FIL2", 5, 9000, 2}),
    RowName());

TEST(ModeTextTest, ReadsAndWritesTwoDigitsEach)
{
    // ModeText writes the mode code and the filter as two decimal digits each, so 8 and 2 give
    // "0802".
    EXPECT_EQ(rigmodes::ModeText(8, 2), QStringLiteral("0802"));
    const auto parsed = rigmodes::ParseModeText(QStringLiteral("0801"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->first, 8);
    EXPECT_EQ(parsed->second, 1);
    // The parser wants exactly four decimal digits. Short or long text, a hex letter and a sign
    // are all refused, so "+101" does not slip through a number parser.
    for (const char* bad : {"", "01", "010", "0A01", "+101", "01FD"})
        EXPECT_FALSE(rigmodes::ParseModeText(QString::fromLatin1(bad)).has_value()) << bad;
}

// --- Frequencies ---

struct HzCase {
    std::string name;
    QString text;
    // nullopt for a text that must be refused. frequencyText is then not checked.
    std::optional<qint64> hz;
    QString frequencyText;  // what a set sends, when hz is given
};

class HzTest : public ::testing::TestWithParam<HzCase> {};

// ParseHz rounds to the nearest hertz, and FrequencyText then drops the units digit, giving tens
// of hertz. So 7023559.9 gives 7023560 and "702356", while 14074000.5 gives 14074001 but still
// "1407400".
TEST_P(HzTest, ParsesToTheTenHertzBelow)
{
    const HzCase& c = GetParam();
    EXPECT_EQ(rigvalues::ParseHz(c.text), c.hz);
    if (c.hz) {
        EXPECT_EQ(rigvalues::FrequencyText(*c.hz), c.frequencyText);
    }
}

// Accepted forms are digits with at most one dot, and at least one digit before it. Signs,
// exponents, a bare fraction, two dots and 12 digits are refused.
INSTANTIATE_TEST_SUITE_P(Texts, HzTest,
                         ::testing::Values(HzCase{"whole", "14074000", 14074000, "1407400"},
                                           HzCase{"decimal", "14074055.000000", 14074055, "1407405"},
                                           HzCase{"fraction rounded up", "7023559.9", 7023560, "702356"},
                                           HzCase{"half a hertz goes up", "14074000.5", 14074001, "1407400"},
                                           HzCase{"fraction rounded down", "14074000.49", 14074000, "1407400"},
                                           HzCase{"trailing dot", "7000000.", 7000000, "700000"},
                                           HzCase{"negative", "-14074000", std::nullopt, ""},
                                           HzCase{"plus sign", "+14074000", std::nullopt, ""},
                                           HzCase{"exponent", "1.4074e7", std::nullopt, ""},
                                           HzCase{"word", "VFOA", std::nullopt, ""},
                                           HzCase{"empty", "", std::nullopt, ""},
                                           HzCase{"only a fraction", ".5", std::nullopt, ""},
                                           HzCase{"two dots", "7.000.000", std::nullopt, ""},
                                           HzCase{"too many digits", "123456789012", std::nullopt, ""}),
                         RowName());

TEST(FrequencyTextTest, ReadsBackAsHertz)
{
    // HzFromFrequencyText reads tens of hertz, so "1407400" gives 14074000. An empty text reads as
    // 0 rather than failing, while non-digit text gives nullopt.
    EXPECT_EQ(rigvalues::HzFromFrequencyText(QStringLiteral("1407400")), 14074000);
    EXPECT_EQ(rigvalues::HzFromFrequencyText(QString()), 0);
    EXPECT_EQ(rigvalues::HzFromFrequencyText(QStringLiteral("Error")), std::nullopt);
    EXPECT_EQ(rigvalues::HzFromFrequencyText(QStringLiteral("F")), std::nullopt);
}

TEST(VfoTest, OursOthersAndWords)
{
    using rigvalues::Vfo;
    // ClassifyVfo is case sensitive: "vfoa" and a number are no VFO words. VFOA and currVFO count
    // as ours; VFOB, Sub and TX as another VFO.
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("VFOA")), Vfo::Ours);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("currVFO")), Vfo::Ours);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("VFOB")), Vfo::Other);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("Sub")), Vfo::Other);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("14074000")), Vfo::NotAVfo);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("vfoa")), Vfo::NotAVfo);
    EXPECT_EQ(rigvalues::ClassifyVfo(QStringLiteral("TX")), Vfo::Other);
    // ParseVfo maps a word to its TRigVfo and is case sensitive too: "Main" parses, "main" does
    // not.
    EXPECT_EQ(rigvalues::ParseVfo(u"Sub"), TRigVfo::Sub);
    EXPECT_EQ(rigvalues::ParseVfo(u"currVFO"), TRigVfo::Current);
    EXPECT_EQ(rigvalues::ParseVfo(u"RX"), TRigVfo::Rx);
    EXPECT_EQ(rigvalues::ParseVfo(u"Main"), TRigVfo::Main);
    EXPECT_EQ(rigvalues::ParseVfo(u"main"), std::nullopt);
}

// --- Levels ---

struct StrengthCase {
    std::string name;
    // The raw meter reading. Rows go below 0 and above 241 to test clamping.
    int meter;
    // Expected dB relative to S9, so 0 at meter 120.
    int db;
};

class StrengthTest : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(StrengthTest, FollowsTheTwoStraightLines)
{
    // Two lines meet at S9: meter 0..120 maps to -54..0, and 120..241 to 0..60. Meter 60 lies half
    // way up the first line, giving -27. Meter 180 gives 60*60/121 ≈ 29.75, expected 30. Meter 1
    // gives -53.55, expected -54.
    EXPECT_EQ(rigvalues::StrengthDb(GetParam().meter), GetParam().db);
}

INSTANTIATE_TEST_SUITE_P(Meter, StrengthTest,
                         ::testing::Values(StrengthCase{"zero", 0, -54}, StrengthCase{"S9", 120, 0},
                                           StrengthCase{"top", 241, 60},
                                           StrengthCase{"half way up the first line", 60, -27},
                                           StrengthCase{"half way up the second line", 180, 30},
                                           StrengthCase{"one step above zero", 1, -54},
                                           StrengthCase{"beyond the top stays at the top", 255, 60},
                                           StrengthCase{"below zero stays at zero", -3, -54}),
                         RowName());

struct PowerCase {
    std::string name;
    // A level from 0 to 1 as text, as a client sends it.
    QString level;
    // The four-digit power text 0000..0255, or nullopt when the level is refused.
    std::optional<QString> powerText;
};

class PowerFromLevelTest : public ::testing::TestWithParam<PowerCase> {};

TEST_P(PowerFromLevelTest, RoundsTimes255)
{
    // The level times 255, rounded: 0.5 gives 127.5 and so "0128", and 0.15 gives 38.25 and so
    // "0038". 0.501961 is what PowerLevel writes for 128, and it maps back to "0128".
    EXPECT_EQ(rigvalues::PowerTextFromLevel(GetParam().level), GetParam().powerText);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PowerFromLevelTest,
    ::testing::Values(PowerCase{"zero", "0", QStringLiteral("0000")}, PowerCase{"full", "1", QStringLiteral("0255")},
                      PowerCase{"full with decimals", "1.000000", QStringLiteral("0255")},
                      PowerCase{"half rounds up", "0.5", QStringLiteral("0128")},
                      PowerCase{"read back value", "0.501961", QStringLiteral("0128")},
                      PowerCase{"small", "0.15", QStringLiteral("0038")}, PowerCase{"above one", "1.01", std::nullopt},
                      PowerCase{"negative", "-0.1", std::nullopt}, PowerCase{"not a number", "nan", std::nullopt},
                      PowerCase{"exponent", "1e-1", std::nullopt}, PowerCase{"lone dot", ".", std::nullopt},
                      PowerCase{"empty", "", std::nullopt}),
    RowName());

TEST(PowerLevelTest, PowerTextOver255)
{
    // PowerLevel is the reverse, power over 255 with six decimals: 128/255 = 0.501961. Empty text
    // and values above 255 give nullopt.
    EXPECT_EQ(rigvalues::PowerLevel(QStringLiteral("0128")), QStringLiteral("0.501961"));
    EXPECT_EQ(rigvalues::PowerLevel(QStringLiteral("0255")), QStringLiteral("1.000000"));
    EXPECT_EQ(rigvalues::PowerLevel(QStringLiteral("0000")), QStringLiteral("0.000000"));
    EXPECT_EQ(rigvalues::PowerLevel(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(rigvalues::PowerLevel(QStringLiteral("0256")), std::nullopt);
}

TEST(ParseIntTest, WholeNumbersInRange)
{
    // Both bounds are inclusive: -1 passes with a lowest of -1. Fractions, values outside the
    // range, values too large for an int, and empty text give nullopt.
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("-1"), -1, 100000), -1);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("2400"), -1, 100000), 2400);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("-2"), -1, 100000), std::nullopt);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("4"), 0, 3), std::nullopt);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("1.5"), 0, 3), std::nullopt);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral("9999999999"), 0, 3), std::nullopt);
    EXPECT_EQ(rigvalues::ParseInt(QStringLiteral(""), 0, 3), std::nullopt);
}

TEST(VfoTest, WhichVfoAWordNames)
{
    // NamesVfoB answers whether a word means VFO B. Tx and Current name no fixed VFO, so they give
    // nullopt, yet IsServedVfo still counts Tx as served.
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::A), false);
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::Main), false);
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::B), true);
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::Sub), true);
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::Tx), std::nullopt);
    EXPECT_EQ(rigvalues::NamesVfoB(TRigVfo::Current), std::nullopt);
    EXPECT_TRUE(rigvalues::IsServedVfo(TRigVfo::Tx));
    EXPECT_TRUE(rigvalues::IsServedVfo(TRigVfo::Sub));
    EXPECT_FALSE(rigvalues::IsServedVfo(TRigVfo::C));
    EXPECT_FALSE(rigvalues::IsServedVfo(TRigVfo::Memory));
}

TEST(VfoModeTextTest, ModeDataModeAndFilter)
{
    // Six digits: mode, data flag, filter. "010102" is code 1 with data on and filter 2, and
    // VfoModeText writes it back the same.
    const auto pkt = rigmodes::ParseVfoModeText(QStringLiteral("010102"));
    ASSERT_TRUE(pkt);
    EXPECT_EQ(pkt->first.code, 1);
    EXPECT_TRUE(pkt->first.data);
    EXPECT_EQ(pkt->second, 2);
    EXPECT_EQ(rigmodes::VfoModeText(pkt->first, pkt->second), QStringLiteral("010102"));
    EXPECT_EQ(rigmodes::VfoModeText(TRigMode{8, false}, 3), QStringLiteral("080003"));
    EXPECT_EQ(rigmodes::ParseVfoModeText(QStringLiteral("0101")), std::nullopt);    // the selected VFO's form
    // Only a data field of 02 is shown refused here, together with a filter of 00.
    EXPECT_EQ(rigmodes::ParseVfoModeText(QStringLiteral("010200")), std::nullopt);  // data 02, no filter
    EXPECT_EQ(rigmodes::ParseVfoModeText(QStringLiteral("")), std::nullopt);
}

TEST(LevelsTest, MetersNamesAndMasks)
{
    // MeterText keeps at least one decimal and at most two: 1.3125 gives "1.31" and 1.0 gives
    // "1.0".
    EXPECT_EQ(riglevels::MeterText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(riglevels::MeterText(1.3125), QStringLiteral("1.31"));
    EXPECT_EQ(riglevels::MeterText(1.0), QStringLiteral("1.0"));
    EXPECT_EQ(riglevels::MeterText(0.0), QStringLiteral("0.0"));
    EXPECT_EQ(riglevels::MeterText(100.0), QStringLiteral("100.0"));
    // Names(true) lists the settable levels. The same text is expected as the "Set level" line of
    // DumpCapsLines below.
    EXPECT_EQ(
        riglevels::Names(true),
        QStringLiteral("PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC NB"));
    // The controls' bits 0..17 but 2, 6, 7 and NB's 38; STRENGTH 30, RFPOWER 12, KEYSPD 14,
    // SWR 28, ALC 29, RFPOWER_METER 32, _WATTS 39.
    EXPECT_EQ(riglevels::MaskText(false), QStringLiteral("0xc17003ff3b"));
    // The set mask is the get mask less the meter bits 28, 29, 30, 32 and 39, which the get mask
    // alone carries.
    EXPECT_EQ(riglevels::MaskText(true), QStringLiteral("0x400003ff3b"));
}

TEST(DumpCapsTest, NamesWhatIsServedAndNoMaker)
{
    // Lines are checked by membership only, so neither their order nor lines not named here are
    // tested.
    const QStringList caps = DumpCapsLines();
    for (const char* line :
         {"Model name: CI-V transceiver", "Can set Split: Y", "Can get Split Freq: Y", "Can send Morse: Y",
          "Can get Func: Y", "Can get RIT: Y", "Preamp: 10dB 20dB", "Attenuator: 20dB",
          "RX range: 30000 Hz - 74800000 Hz", "TX range: 1800000 Hz - 54000000 Hz, 2 W - 100 W", "Tuning steps: 10 Hz",
          "Set level: PREAMP ATT AF RF SQL NR PBT_IN PBT_OUT CWPITCH RFPOWER MICGAIN KEYSPD NOTCHF COMP AGC NB",
          "Get functions: NB COMP VOX SBKIN FBKIN ANF NR MON MN RIT TUNER XIT", "VFO list: VFOA VFOB"})
        EXPECT_TRUE(caps.contains(QLatin1String(line))) << line;
    // The "Get level" line must be built from Names(false), tying it to the get mask.
    EXPECT_TRUE(caps.contains(QStringLiteral("Get level: ") + riglevels::Names(false)));
    EXPECT_TRUE(caps.contains(QStringLiteral("Mode list: LSB USB AM CW RTTY FM CWR RTTYR PKTLSB PKTUSB PKTAM PKTFM")));
    // Every line must be a "name: value" pair or a heading ending in a colon.
    for (const QString& line : caps)
        EXPECT_TRUE(line.contains(QStringLiteral(": ")) || line.endsWith(u':')) << line.toStdString();
}

}  // namespace
