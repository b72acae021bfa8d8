// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator on its own, through a raw descriptor on its pseudo-terminal.
#include "tests/sim/SimFixture.h"
#include "tests/support/ProcessFigures.h"
#include "tests/support/TestPrinters.h"
#include "sim/SimulatedTransceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using civsim::BandRegister;
using civsim::Fault;
using civsim::Options;
using civsim::SimulatedTransceiver;

namespace {
using civtest::PrintTo;

// ---- one command, one reply ------------------------------------------------------------

struct ReplyCase {
    const char* name;
    const char* command;
    const char* reply;  // hex; "" for none
};

// Replies with the start state: 14.074 MHz, USB (01) filter 1, power 255, meter 120.
const ReplyCase kReplies[] = {
    {"ReadFrequency", "FEFE94E003FD", "FEFEE094030040071400FD"},
    {"ReadFrequencyLongPreamble", "FEFEFEFEFE94E003FD", "FEFEE094030040071400FD"},
    {"ReadFrequencyAfterGarbage", "0011FDFE22FEFE94E003FD", "FEFEE094030040071400FD"},
    {"ReadFrequencyWithData", "FEFE94E00301FD", "FEFEE094FAFD"},
    {"SetFrequency", "FEFE94E0050000000700FD", "FEFEE094FBFD"},
    {"SetFrequencyNotPacked", "FEFE94E0050A00000700FD", "FEFEE094FAFD"},
    {"SetFrequency100MHzIsOutside", "FEFE94E0050000000001FD", "FEFEE094FAFD"},
    {"SetFrequency1296MHzIsOutside", "FEFE94E0050000009612FD", "FEFEE094FAFD"},
    {"SetFrequencyLowestEdge", "FEFE94E0050000030000FD", "FEFEE094FBFD"},
    {"SetFrequencyBelowTheLowest", "FEFE94E0059999020000FD", "FEFEE094FAFD"},
    {"SetFrequencyHighestEdge", "FEFE94E0050000807400FD", "FEFEE094FBFD"},
    {"SetFrequencyAboveTheHighest", "FEFE94E0050100807400FD", "FEFEE094FAFD"},
    {"SetFrequencyZero", "FEFE94E0050000000000FD", "FEFEE094FAFD"},
    {"SetFrequencyShortField", "FEFE94E00500000007FD", "FEFEE094FAFD"},
    {"ReadMode", "FEFE94E004FD", "FEFEE094040101FD"},
    {"SetModeAlone", "FEFE94E00603FD", "FEFEE094FBFD"},
    {"SetModeAndFilter", "FEFE94E0060302FD", "FEFEE094FBFD"},
    {"SetModeUnknown", "FEFE94E00609FD", "FEFEE094FAFD"},
    {"SetMode06IsNotOneItHas", "FEFE94E00606FD", "FEFEE094FAFD"},
    {"SetMode06WithFilter", "FEFE94E0060601FD", "FEFEE094FAFD"},
    {"SetModeCwR", "FEFE94E0060702FD", "FEFEE094FBFD"},
    {"SetModeRttyR", "FEFE94E00608FD", "FEFEE094FBFD"},
    {"SetModeFilterFour", "FEFE94E0060304FD", "FEFEE094FAFD"},
    {"SetModeFilterZero", "FEFE94E0060300FD", "FEFEE094FAFD"},
    {"ReadPower", "FEFE94E0140AFD", "FEFEE094140A0255FD"},
    {"SetPower", "FEFE94E0140A0128FD", "FEFEE094FBFD"},
    {"SetPowerAbove255", "FEFE94E0140A0256FD", "FEFEE094FAFD"},
    {"SetPowerNotPacked", "FEFE94E0140A000AFD", "FEFEE094FAFD"},
    {"LevelOtherSubCommand", "FEFE94E01404FD", "FEFEE094FAFD"},
    {"ReadSMeter", "FEFE94E01502FD",
     "FEFEE094150201"
     "20FD"},
    {"MeterOtherSubCommand", "FEFE94E01501FD", "FEFEE094FAFD"},
    {"SwitchOtherSubCommand", "FEFE94E01802FD", "FEFEE094FAFD"},
    {"ReadRegister20m", "FEFE94E01A010501FD",
     "FEFEE0941A010501"
     "0040071400"
     "0101"
     "00000885000885"
     "FD"},
    {"ReadRegisterGeneralCoverage3", "FEFE94E01A011103FD",
     "FEFEE0941A011103"
     "0000001500"
     "0203"
     "00000885000885"
     "FD"},
    {"ReadRegisterBand12", "FEFE94E01A011201FD", "FEFEE094FAFD"},
    {"ReadRegisterBand0", "FEFE94E01A010001FD", "FEFEE094FAFD"},
    {"ReadRegisterBandNotPacked", "FEFE94E01A010A01FD", "FEFEE094FAFD"},
    {"ReadRegister4", "FEFE94E01A010504FD", "FEFEE094FAFD"},
    {"RegisterOtherSubCommand", "FEFE94E01A020501FD", "FEFEE094FAFD"},
    {"WriteRegisterSixFurtherBytes",
     "FEFE94E01A010501"
     "0040071400"
     "0101"
     "000008850008"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegisterUnknownMode",
     "FEFE94E01A010501"
     "0040071400"
     "0901"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegister100MHzIsOutside",
     "FEFE94E01A010501"
     "0000000001"
     "0101"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegisterBelowTheLowest",
     "FEFE94E01A010501"
     "9999020000"
     "0101"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegisterMode06",
     "FEFE94E01A010501"
     "0040071400"
     "0601"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegisterFilterZero",
     "FEFE94E01A010501"
     "0040071400"
     "0100"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"WriteRegisterDataAndToneAsSent",
     "FEFE94E01A010501"
     "0040071400"
     "0101"
     "12001000001318"
     "FD",
     "FEFEE094FBFD"},
    {"WriteRegisterNotPacked",
     "FEFE94E01A010501"
     "00400714A0"
     "0101"
     "00000885000885"
     "FD",
     "FEFEE094FAFD"},
    {"ReadTransmit", "FEFE94E01C00FD", "FEFEE0941C0000FD"},
    {"TransmitOn", "FEFE94E01C0001FD", "FEFEE094FBFD"},
    {"TransmitOtherValue", "FEFE94E01C0002FD", "FEFEE094FAFD"},
    {"TransmitOtherSubCommand", "FEFE94E01C02FD", "FEFEE094FAFD"},
    {"ReadDataMode", "FEFE94E01A06FD", "FEFEE0941A060000FD"},
    {"DataModeOn", "FEFE94E01A060102FD", "FEFEE094FBFD"},
    {"DataModeOff", "FEFE94E01A060000FD", "FEFEE094FBFD"},
    {"DataModeFour", "FEFE94E01A060401FD", "FEFEE094FAFD"},
    {"DataModeTwo", "FEFE94E01A060201FD", "FEFEE094FAFD"},
    {"DataModeThree", "FEFE94E01A060301FD", "FEFEE094FAFD"},
    {"DataModeOffWithFilter", "FEFE94E01A060002FD", "FEFEE094FAFD"},
    {"DataModeOnWithoutFilter", "FEFE94E01A060100FD", "FEFEE094FAFD"},
    {"UnknownCommand", "FEFE94E099FD", "FEFEE094FAFD"},
    {"NoCommandByte", "FEFE94E0FD", "FEFEE094FAFD"},
    {"ToAnotherAddress", "FEFE95E003FD", ""},
    {"FromAnotherController", "FEFE94E103FD", ""},
};

class ReplyTest : public SimTest, public ::testing::WithParamInterface<ReplyCase> {};

// Each row gets a fresh simulator from the fixture's SetUp, so a set in one row never shows in
// another. The reply is read by its exact length and then the line must stay quiet. That wait is
// kQuietMs when no reply is due and only 50 ms after a reply, which is enough to catch trailing
// bytes.
TEST_P(ReplyTest, AnswersWithTheExactBytes)
{
    const QByteArray expected = fromHex(GetParam().reply);
    ASSERT_TRUE(line->writeHex(GetParam().command));
    // Bytes are compared as upper-case hex strings so that a failing row prints readable frames
    // rather than raw bytes. For ReadFrequency the five data bytes 00 40 07 14 00 are BCD with the
    // lowest digits first, which gives 14,074,000 Hz.
    EXPECT_EQ(line->read(int(expected.size())).toHex().toUpper(), expected.toHex().toUpper());
    // Nothing after the reply.
    EXPECT_TRUE(line->readFor(expected.isEmpty() ? kQuietMs : 50).isEmpty());
}

// RowName{} is the name generator, so each row appears under its own test name.
INSTANTIATE_TEST_SUITE_P(Commands, ReplyTest, ::testing::ValuesIn(kReplies), RowName{});

// ---- a set command, then the read that shows it ------------------------------------

struct SetReadCase {
    const char* name;
    // Every set in the list must be answered with kAccepted before the read is sent. Order matters
    // where a later set builds on an earlier one.
    std::vector<const char*> sets;  // each answered FB
    const char* read;
    const char* reply;
};

// ModeAloneKeepsFilter sets mode 03 with filter 02 and then mode 05 alone, and the read gives 05
// 02, so the filter survives. DataModeFilterIsTheFilter shows that the filter given with data mode
// is the one the mode read reports.
const SetReadCase kSetRead[] = {
    {"FrequencyToTheHertz", {"FEFE94E0055035020700FD"}, "FEFE94E003FD", "FEFEE094035035020700FD"},
    {"ModeAloneKeepsFilter", {"FEFE94E0060302FD", "FEFE94E00605FD"}, "FEFE94E004FD", "FEFEE094040502FD"},
    {"PowerLevel", {"FEFE94E0140A0128FD"}, "FEFE94E0140AFD", "FEFEE094140A0128FD"},
    {"Transmitting", {"FEFE94E01C0001FD"}, "FEFE94E01C00FD", "FEFEE0941C0001FD"},
    {"TransmitReleased", {"FEFE94E01C0001FD", "FEFE94E01C0000FD"}, "FEFE94E01C00FD", "FEFEE0941C0000FD"},
    {"DataModeWithFilter", {"FEFE94E01A060103FD"}, "FEFE94E01A06FD", "FEFEE0941A060103FD"},
    {"DataModeFilterIsTheFilter", {"FEFE94E01A060103FD"}, "FEFE94E004FD", "FEFEE094040103FD"},
    {"Register",
     {"FEFE94E01A010301"
      "5035020700"
      "0302"
      "11223344556677"
      "FD"},
     "FEFE94E01A010301FD",
     "FEFEE0941A010301"
     "5035020700"
     "0302"
     "11223344556677"
     "FD"},
};

class SetReadTest : public SimTest, public ::testing::WithParamInterface<SetReadCase> {};

TEST_P(SetReadTest, ReadShowsWhatWasSet)
{
    // ASSERT stops at the first set that is not accepted and streams that command, so later sets
    // never run on a wrong state.
    for (const char* set : GetParam().sets)
        ASSERT_EQ(line->exchange(set, int(kAccepted.size())), kAccepted) << set;
    const QByteArray expected = fromHex(GetParam().reply);
    // Here exchange both writes the read command and collects exactly the expected number of reply
    // bytes.
    EXPECT_EQ(line->exchange(GetParam().read, int(expected.size())).toHex().toUpper(), expected.toHex().toUpper());
}

INSTANTIATE_TEST_SUITE_P(Commands, SetReadTest, ::testing::ValuesIn(kSetRead), RowName{});

// Checks the set commands through the simulator's own accessors rather than through read commands.
// The length 6 is the size of kAccepted.
TEST_F(SimTest, SetCommandsShowInTheState)
{
    ASSERT_EQ(line->exchange("FEFE94E0055035020700FD", 6), kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E0060302FD", 6), kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E0140A0038FD", 6), kAccepted);
    ASSERT_EQ(line->exchange("FEFE94E01A010301"
                             "5035020700"
                             "0302"
                             "11223344556677"
                             "FD",
                             6),
              kAccepted);
    // 50 35 02 07 00, read lowest digits first, is 50 + 3,500 + 20,000 + 7,000,000 = 7,023,550 Hz.
    EXPECT_EQ(sim->frequencyHz(), 7023550);
    EXPECT_EQ(sim->mode(), 0x03);
    EXPECT_EQ(sim->filter(), 0x02);
    // Power travels as two BCD bytes, so 00 38 is 38, not 0x38.
    EXPECT_EQ(sim->power(), 38);
    const BandRegister r = sim->bandRegister(3, 1);
    EXPECT_EQ(r.frequencyHz, 7023550);
    EXPECT_EQ(r.mode, 0x03);
    EXPECT_EQ(r.filter, 0x02);
    // The seven bytes after mode and filter are stored exactly as they were sent.
    EXPECT_EQ(r.further, (std::array<quint8, 7>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    // A refused write leaves the register as it was.
    ASSERT_EQ(line->exchange("FEFE94E01A010301"
                             "00000000A1"
                             "0302"
                             "11223344556677"
                             "FD",
                             6),
              kRefused);
    // The whole register is compared with the copy taken before the refused write. The A in
    // 00000000A1 is not a BCD digit, so every field must be unchanged.
    EXPECT_EQ(sim->bandRegister(3, 1), r);
}

// Works the other way from the test above: the setters change the state and the read commands must
// report it. 1,840,000 Hz encodes as 00 00 84 01 00, and setSMeter(9) reads back as 00 09.
TEST_F(SimTest, StateSettersShowInTheReplies)
{
    sim->setFrequencyHz(1840000);
    sim->setMode(0x00, 0x03);
    sim->setPower(0);
    sim->setSMeter(9);
    EXPECT_EQ(line->exchange("FEFE94E003FD", 11), fromHex("FEFEE094030000840100FD"));
    EXPECT_EQ(line->exchange("FEFE94E004FD", 8), fromHex("FEFEE094040003FD"));
    EXPECT_EQ(line->exchange("FEFE94E0140AFD", 9), fromHex("FEFEE094140A0000FD"));
    EXPECT_EQ(line->exchange("FEFE94E01502FD", 9), fromHex("FEFEE09415020009FD"));
}

// Inside their bands, in modes the transceiver has, with the data and tone settings it
// leaves the factory with: data off, no tone, both tones 88.5 Hz.
TEST_F(SimTest, BandRegistersStartInsideTheirBandsWithFactoryTones)
{
    // Band edges in kHz, indexed by band number minus one. Band 11 runs from 100 kHz to 30 MHz, so
    // its registers may sit anywhere in that range.
    const int edgesKHz[11][2] = {{1800, 2000},   {3400, 4100},   {6900, 7500},   {9900, 10500},
                                 {13900, 14500}, {17900, 18500}, {20900, 21500}, {24400, 25100},
                                 {28000, 30000}, {50000, 54000}, {100, 30000}};
    for (int band = 1; band <= 11; ++band) {
        for (int reg = 1; reg <= 3; ++reg) {
            const BandRegister r = sim->bandRegister(band, reg);
            // 1000LL keeps the product in long long before it is compared with frequencyHz.
            EXPECT_GE(r.frequencyHz, edgesKHz[band - 1][0] * 1000LL) << band << "/" << reg;
            EXPECT_LE(r.frequencyHz, edgesKHz[band - 1][1] * 1000LL) << band << "/" << reg;
            // Allowed modes are 00 to 05, 07 and 08. Mode 06 is left out, as in the rows where
            // setting it is refused.
            EXPECT_TRUE(r.mode <= 0x05 || r.mode == 0x07 || r.mode == 0x08) << band << "/" << reg;
            EXPECT_EQ(r.further, (std::array<quint8, 7>{0x00, 0x00, 0x08, 0x85, 0x00, 0x08, 0x85}))
                << band << "/" << reg;
            EXPECT_EQ(r.dataMode(), 0);
            EXPECT_EQ(r.toneType(), 0);
            // Tones are held in tenths of a hertz, so 885 is the 88.5 Hz of the factory setting.
            EXPECT_EQ(r.repeaterToneDeciHz(), 885);
            EXPECT_EQ(r.squelchToneDeciHz(), 885);
        }
    }
}

// ---- frames ---------------------------------------------------------------------------

TEST_F(SimTest, LogHoldsEveryFrameAsReceived)
{
    // One write holds, in order: a stray 00 byte; a frame with three FE bytes; a frame to address
    // 95; a frame cut off by the next FE FE; and an S-meter read. Everything arrives at once, so
    // the parser must split the frames itself.
    ASSERT_TRUE(line->writeHex("00FEFEFE94E003FD"
                               "FEFE95E004FD"
                               "FEFE94E0"
                               "04"
                               "FEFE94E01502FD"));
    // Waits until three frames are logged or 2000 ms pass, because the simulator takes the bytes
    // in on its own schedule.
    ASSERT_TRUE(sim->waitForFrames(3, 2000));
    // Leading FE bytes kept, garbage and the broken-off frame not logged, other addresses logged.
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFEFE94E003FD", "FEFE95E004FD", "FEFE94E01502FD"}));
    // Only the frames to this radio were answered, in order.
    EXPECT_EQ(line->read(11 + 9), fromHex("FEFEE094030040071400FD"
                                          "FEFEE09415020120FD"));
    sim->clearLog();
    EXPECT_TRUE(sim->frameLog().isEmpty());
    // After clearLog the count starts from zero again, so one frame cannot appear without a new
    // command.
    EXPECT_FALSE(sim->waitForFrames(1, 50));
}

TEST_F(SimTest, OverlongFrameIsDroppedAndTheNextAnswered)
{
    // 5 header bytes plus 200 data bytes plus FD make a 206-byte frame. The simulator must throw
    // it away whole and still parse the frame that follows.
    QByteArray overlong = fromHex("FEFE94E01A");
    overlong.append(QByteArray(200, '\x11'));
    ASSERT_TRUE(line->write(overlong + fromHex("FD")));
    ASSERT_TRUE(line->writeHex("FEFE94E004FD"));
    EXPECT_EQ(line->read(8), fromHex("FEFEE094040101FD"));
    EXPECT_EQ(sim->frameLog(), QStringList{"FEFE94E004FD"});
}

// The log file is opened for appending: the line written beforehand must survive in front of the
// new frames, one per line.
TEST(SimLogFile, AppendsEachFrameAsALine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("frames.log"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    Options options;
    options.logFile = path;
    SimulatedTransceiver sim(options);
    ASSERT_TRUE(sim.start());
    RawSlave line(sim.portPath());
    ASSERT_TRUE(line.writeHex("FEFE94E003FD"
                              "FEFE94E0140AFD"));
    ASSERT_TRUE(sim.waitForFrames(2, 2000));
    // The file is read back only after stop(), once the simulator has finished with it.
    sim.stop();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("earlier\nFEFE94E003FD\nFEFE94E0140AFD\n"));
}

// A log file that cannot be opened makes start() fail, and errorString names the path.
TEST(SimLogFile, UnwritableFileFailsTheStart)
{
    Options options;
    options.logFile = QStringLiteral("/nonexistent-dir/frames.log");
    SimulatedTransceiver sim(options);
    EXPECT_FALSE(sim.start());
    EXPECT_TRUE(sim.errorString().contains(QStringLiteral("/nonexistent-dir/frames.log")));
}

// ---- power switch ---------------------------------------------------------------------

TEST_F(SimTest, SwitchedOffAnswersOnlyTheLongWakeUp)
{
    // Command 18 with 00 is answered with kAccepted before the radio goes off.
    ASSERT_EQ(line->exchange("FEFE94E01800FD", 6), kAccepted);
    EXPECT_FALSE(sim->isOn());
    // Nothing else is answered, not even a wake-up after the usual two FE bytes.
    ASSERT_TRUE(line->writeHex("FEFE94E003FD"
                               "FEFE94E01801FD"));
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
    EXPECT_FALSE(sim->isOn());
    // The off command, the read and the short wake-up are all logged even though only the first
    // was answered.
    EXPECT_EQ(sim->frameLog().size(), 3);  // heard, logged, not answered
    // Only a wake-up with a long run of FE bytes in front of the address turns the radio back on.
    ASSERT_EQ(line->exchange("FEFEFEFEFEFEFEFEFEFEFEFEFEFEFEFE94E01801FD", 6), kAccepted);
    EXPECT_TRUE(sim->isOn());
    EXPECT_EQ(line->exchange("FEFE94E003FD", 11), fromHex("FEFEE094030040071400FD"));
    // Switched on, a wake-up is simply accepted.
    EXPECT_EQ(line->exchange("FEFE94E01801FD", 6), kAccepted);
}

// setOn(false) from the host side silences the radio just as the 18 00 command does, and
// setOn(true) restores it with its state kept.
TEST_F(SimTest, SetOnFromOutside)
{
    sim->setOn(false);
    ASSERT_TRUE(line->writeHex("FEFE94E003FD"));
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
    sim->setOn(true);
    EXPECT_EQ(line->exchange("FEFE94E003FD", 11), fromHex("FEFEE094030040071400FD"));
}

// ---- faults ---------------------------------------------------------------------------

struct FaultCase {
    const char* name;
    Fault fault;
    const char* command;
    // Hex, with an empty string meaning the test expects no bytes at all.
    const char* reply;  // "" for none
};

// With Echo, the command comes back byte for byte, including its extra FE, before the reply. A
// frame to another address is echoed but still not answered. ShortRegisterReply refuses only the
// register read and leaves other reads as they are.
const FaultCase kFaultCases[] = {
    {"SilenceAnswersNothing", Fault::Silence, "FEFE94E003FD", ""},
    {"SilenceIgnoresSet", Fault::Silence, "FEFE94E0050000000700FD", ""},
    {"EchoBeforeReply", Fault::Echo, "FEFEFE94E003FD",
     "FEFEFE94E003FD"
     "FEFEE094030040071400FD"},
    {"EchoOfAFrameToAnother", Fault::Echo, "FEFE95E003FD", "FEFE95E003FD"},
    {"RefuseRead", Fault::RefuseAll, "FEFE94E003FD", "FEFEE094FAFD"},
    {"RefuseSet", Fault::RefuseAll, "FEFE94E0050000000700FD", "FEFEE094FAFD"},
    {"ShortRegisterRead", Fault::ShortRegisterReply, "FEFE94E01A010501FD", "FEFEE094FAFD"},
    {"ShortRegisterLeavesOtherReads", Fault::ShortRegisterReply, "FEFE94E003FD", "FEFEE094030040071400FD"},
};

class FaultTest : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

// For each fault: the expected bytes, then quiet, then exactly one logged frame. The
// SilenceIgnoresSet and RefuseSet rows send a 7 MHz set, so the unchanged 14,074,000 Hz shows that
// neither applied it. clearFaults must then switch the fault off and bring back the normal mode
// reply.
TEST_P(FaultTest, ChangesTheReply)
{
    sim->setFault(GetParam().fault, true);
    EXPECT_TRUE(sim->fault(GetParam().fault));
    const QByteArray expected = fromHex(GetParam().reply);
    ASSERT_TRUE(line->writeHex(GetParam().command));
    EXPECT_EQ(line->read(int(expected.size())).toHex().toUpper(), expected.toHex().toUpper());
    EXPECT_TRUE(line->readFor(expected.isEmpty() ? kQuietMs : 50).isEmpty());
    EXPECT_EQ(sim->frameLog().size(), 1);
    // Refused or unheard, a set changes nothing.
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    // Switched off again, the normal reply comes back.
    sim->clearFaults();
    EXPECT_FALSE(sim->fault(GetParam().fault));
    EXPECT_EQ(line->exchange("FEFE94E004FD", 8), fromHex("FEFEE094040101FD"));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaultCases), RowName{});

// Noise must be 1 to 4 bytes placed before the reply. It must never contain FE, because an FE
// there could be taken as the start of a frame. Five rounds give the random length a chance to
// vary.
TEST_F(SimTest, NoiseComesBeforeTheReply)
{
    sim->setFault(Fault::Noise, true);
    const QByteArray reply = fromHex("FEFEE094030040071400FD");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(line->writeHex("FEFE94E003FD"));
        // Asks for up to four more bytes than the reply, which is the largest amount of noise
        // allowed.
        QByteArray got = line->read(int(reply.size()) + 4, 500);
        ASSERT_TRUE(got.endsWith(reply)) << got.toHex().toStdString();
        const QByteArray noise = got.left(got.size() - reply.size());
        EXPECT_GE(noise.size(), 1);
        EXPECT_LE(noise.size(), 4);
        EXPECT_FALSE(noise.contains('\xFE')) << noise.toHex().toStdString();
    }
}

// lateReplyMs holds the reply back for 1000 ms. Nothing may come within 200 ms, and the reply must
// not arrive before 1000 ms have passed since the command.
TEST(SimLateReply, ComesAfterTheDelayAndANewCommandReplacesIt)
{
    Options options;
    options.lateReplyMs = 1000;
    SimulatedTransceiver sim(options);
    ASSERT_TRUE(sim.start());
    RawSlave line(sim.portPath());
    sim.setFault(Fault::LateReply, true);

    const auto start = SteadyClock::now();
    ASSERT_TRUE(line.writeHex("FEFE94E003FD"));
    EXPECT_TRUE(line.readFor(200).isEmpty());
    EXPECT_EQ(line.read(11, 3000), fromHex("FEFEE094030040071400FD"));
    EXPECT_GE(msSince(start), 1000);

    // A second command before the first reply went out: only the second is answered.
    ASSERT_TRUE(line.writeHex("FEFE94E003FD"));
    EXPECT_TRUE(line.readFor(200).isEmpty());
    ASSERT_TRUE(line.writeHex("FEFE94E004FD"));
    EXPECT_EQ(line.read(8, 3000), fromHex("FEFEE094040101FD"));
    // The 1200 ms of quiet covers the first command's delay, which shows that its reply was
    // dropped rather than only postponed.
    EXPECT_TRUE(line.readFor(1200).isEmpty());
}

// The broadcast is FE FE 00 94 00 followed by the frequency. The frequency 00 40 07 07 00 is
// 7,074,000 Hz, as set just before, and the frame is 11 bytes long.
TEST_F(SimTest, BroadcastsFrequencyAtRandomMomentsAndStillAnswers)
{
    sim->setFrequencyHz(7074000);
    sim->setFault(Fault::Broadcast, true);
    const QByteArray broadcast = fromHex("FEFE00940000400707"
                                         "00FD");
    QByteArray got = line->readFor(1500);
    // Roughly every 50 to 500 ms: at least two in 1.5 s, and nothing but whole broadcasts.
    ASSERT_GE(got.size(), 2 * broadcast.size());
    // A length that is a whole multiple of the frame, made only of repeats of it, shows that no
    // broadcast was cut off or mixed with other bytes.
    EXPECT_EQ(got.size() % broadcast.size(), 0);
    EXPECT_EQ(got, broadcast.repeated(got.size() / broadcast.size()));

    // A command is still answered, whole, between the broadcasts.
    ASSERT_TRUE(line->writeHex("FEFE94E004FD"));
    got = line->readFor(300);
    EXPECT_TRUE(got.contains(fromHex("FEFEE094040101FD")));
    // Once the reply and every whole broadcast are removed, nothing may be left. So the reply was
    // never split by a broadcast.
    EXPECT_TRUE(got.replace(fromHex("FEFEE094040101FD"), "").replace(broadcast, "").isEmpty());

    // Off again: no more frames.
    sim->setFault(Fault::Broadcast, false);
    // Drains a broadcast that may already have been on its way when the fault was switched off.
    line->readFor(50);
    EXPECT_TRUE(line->readFor(kQuietMs + 300).isEmpty());
}

// A radio that is switched off must stay silent even when the broadcast fault is on.
TEST_F(SimTest, SwitchedOffDoesNotBroadcast)
{
    sim->setOn(false);
    sim->setFault(Fault::Broadcast, true);
    EXPECT_TRUE(line->readFor(700).isEmpty());
}

// ---- pacing ---------------------------------------------------------------------------

struct PacingCase {
    const char* name;
    int bps;
    // When true, the speed is changed on the running simulator. Otherwise the simulator is started
    // again with the speed as an option.
    bool setWhileRunning;
    const char* command;
    int replyLength;
};

const PacingCase kPacing[] = {
    {"Register2400", 2400, false, "FEFE94E01A010501FD", 23},
    {"Frequency1200SetWhileRunning", 1200, true, "FEFE94E003FD", 11},
};

class PacingTest : public SimTest, public ::testing::WithParamInterface<PacingCase> {};

// Register2400 sends 9 bytes and gets 23 back: 32 × 10 × 1000 / 2400 gives at least 133 ms.
// Frequency1200 sends 6 bytes and gets 11: 17 × 10 × 1000 / 1200 gives 141 ms.
TEST_P(PacingTest, ReplyTakesItsWireTime)
{
    const PacingCase& c = GetParam();
    if (c.setWhileRunning) {
        sim->setBitsPerSecond(c.bps);
    } else {
        Options options;
        options.bitsPerSecond = c.bps;
        // startWith replaces both the simulator and the line created by SetUp.
        startWith(options);
    }
    const int commandLength = int(fromHex(c.command).size());
    const auto start = SteadyClock::now();
    const QByteArray reply = line->exchange(c.command, c.replyLength, 5000);
    const qint64 elapsed = msSince(start);
    ASSERT_EQ(reply.size(), c.replyLength);
    // The reply starts once the command is in, and both take ten bits a byte.
    EXPECT_GE(elapsed, (commandLength + c.replyLength) * 10 * 1000 / c.bps);
}

INSTANTIATE_TEST_SUITE_P(Pacing, PacingTest, ::testing::ValuesIn(kPacing), RowName{});

TEST_F(SimTest, PacedBytesArriveSpreadOut)
{
    sim->setBitsPerSecond(300);  // 33 ms a byte: the rest of the reply is long in coming
    ASSERT_TRUE(line->writeHex("FEFE94E01A010501FD"));
    // The first byte comes alone: the rest is still on the wire.
    const QByteArray first = line->read(1, 3000);
    ASSERT_EQ(first.size(), 1);
    char buf[64];
    // A single direct read on the descriptor takes whatever arrived right after the first byte.
    // Fewer than the 22 remaining bytes shows that the reply is sent byte by byte at the line's
    // pace, not written all at once.
    const ssize_t rest = ::read(line->fd(), buf, sizeof buf);
    EXPECT_LT(rest, 22);
    QByteArray reply = first;
    if (rest > 0)
        reply.append(buf, int(rest));
    // The rest of the 23-byte register reply is then collected normally and compared whole.
    reply += line->read(23 - int(reply.size()), 3000);
    EXPECT_EQ(reply, fromHex("FEFEE0941A010501"
                             "0040071400"
                             "0101"
                             "00000885000885"
                             "FD"));
}

// ---- the port -------------------------------------------------------------------------

// Raw from the start, as a serial line is. (That the serial side sets a cooked line up
// itself is the serial line's own tests' business.)
TEST(SimPort, FreshLineIsRaw)
{
    SimulatedTransceiver sim;
    ASSERT_TRUE(sim.start());
    // false opens the line without changing its settings, so the flags checked below are the ones
    // the simulator itself set.
    RawSlave untouched(sim.portPath(), false);
    ASSERT_TRUE(untouched.isOpen());
    termios tio{};
    ASSERT_EQ(::tcgetattr(untouched.fd(), &tio), 0);
    // No canonical input, no echo, no signal characters and no extended input processing. Any one
    // of these would change or hold back CI-V bytes.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

// While nobody has set the line up, what the simulator sends must not come back to it
// as received: its log holds only what a controller sent.
TEST(SimPort, ItsOwnBroadcastsAreNotLoggedAsReceived)
{
    // The controller side is opened without setting up the line. An echo of the simulator's own
    // output could then come back to it as input, and the log must not record it.
    SimulatedTransceiver sim;
    ASSERT_TRUE(sim.start());
    sim.setTransceive(20);
    // Opened without touching the line's settings, as if nobody held it.
    RawSlave untouched(sim.portPath(), false);
    ASSERT_TRUE(untouched.isOpen());
    // Five bytes are enough to show that a broadcast header went out before the line is used.
    EXPECT_EQ(untouched.read(5, 3000), fromHex("FEFE009400"));  // a broadcast went out
    sim.setTransceive(0);
    // The controller's frame comes in after any echo of the broadcasts before it.
    ASSERT_TRUE(untouched.writeHex("FEFE94E003FD"));
    ASSERT_TRUE(sim.waitForFrames(1, 3000));
    EXPECT_EQ(sim.frameLog(), QStringList{QStringLiteral("FEFE94E003FD")});
}

// Each instance gets its own symbolic link to its own pseudo-terminal. stop() removes the link's
// directory, while the other instance's link stays in place.
TEST(SimPort, PathIsAStableLinkUniquePerInstance)
{
    SimulatedTransceiver a, b;
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    const QFileInfo ia(a.portPath()), ib(b.portPath());
    EXPECT_TRUE(ia.isSymLink());
    EXPECT_EQ(ia.symLinkTarget(), a.slavePath());
    EXPECT_NE(ia.fileName(), ib.fileName());  // serial libraries lock by base name
    EXPECT_NE(a.slavePath(), b.slavePath());
    const QString dir = ia.absolutePath();
    a.stop();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_TRUE(QFileInfo::exists(b.portPath()));
}

// Destroying a started simulator without calling stop() must also remove the port's directory.
TEST(SimPort, DestructorRemovesThePort)
{
    QString dir;
    {
        SimulatedTransceiver sim;
        ASSERT_TRUE(sim.start());
        dir = QFileInfo(sim.portPath()).absolutePath();
        EXPECT_TRUE(QFileInfo::exists(dir));
    }
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST_F(SimTest, HangUpIsSeenAndThePathWorksAgain)
{
    // hangUp runs on its own thread so the checks below can look at the down period while the call
    // is still running. After the join the port must be up again.
    std::thread hangUp([this] { sim->hangUp(800); });

    const RawSlave::HangUp h = line->waitForHangUp(2000);
    // Linux gives POLLHUP and end-of-file; some systems give EIO instead.
    EXPECT_TRUE(h.pollHup);
    EXPECT_TRUE(h.readResult == 0 || (h.readResult < 0 && h.readErrno == EIO))
        << h.readResult << " errno " << h.readErrno;

    // While down the path leads nowhere.
    EXPECT_FALSE(sim->isPortUp());
    RawSlave duringDown(sim->portPath());
    EXPECT_FALSE(duringDown.isOpen());
    // While the port is down its link is gone, so opening the path fails with ENOENT rather than
    // reaching an old terminal.
    EXPECT_EQ(duringDown.openErrno(), ENOENT);

    hangUp.join();
    EXPECT_TRUE(sim->isPortUp());
    // After the hang-up the link points at the current slave path.
    EXPECT_EQ(QFileInfo(sim->portPath()).symLinkTarget(), sim->slavePath());
    RawSlave again(sim->portPath());
    ASSERT_TRUE(again.isOpen());
    EXPECT_EQ(again.exchange("FEFE94E003FD", 11), fromHex("FEFEE094030040071400FD"));
    // The old descriptor stays dead.
    EXPECT_LE(line->waitForHangUp(0).readResult, 0);
}

// Once the frames it was given are dealt with, only a busy loop would use CPU time. On a
// loaded machine that work can lag well behind the writes, so wait for the log to stand
// still rather than for a fixed time.
void waitUntilSettled(const SimulatedTransceiver& sim)
{
    // Polls the log every 20 ms and returns once its size has stayed the same for 300 ms. It gives
    // up with a failure after 20 s. Starting seen at -1 makes the first poll always count as a
    // change.
    const auto start = SteadyClock::now();
    qsizetype seen = -1;
    auto stillSince = SteadyClock::now();
    while (msSince(start) < 20000) {
        const qsizetype now = sim.frameLog().size();
        if (now != seen) {
            seen = now;
            stillSince = SteadyClock::now();
        } else if (msSince(stillSince) >= 300) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the simulator was still taking frames after 20 s";
}

struct IdleCase {
    const char* name;
    std::function<void(std::unique_ptr<RawSlave>&)> situation;
};

// Resetting the pointer closes the controller's descriptor. The 10,000 writes ignore their
// results, because writes may fail once the terminal's buffers are full.
const IdleCase kIdle[] = {
    {"ClientClosedItsSide", [](std::unique_ptr<RawSlave>& line) { line.reset(); }},
    {"NobodyReadsTheReplies",
     [](std::unique_ptr<RawSlave>& line) {
         // Far more replies than the terminal holds: the simulator must wait, not retry,
         // and stop listening rather than queue without end.
         for (int i = 0; i < 10000; ++i)
             line->writeHex("FEFE94E003FD");
     }},
};

class SimIdleTest : public SimTest, public ::testing::WithParamInterface<IdleCase> {};

// After the situation has settled, the process may use less than 100 ms of CPU in 500 ms, which is
// under a fifth of one core. The test then reopens the line if it was closed.
TEST_P(SimIdleTest, DoesNotSpin)
{
    GetParam().situation(line);
    waitUntilSettled(*sim);
    const double before = CpuMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(CpuMilliseconds() - before, 100.0);
    // And it still answers, after whatever it still had to send.
    if (!line)
        line = std::make_unique<RawSlave>(sim->portPath());
    // With its queue full the simulator stops listening, so the command may have to wait
    // until the replies before it were read.
    const QByteArray mode = fromHex("FEFEE094040101FD");
    QByteArray got;
    bool sent = false;
    const auto start = SteadyClock::now();
    // The short-circuit in sent means the command is written until one write succeeds and never
    // again after that. Reads of up to 64 KiB drain the backlog of replies until the mode reply
    // ends the data or 10 s pass.
    while (!got.endsWith(mode) && msSince(start) < 10000) {
        sent = sent || line->writeHex("FEFE94E004FD");
        got += line->read(64 * 1024, 100);
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(got.endsWith(mode));
}

INSTANTIATE_TEST_SUITE_P(Idle, SimIdleTest, ::testing::ValuesIn(kIdle), RowName{});

// The same object must start again after stop() and answer on a fresh descriptor.
TEST_F(SimTest, StopAndStartAgain)
{
    sim->stop();
    EXPECT_FALSE(sim->isPortUp());
    ASSERT_TRUE(sim->start());
    RawSlave again(sim->portPath());
    ASSERT_TRUE(again.isOpen());
    EXPECT_EQ(again.exchange("FEFE94E004FD", 8), fromHex("FEFEE094040101FD"));
}

}  // namespace
