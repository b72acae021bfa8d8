// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's memory channels through a raw descriptor on its line: the channels it
// starts with, blank answers, writes taken whole or refused, selection, memory mode,
// memory to VFO and back, and the fault that corrupts a write.
#include "tests/sim/SimFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using civsim::Fault;

namespace {
using civtest::PrintTo;

// Spelled out by hand: split/mark, then per side frequency (least significant pair
// first), mode, filter, data and tone, two tones; then the name.
const char* const kDigi40 = "00"
                            "0040070700"
                            "010110"
                            "000885000885"
                            "0040070700"
                            "010110"
                            "000885000885"
                            "444947492034304D2020";
// Channel 2's starting record, laid out like channel 1's.
const char* const kDigi20 = "00"
                            "0040071400"
                            "010110"
                            "000885000885"
                            "0040071400"
                            "010110"
                            "000885000885"
                            "444947492032304D2020";
const char* const kSsb10 = "00"
                           "0000402800"
                           "010100"
                           "000885000885"
                           "0000402800"
                           "010100"
                           "000885000885"
                           "31304D20535342202020";
// Channel 4 starts as the only one with a nonzero first byte, and its two sides differ in
// frequency and in one setting byte.
const char* const kRepeater = "10"
                              "0000622900"
                              "050100"
                              "000885000885"
                              "0000522900"
                              "050101"
                              "000885000885"
                              "31304D20525054202020";
// A channel to write: CW-R receive, RTTY-R transmit, mark *3, tone squelch 254.1 Hz.
const char* const kWritten = "03"
                             "0000020700"
                             "070302"
                             "000670002541"
                             "0000030700"
                             "080101"
                             "000885000885"
                             "4E4F5445205E7E202020";

// Empty hex gives an empty array, which the field test uses for its "as written" row.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Comparisons are made on these hex strings, so a failure prints the bytes readably.
std::string hexOf(const QByteArray& b)
{
    return b.toHex().toUpper().toStdString();
}

struct Step {
    std::string command;
    std::string reply;
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
};

const std::string FB = "FEFEE094FBFD";
const std::string FA = "FEFEE094FAFD";

// Channels go as four digits in two bytes, "0001" to "0101"; the refused cases show that "0000",
// "0102" and hex letters are out.
std::string readFrame(const char* ch)
{
    return std::string("FEFE94E01A00") + ch + "FD";
}
std::string answer(const char* ch, const char* data)
{
    // The expected reply repeats the channel number, followed by either the record or a single FF
    // byte for a blank channel.
    return std::string("FEFEE0941A00") + ch + data + "FD";
}
// A record is 39 bytes: one split/mark byte, two sides of 14 bytes each, and a 10-byte name. Any
// other length is refused.
std::string writeFrame(const char* ch, const std::string& record)
{
    return std::string("FEFE94E01A00") + ch + record + "FD";
}

const ScriptCase kScripts[] = {
    {"FilledAtTheStart",
     {{readFrame("0001"), answer("0001", kDigi40)},
      {readFrame("0002"), answer("0002", kDigi20)},
      {readFrame("0003"), answer("0003", kSsb10)},
      {readFrame("0004"), answer("0004", kRepeater)}}},
    {"BlankChannelsAnswerFF",
     {{readFrame("0005"), answer("0005", "FF")},
      {readFrame("0099"), answer("0099", "FF")},
      {readFrame("0100"), answer("0100", "FF")},
      {readFrame("0101"), answer("0101", "FF")}}},
    {"WriteReadClear",
     {{writeFrame("0005", kWritten), FB},
      {readFrame("0005"), answer("0005", kWritten)},
      {"FEFE94E01A000005FFFD", FB},
      {readFrame("0005"), answer("0005", "FF")},
      // Clearing a blank channel is no error.
      {"FEFE94E01A000005FFFD", FB}}},
    {"ScanEdgesTakeRecords",
     {{writeFrame("0101", kWritten), FB},
      {readFrame("0101"), answer("0101", kWritten)},
      {readFrame("0100"), answer("0100", "FF")}}},
    {"ChannelNumbersOutsideRefused",
     {{readFrame("0000"), FA},
      {readFrame("0102"), FA},
      {readFrame("000A"), FA},
      {readFrame("0A00"), FA},
      {writeFrame("0000", kWritten), FA},
      {"FEFE94E01A0000FD", FA},
      {"FEFE94E01A00FD", FA},
      {"FEFE94E0080000FD", FA},
      {"FEFE94E0080102FD", FA},
      {"FEFE94E00800FD", FA},
      {"FEFE94E008000101FD", FA}}},
    {"WrongLengthsRefused",
     {{writeFrame("0005", std::string(kWritten).substr(0, 76)), FA},
      {writeFrame("0005", std::string(kWritten) + "20"), FA},
      {"FEFE94E01A000005FFFFFD", FA},
      {"FEFE94E01A00000500FD", FA},
      {readFrame("0005"), answer("0005", "FF")}}},
    {"VfoToTheSelectedChannelAndBack",
     // Both VFOs start on 14.074 MHz USB filter 1, data off.
     {{"FEFE94E0080005FD", FB},
      {"FEFE94E009FD", FB},
      {readFrame("0005"), answer("0005", "00"
                                         "0040071400"
                                         "010100"
                                         "000885000885"
                                         "0040071400"
                                         "010100"
                                         "000885000885"
                                         "20202020202020202020")},
      {"FEFE94E00BFD", FB},
      {readFrame("0005"), answer("0005", "FF")},
      // Nothing to load from a blank channel.
      {"FEFE94E00AFD", FA},
      {"FEFE94E0080004FD", FB},
      {"FEFE94E00AFD", FB},
      {"FEFE94E003FD", "FEFEE094030000622900FD"},
      {"FEFE94E004FD", "FEFEE094040501FD"},
      {"FEFE94E02501FD", "FEFEE09425010000522900FD"},
      {"FEFE94E00FFD", "FEFEE0940F01FD"}}},
    {"VfoToMemoryKeepsTonesNameAndMark",
     {{writeFrame("0007", kWritten), FB},
      {"FEFE94E0080007FD", FB},
      {"FEFE94E009FD", FB},
      {readFrame("0007"), answer("0007", "03"
                                         "0040071400"
                                         "010102"
                                         "000670002541"
                                         "0040071400"
                                         "010101"
                                         "000885000885"
                                         "4E4F5445205E7E202020")}}},
    {"CommandsWithDataRefused", {{"FEFE94E00900FD", FA}, {"FEFE94E00A00FD", FA}, {"FEFE94E00B00FD", FA}}},
};

class MemoryScriptTest : public SimTest, public ::testing::WithParamInterface<ScriptCase> {};

// The steps share one simulator, so a write shows in the reads after it.
TEST_P(MemoryScriptTest, EveryExchangeGetsItsReply)
{
    for (const Step& step : GetParam().steps) {
        const QByteArray expected = fromHex(QString::fromStdString(step.reply));
        // `exchange` reads exactly as many bytes as the expected reply holds, so a longer reply
        // would show up in the emptiness check below.
        EXPECT_EQ(hexOf(line->exchange(step.command.c_str(), int(expected.size()))), hexOf(expected)) << step.command;
    }
    // No stray bytes are left for 50 ms after the last reply.
    EXPECT_TRUE(line->readFor(50).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Memory, MemoryScriptTest, ::testing::ValuesIn(kScripts), RowName{});

// --- A record with one field out of its range is refused whole ---

struct FieldCase {
    std::string name;
    // The offsets follow the record layout: 0 is split/mark, 1 and 15 are the two frequencies, 6
    // and 20 the modes, 7 and 21 the filters, 8 and 22 data and tone type, 9 to 14 and 23 to 28
    // the tones, and 29 to 38 the name.
    int offset;  // into kWritten
    const char* bytes;
    bool accepted;
};

class MemoryFieldTest : public SimTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(MemoryFieldTest, StoresOnlyARecordOfFieldsInRange)
{
    const FieldCase& c = GetParam();
    QByteArray record = bytes(kWritten);
    const QByteArray patch = bytes(c.bytes);
    // The patch overwrites bytes in place, keeping the record at 39 bytes; an empty patch leaves
    // `kWritten` as it is.
    record.replace(c.offset, patch.size(), patch);
    // Channel 9 starts blank, so after a refusal it must still be empty.
    const QByteArray frame = fromHex("FEFE94E01A000009") + record + fromHex("FD");
    ASSERT_TRUE(line->write(frame));
    EXPECT_EQ(hexOf(line->read(6)), hexOf(c.accepted ? kAccepted : kRefused));
    const auto stored = sim->memoryChannel(9);
    if (c.accepted) {
        ASSERT_TRUE(stored);
        EXPECT_EQ(hexOf(*stored), hexOf(record));
    } else {
        // One bad field refuses the whole record, and nothing of it is stored.
        EXPECT_FALSE(stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Memory, MemoryFieldTest,
    ::testing::Values(
        FieldCase{"as written", 0, "", true}, FieldCase{"split on mark 3", 0, "13", true},
        FieldCase{"split 2", 0, "23", false}, FieldCase{"mark 4", 0, "04", false},
        FieldCase{"lowest frequency", 1, "0000030000", true}, FieldCase{"below the range", 1, "9999020000", false},
        FieldCase{"highest frequency", 15, "0000807400", true}, FieldCase{"above the range", 15, "0100807400", false},
        FieldCase{"frequency hex letter", 3, "0A", false}, FieldCase{"mode 06", 6, "06", false},
        FieldCase{"mode 09", 20, "09", false}, FieldCase{"filter 00", 7, "00", false},
        FieldCase{"filter 04", 21, "04", false}, FieldCase{"data 2", 8, "22", false},
        FieldCase{"tone type 3", 22, "13", false}, FieldCase{"tone 9999.9", 9, "099999", true},
        FieldCase{"tone 10000.0", 12, "100000", false}, FieldCase{"tone hex letter", 25, "0F", false},
        FieldCase{"name with a tilde", 29, "7E", true}, FieldCase{"name with DEL", 29, "7F", false},
        FieldCase{"name with a control byte", 38, "1F", false}, FieldCase{"name beyond ASCII", 33, "C9", false}),
    RowName{});

// --- Selection and memory mode ---

TEST_F(SimTest, MemoryModeOnWith08AndOffWithEitherVfo)
{
    EXPECT_FALSE(sim->memoryMode());
    // 08 with no channel turns memory mode on.
    EXPECT_EQ(line->exchange("FEFE94E008FD", 6), kAccepted);
    EXPECT_TRUE(sim->memoryMode());
    // Selecting a channel keeps the mode as it is.
    EXPECT_EQ(line->exchange("FEFE94E0080100FD", 6), kAccepted);
    EXPECT_EQ(sim->selectedChannel(), 100);
    EXPECT_TRUE(sim->memoryMode());
    // Selecting either VFO, with 07 00 here or 07 01 below, leaves memory mode.
    EXPECT_EQ(line->exchange("FEFE94E00700FD", 6), kAccepted);
    EXPECT_FALSE(sim->memoryMode());
    EXPECT_EQ(line->exchange("FEFE94E008FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E00701FD", 6), kAccepted);
    EXPECT_FALSE(sim->memoryMode());
    EXPECT_TRUE(sim->vfoBSelected());
}

TEST_F(SimTest, MemoryToVfoLeavesMemoryMode)
{
    EXPECT_EQ(line->exchange("FEFE94E008FD", 6), kAccepted);
    // Channel 1 holds `kDigi40`, so loading it gives 7.074 MHz with data on filter 1 and no split.
    EXPECT_EQ(line->exchange("FEFE94E0080001FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E00AFD", 6), kAccepted);
    EXPECT_FALSE(sim->memoryMode());
    EXPECT_EQ(sim->frequencyHz(), 7'074'000);
    EXPECT_EQ(sim->dataMode(), 0x01);
    EXPECT_EQ(sim->dataFilter(), 0x01);
    EXPECT_FALSE(sim->split());
}

TEST_F(SimTest, MemoryAccessorsReadAndSetTheRawRecord)
{
    EXPECT_EQ(hexOf(sim->memoryChannel(1).value_or(QByteArray())), hexOf(bytes(kDigi40)));
    EXPECT_FALSE(sim->memoryChannel(5));
    // Channel 0 and channel 102 lie outside 1 to 101 and read as nothing.
    EXPECT_FALSE(sim->memoryChannel(0));
    EXPECT_FALSE(sim->memoryChannel(102));
    // Unchecked: a record the transceiver would refuse is answered as stored.
    QByteArray bad = bytes(kWritten);
    // Offset 6 is the receive mode, and 0x06 is the value the field test shows a write refuses.
    bad[6] = char(0x06);
    // The setter stores without the write's checks, and the radio then hands the record back as
    // stored.
    EXPECT_TRUE(sim->setMemoryChannel(5, bad));
    // The reply is 48 bytes: an 8-byte header, the 39-byte record and the closing FD.
    const QByteArray reply = line->exchange("FEFE94E01A000005FD", 48);
    EXPECT_EQ(hexOf(reply), hexOf(fromHex("FEFEE0941A000005") + bad + fromHex("FD")));
    EXPECT_TRUE(sim->setMemoryChannel(1, std::nullopt));
    EXPECT_FALSE(sim->memoryChannel(1));
    // A 38-byte record is one byte short and is refused; channel 2 keeps its starting record.
    EXPECT_FALSE(sim->setMemoryChannel(2, bad.left(38)));
    EXPECT_FALSE(sim->setMemoryChannel(102, bad));
    EXPECT_TRUE(sim->memoryChannel(2));
}

TEST_F(SimTest, CorruptingFaultStoresAWriteWithOneByteChanged)
{
    // With this fault on, a write is still accepted, but what is stored differs from what was
    // sent.
    sim->setFault(Fault::MemoryWriteCorrupt, true);
    const QByteArray record = bytes(kWritten);
    ASSERT_TRUE(line->write(fromHex("FEFE94E01A000009") + record + fromHex("FD")));
    EXPECT_EQ(line->read(6), kAccepted);
    const auto stored = sim->memoryChannel(9);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), record.size());
    int changed = 0;
    // The bytes are compared one by one to count how many differ from the record sent.
    for (int i = 0; i < record.size(); ++i)
        changed += (*stored)[i] != record[i] ? 1 : 0;
    EXPECT_EQ(changed, 1);
    // Still a record the transceiver would hand back: only the read-back shows it.
    EXPECT_EQ(hexOf(line->exchange("FEFE94E01A000009FD", 48)),
              hexOf(fromHex("FEFEE0941A000009") + *stored + fromHex("FD")));
    // With the fault off again, the same write is stored exactly as sent.
    sim->setFault(Fault::MemoryWriteCorrupt, false);
    ASSERT_TRUE(line->write(fromHex("FEFE94E01A000009") + record + fromHex("FD")));
    EXPECT_EQ(line->read(6), kAccepted);
    EXPECT_EQ(hexOf(sim->memoryChannel(9).value_or(QByteArray())), hexOf(record));
}

}  // namespace
