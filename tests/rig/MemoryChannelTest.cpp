// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channel record: every field at its edges and one past, records refused
// whole, channel numbers, and the per-field differences.
#include "rig/MemoryChannel.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
using civtest::PrintTo;

using rig::ChannelSide;
using rig::TMemoryChannel;
using rig::ToneType;

// Channel 12, split, mark *2, a repeater with different tones on each side.
TMemoryChannel reference()
{
    // The same channel as repeater() in the CSV tests; kReferenceHex is its 39-byte record.
    TMemoryChannel c;
    c.number = 12;
    c.blank = false;
    c.split = true;
    c.selectMark = 2;
    c.rx = ChannelSide{29'620'000, 0x05, 2, false, ToneType::Tsql, 885, 1230};
    c.tx = ChannelSide{29'520'000, 0x05, 1, true, ToneType::Tone, 670, 2541};
    c.name = QStringLiteral("10M RPT");
    return c;
}

// The same, as the transceiver stores it, spelled out by hand.
const char* const kReferenceHex = "12"
                                  "0000622900"
                                  "050202"
                                  "000885"
                                  "001230"
                                  "0000522900"
                                  "050111"
                                  "000670"
                                  "002541"
                                  "31304D20525054202020";

// The bytes of kReferenceHex, 39 in all; the record cases below overwrite some of these bytes to
// change one field.
QByteArray referenceBytes()
{
    return QByteArray::fromHex(kReferenceHex);
}

// A view of the array's bytes with no copy: it is valid only while b lives, which holds for
// span(referenceBytes()) because the temporary lasts to the end of the full call.
std::span<const quint8> span(const QByteArray& b)
{
    return {reinterpret_cast<const quint8*>(b.constData()), static_cast<std::size_t>(b.size())};
}

QString hexOf(const rig::ChannelRecord& r)
{
    // Upper-case hex, so a failed comparison shows which bytes differ.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size())).toHex().toUpper());
}

TEST(ChannelRecord, EncodesEveryFieldInItsPlace)
{
    // The hand-written reference must be exactly one record long before its bytes are compared.
    EXPECT_EQ(referenceBytes().size(), rig::kChannelRecordBytes);
    EXPECT_EQ(hexOf(rig::EncodeChannelRecord(reference())), QString::fromLatin1(kReferenceHex).toUpper());
}

TEST(ChannelRecord, DecodesEveryFieldFromItsPlace)
{
    rig::ChannelFault why;
    // On refusal, why is filled with the field and the reason, and both are printed if the
    // assertion fails.
    const auto c = rig::DecodeChannelRecord(12, span(referenceBytes()), &why);
    ASSERT_TRUE(c) << why.field.toStdString() << " " << why.reason.toStdString();
    EXPECT_EQ(*c, reference());
}

TEST(ChannelRecord, FFAloneIsABlankChannel)
{
    // A record of the single byte FF decodes as a blank channel, and the number comes from the
    // argument, here 100 (P1).
    const QByteArray ff = QByteArray::fromHex("FF");
    const auto c = rig::DecodeChannelRecord(100, span(ff));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->blank);
    EXPECT_EQ(c->number, 100);
}

// --- The value's fields at their edges ---

struct FieldEdge {
    // A change to the reference channel and the field CheckChannel must name, empty when the
    // changed channel must pass.
    std::string name;
    std::function<void(TMemoryChannel&)> change;
    QString field;  // "" when the channel passes
};

class FieldEdgeTest : public ::testing::TestWithParam<FieldEdge> {};

TEST_P(FieldEdgeTest, PassesAtTheEdgeAndNamesTheFieldOnePast)
{
    const FieldEdge& e = GetParam();
    TMemoryChannel c = reference();
    e.change(c);
    // CheckChannel returns an empty optional when the channel passes and otherwise the first field
    // it refuses.
    const auto fault = rig::CheckChannel(c);
    if (e.field.isEmpty()) {
        ASSERT_FALSE(fault) << fault->field.toStdString() << " " << fault->reason.toStdString();
        EXPECT_EQ(rig::ChannelError(c), QString());
        // What passes goes through the record and back unchanged.
        const rig::ChannelRecord r = rig::EncodeChannelRecord(c);
        const auto back = rig::DecodeChannelRecord(c.number, r);
        ASSERT_TRUE(back);
        // Comparing by ChannelDifferences lets a name's trailing blanks, which do not count as a
        // difference, disappear in the record.
        EXPECT_EQ(rig::ChannelDifferences(*back, c), QStringList());
    } else {
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->field, e.field);
        // ChannelError prints the field after ": " and before a blank, as in "channel 12: rx_mode
        // 06 ...", so this looks for the field name in that spot alone.
        EXPECT_TRUE(rig::ChannelError(c).contains(QStringLiteral(": ") + e.field + u' '))
            << rig::ChannelError(c).toStdString();
    }
}

// Each range is tried at its last good value and one past: channels 1 to 101 (P2), 30000 to
// 74800000 Hz, filters 1 to 3, tones 0 to 99999 tenths, marks 0 to 3, and names of at most 10
// characters from blank to tilde. Mode 0x06 is refused although 0x05 and 0x08 pass.
INSTANTIATE_TEST_SUITE_P(
    Channel, FieldEdgeTest,
    ::testing::Values(
        FieldEdge{"channel 1", [](TMemoryChannel& c) { c.number = 1; }, ""},
        FieldEdge{"channel P2", [](TMemoryChannel& c) { c.number = 101; }, ""},
        FieldEdge{"channel 0", [](TMemoryChannel& c) { c.number = 0; }, "channel"},
        FieldEdge{"channel 102", [](TMemoryChannel& c) { c.number = 102; }, "channel"},
        FieldEdge{"lowest rx frequency", [](TMemoryChannel& c) { c.rx.frequencyHz = 30'000; }, ""},
        FieldEdge{"below the rx range", [](TMemoryChannel& c) { c.rx.frequencyHz = 29'999; }, "rx_hz"},
        FieldEdge{"highest tx frequency", [](TMemoryChannel& c) { c.tx.frequencyHz = 74'800'000; }, ""},
        FieldEdge{"above the tx range", [](TMemoryChannel& c) { c.tx.frequencyHz = 74'800'001; }, "tx_hz"},
        FieldEdge{"mode RTTY-R", [](TMemoryChannel& c) { c.rx.mode = 0x08; }, ""},
        FieldEdge{"mode 06", [](TMemoryChannel& c) { c.rx.mode = 0x06; }, "rx_mode"},
        FieldEdge{"mode 09", [](TMemoryChannel& c) { c.tx.mode = 0x09; }, "tx_mode"},
        FieldEdge{"filter 3", [](TMemoryChannel& c) { c.rx.filter = 3; }, ""},
        FieldEdge{"filter 0", [](TMemoryChannel& c) { c.rx.filter = 0; }, "rx_filter"},
        FieldEdge{"filter 4", [](TMemoryChannel& c) { c.tx.filter = 4; }, "tx_filter"},
        FieldEdge{"tone type 3", [](TMemoryChannel& c) { c.rx.tone = static_cast<ToneType>(3); }, "rx_tone"},
        FieldEdge{"tone 0.0 Hz", [](TMemoryChannel& c) { c.rx.repeaterToneDeciHz = 0; }, ""},
        FieldEdge{"tone 9999.9 Hz", [](TMemoryChannel& c) { c.tx.squelchToneDeciHz = 99'999; }, ""},
        FieldEdge{"tone 10000.0 Hz", [](TMemoryChannel& c) { c.tx.squelchToneDeciHz = 100'000; }, "tx_tsql_hz"},
        FieldEdge{"tone below zero", [](TMemoryChannel& c) { c.rx.repeaterToneDeciHz = -1; }, "rx_tone_hz"},
        FieldEdge{"select 0", [](TMemoryChannel& c) { c.selectMark = 0; }, ""},
        FieldEdge{"select 3", [](TMemoryChannel& c) { c.selectMark = 3; }, ""},
        FieldEdge{"select 4", [](TMemoryChannel& c) { c.selectMark = 4; }, "select"},
        FieldEdge{"select below zero", [](TMemoryChannel& c) { c.selectMark = -1; }, "select"},
        FieldEdge{"name of 10", [](TMemoryChannel& c) { c.name = QStringLiteral("ABCDEFGHI~"); }, ""},
        FieldEdge{"name empty", [](TMemoryChannel& c) { c.name.clear(); }, ""},
        FieldEdge{"name of 11", [](TMemoryChannel& c) { c.name = QStringLiteral("ABCDEFGHIJK"); }, "name"},
        FieldEdge{"name with a tab", [](TMemoryChannel& c) { c.name = QStringLiteral("A\tB"); }, "name"},
        FieldEdge{"name beyond ASCII", [](TMemoryChannel& c) { c.name = QStringLiteral("CAF\u00C9"); }, "name"}),
    RowName{});

// A blank channel has nothing to check but its number.
TEST(CheckChannel, BlankIsCheckedForItsNumberAlone)
{
    // Once blank is set, a bad mode and a long name are not looked at; only the number is checked.
    TMemoryChannel c = reference();
    c.blank = true;
    c.rx.mode = 0x06;
    c.name = QStringLiteral("far too long a name");
    EXPECT_FALSE(rig::CheckChannel(c));
    c.number = 102;
    ASSERT_TRUE(rig::CheckChannel(c));
    EXPECT_EQ(rig::CheckChannel(c)->field, "channel");
}

TEST(ChannelError, NamesTheChannelTheFieldAndWhy)
{
    TMemoryChannel c = reference();
    c.rx.mode = 0x06;
    // The message is the channel text, the field, the value as stored (the mode as two hex digits)
    // and the reason with the allowed values.
    EXPECT_EQ(rig::ChannelError(c), "channel 12: rx_mode 06 is not a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R)");
    c = reference();
    c.number = 100;
    c.tx.frequencyHz = 80'000'000;
    // Channel 100 appears as P1 in the message.
    EXPECT_EQ(rig::ChannelError(c), "channel P1: tx_hz 80000000 is outside 30000..74800000 Hz");
}

// --- Records refused whole ---

struct RecordCase {
    // A named decode case; offset -1 means the data is given whole, not patched into the
    // reference.
    std::string name;
    int offset;  // where `bytes` go into the reference record; -1: `bytes` are the data
    const char* bytes;
    QString field;  // "" when the record is taken
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, TakesTheWholeRecordOrNothing)
{
    const RecordCase& c = GetParam();
    QByteArray data = referenceBytes();
    const QByteArray bytes = QByteArray::fromHex(c.bytes);
    // replace() overwrites as many bytes as it inserts, so the record keeps its length unless the
    // whole data is replaced.
    if (c.offset < 0)
        data = bytes;
    else
        data.replace(c.offset, bytes.size(), bytes);
    rig::ChannelFault why;
    const auto decoded = rig::DecodeChannelRecord(12, span(data), &why);
    if (c.field.isEmpty()) {
        // An empty field means the record must be accepted, and on failure why tells which field
        // was refused.
        ASSERT_TRUE(decoded) << why.field.toStdString() << " " << why.reason.toStdString();
        // Taken as stored: encoding gives the same bytes back.
        EXPECT_EQ(hexOf(rig::EncodeChannelRecord(*decoded)), QString::fromLatin1(data.toHex().toUpper()));
    } else {
        EXPECT_FALSE(decoded);
        EXPECT_EQ(why.field, c.field) << why.reason.toStdString();
    }
}

// Only exactly 39 bytes or the single byte FF are taken. Offsets follow the fields the cases name:
// byte 0 holds both split and the select mark, 1 to 5 rx_hz, 6 mode, 7 filter, 8 data and tone
// type, 9 to 14 the two tones, 15 to 28 the same for tx, and 29 on the name. A digit above 9 in
// either half of a byte of any number field is refused.
INSTANTIATE_TEST_SUITE_P(
    Reply, RecordTest,
    ::testing::Values(
        RecordCase{"as stored", 0, "", ""}, RecordCase{"empty", -1, "", "record"},
        RecordCase{"38 bytes", -1, "120000622900050202000885001230000052290005011100067000254131304D205250542020",
                   "record"},
        RecordCase{"40 bytes", -1, "120000622900050202000885001230000052290005011100067000254131304D2052505420202020",
                   "record"},
        RecordCase{"FF twice", -1, "FFFF", "record"}, RecordCase{"one byte not FF", -1, "00", "record"},
        RecordCase{"split 2", 0, "22", "split"}, RecordCase{"split off mark 3", 0, "03", ""},
        RecordCase{"mark 4", 0, "14", "select"}, RecordCase{"lowest frequency", 1, "0000030000", ""},
        RecordCase{"below the range", 1, "9999020000", "rx_hz"}, RecordCase{"highest frequency", 1, "0000807400", ""},
        RecordCase{"above the range", 1, "0100807400", "rx_hz"},
        RecordCase{"hex letter in the 1 Hz pair", 1, "0A", "rx_hz"},
        RecordCase{"hex letter in the top pair", 5, "A0", "rx_hz"}, RecordCase{"mode 08", 6, "08", ""},
        RecordCase{"mode 06", 6, "06", "rx_mode"}, RecordCase{"mode 10", 6, "10", "rx_mode"},
        RecordCase{"filter 03", 7, "03", ""}, RecordCase{"filter 00", 7, "00", "rx_filter"},
        RecordCase{"filter 04", 7, "04", "rx_filter"}, RecordCase{"data 1 tone 2", 8, "12", ""},
        RecordCase{"data 2", 8, "20", "rx_data"}, RecordCase{"tone type 3", 8, "03", "rx_tone"},
        RecordCase{"repeater tone 9999.9", 9, "099999", ""},
        RecordCase{"repeater tone 10000.0", 9, "100000", "rx_tone_hz"},
        RecordCase{"repeater tone hex letter", 11, "8A", "rx_tone_hz"},
        RecordCase{"squelch tone hex letter", 12, "F0", "rx_tsql_hz"}, RecordCase{"tx hex letter", 15, "0B", "tx_hz"},
        RecordCase{"tx above the range", 15, "0000008000", "tx_hz"}, RecordCase{"tx mode 06", 20, "06", "tx_mode"},
        RecordCase{"tx filter 04", 21, "04", "tx_filter"}, RecordCase{"tx data 2", 22, "21", "tx_data"},
        RecordCase{"tx tone type 3", 22, "13", "tx_tone"},
        RecordCase{"tx repeater tone hex letter", 23, "0C", "tx_tone_hz"},
        RecordCase{"tx squelch tone hex letter", 28, "4F", "tx_tsql_hz"}, RecordCase{"name with a tilde", 29, "7E", ""},
        RecordCase{"name with DEL", 29, "7F", "name"}, RecordCase{"name with a control byte", 30, "1F", "name"},
        RecordCase{"name beyond ASCII", 38, "80", "name"}, RecordCase{"name with NUL", 38, "00", "name"}),
    RowName{});

// A number outside 1 to 101 is refused before the bytes matter, even when they would be a valid
// blank record.
TEST(ChannelRecord, DecodeOfANumberThatIsNoChannelIsRefused)
{
    rig::ChannelFault why;
    EXPECT_FALSE(rig::DecodeChannelRecord(0, span(referenceBytes()), &why));
    EXPECT_EQ(why.field, "channel");
    EXPECT_FALSE(rig::DecodeChannelRecord(102, span(QByteArray::fromHex("FF"))));
}

TEST(ChannelRecord, NameLosesItsPaddingOnly)
{
    QByteArray data = referenceBytes();
    // The name takes the 10 bytes from offset 29; only the blanks at its end are padding, so
    // blanks before and between letters stay.
    data.replace(29, 10, QByteArray("  A B     "));
    const auto c = rig::DecodeChannelRecord(12, span(data));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "  A B");
}

// --- Channel numbers ---

struct NumberCase {
    // A channel number with its text and its two bytes, written in hex.
    std::string name;
    int number;
    QString text;
    const char* bcd;
};

class ChannelNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ChannelNumberTest, TextAndBytesBothWays)
{
    const NumberCase& c = GetParam();
    // Each number must convert to text and bytes and back to itself, both ways.
    EXPECT_TRUE(rig::IsChannel(c.number));
    EXPECT_EQ(rig::ChannelText(c.number), c.text);
    EXPECT_EQ(rig::ChannelFromText(c.text), c.number);
    const auto bcd = rig::ChannelBcd(c.number);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bcd.data()), 2), QByteArray::fromHex(c.bcd));
    EXPECT_EQ(rig::ChannelFromBcd(bcd[0], bcd[1]), c.number);
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelNumberTest,
                         ::testing::Values(NumberCase{"first", 1, "1", "0001"}, NumberCase{"nine", 9, "9", "0009"},
                                           NumberCase{"ten", 10, "10", "0010"},
                                           NumberCase{"last numbered", 99, "99", "0099"},
                                           NumberCase{"P1", 100, "P1", "0100"}, NumberCase{"P2", 101, "P2", "0101"}),
                         RowName{});

TEST(ChannelNumber, TextsThatAreNoChannel)
{
    // The text is matched whole: no leading zero, sign, blank, full-width digit, or P other than
    // P1 and P2. The P may be lower case.
    for (const char* text : {"", "0", "01", "100", "101", "P0", "P3", "P", "PP", "-1", "+1", " 1", "1 ", "1a", "１"})
        EXPECT_FALSE(rig::ChannelFromText(QString::fromUtf8(text))) << text;
    EXPECT_EQ(rig::ChannelFromText(u"p2"), 101);
}

TEST(ChannelNumber, BytesThatAreNoChannel)
{
    // Byte pairs outside the six valid forms listed for the numbers, including a digit above 9 and
    // FF FF, give no channel.
    const std::vector<std::array<quint8, 2>> refused{{0x00, 0x00}, {0x01, 0x02}, {0x00, 0x0A},
                                                     {0x0A, 0x00}, {0x02, 0x00}, {0xFF, 0xFF}};
    for (const auto& b : refused)
        EXPECT_FALSE(rig::ChannelFromBcd(b[0], b[1])) << int(b[0]) << " " << int(b[1]);
    // A number that is no channel gives an empty text and two zero bytes rather than failing.
    EXPECT_EQ(rig::ChannelText(0), QString());
    EXPECT_EQ(rig::ChannelText(102), QString());
    EXPECT_EQ(rig::ChannelBcd(102), (std::array<quint8, 2>{0, 0}));
}

// --- Differences ---

struct DiffCase {
    // A change to a copy of the reference and the column names ChannelDifferences must list.
    std::string name;
    std::function<void(TMemoryChannel&)> change;
    QStringList fields;
};

class DifferencesTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DifferencesTest, ListsTheFieldsByTheirColumnNames)
{
    const DiffCase& c = GetParam();
    TMemoryChannel b = reference();
    c.change(b);
    // Names come back in column order, and blanks added to the end of a name do not count as a
    // change.
    EXPECT_EQ(rig::ChannelDifferences(reference(), b), c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DifferencesTest,
    ::testing::Values(DiffCase{"none", [](TMemoryChannel&) {}, {}},
                      DiffCase{"number", [](TMemoryChannel& c) { c.number = 13; }, {"channel"}},
                      DiffCase{"name", [](TMemoryChannel& c) { c.name = QStringLiteral("10M RPU"); }, {"name"}},
                      DiffCase{"name padding alone", [](TMemoryChannel& c) { c.name += QStringLiteral("  "); }, {}},
                      DiffCase{"rx side",
                               [](TMemoryChannel& c) {
                                   // Every rx field differs, so all seven rx columns are listed,
                                   // in the header's order.
                                   c.rx = ChannelSide{7'000'000, 0x03, 3, true, ToneType::Tone, 1000, 1001};
                               },
                               {"rx_hz", "rx_mode", "rx_filter", "rx_data", "rx_tone", "rx_tone_hz", "rx_tsql_hz"}},
                      DiffCase{"split", [](TMemoryChannel& c) { c.split = false; }, {"split"}},
                      DiffCase{"tx frequency and tone",
                               [](TMemoryChannel& c) {
                                   c.tx.frequencyHz += 1;
                                   c.tx.squelchToneDeciHz = 885;
                               },
                               {"tx_hz", "tx_tsql_hz"}},
                      DiffCase{"select", [](TMemoryChannel& c) { c.selectMark = 0; }, {"select"}},
                      DiffCase{"blank", [](TMemoryChannel& c) { c.blank = true; }, {"blank"}}),
    RowName{});

// Between two blank channels only the number counts, so a differing mode is ignored.
TEST(Differences, TwoBlankChannelsDifferByNumberAlone)
{
    TMemoryChannel a, b;
    a.rx.mode = 0x03;
    EXPECT_EQ(rig::ChannelDifferences(a, b), QStringList());
    b.number = 2;
    EXPECT_EQ(rig::ChannelDifferences(a, b), QStringList{"channel"});
}

// --- Tones as text ---

TEST(ToneText, OneDecimalBothWays)
{
    // A tone in tenths of a hertz and its text, which must convert both ways.
    struct Row {
        int deciHz;
        const char* text;
    };
    for (const Row& r : {Row{885, "88.5"}, Row{0, "0.0"}, Row{99'999, "9999.9"}, Row{670, "67.0"}}) {
        EXPECT_EQ(rig::ToneText(r.deciHz), r.text);
        EXPECT_EQ(rig::ToneFromText(QString::fromLatin1(r.text)), r.deciHz) << r.text;
    }
    // Tone text needs digits, one point and exactly one digit after it, no sign or blank, and a
    // value below 10000.0.
    for (const char* text : {"88", "88.", ".5", "88.50", "88,5", "-8.5", "10000.0", "8 8.5", "", "88.5 ", "1e2.0"})
        EXPECT_FALSE(rig::ToneFromText(QString::fromLatin1(text))) << text;
}

}  // namespace
