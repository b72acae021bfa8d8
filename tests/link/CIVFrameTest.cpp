// SPDX-License-Identifier: GPL-3.0-or-later
// The frame codec on its own: frames built from their parts, whole frames read back
// (good ones, and ones broken, cut short, without FD, too long or between others), the
// line's bytes cut into frames, and the hex text both ways.
#include "link/CIVFrame.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <string>

namespace civtest {
namespace {

// Turns a row's hex text into raw bytes, so the tables can write frames as they appear on the
// line.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Goes through the codec's own ToHex, so every comparison below is against upper-case pairs, the
// form HexTextTest pins down.
QString hexOf(QByteArrayView b)
{
    return CIVFrame::ToHex(b);
}

// --- Frames built by value ---

struct Built {
    // Only printed, by PrintTo and RowName, to name the row.
    std::string name;
    // The address Build writes first after the two FE bytes.
    quint8 to;
    // The address written second.
    quint8 from;
    // Hex text of the body. The test decodes it with bytes() for Build and hands the same text to
    // Text.
    const char* body;
    // The whole expected frame as upper-case hex: FEFE, to, from, body, FD.
    QString frame;
};
// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const Built& c, std::ostream* os)
{
    *os << c.name;
}

class BuildTest : public ::testing::TestWithParam<Built> {};

// Each row drives three routes that must agree: Build from bytes, Text from the body's hex text,
// and Parse of what Build made. Parse has to give back the same two addresses and the same body.
TEST_P(BuildTest, BytesAndTextAgreeAndReadBack)
{
    const Built& c = GetParam();
    const QByteArray body = bytes(c.body);
    const QByteArray frame = CIVFrame::Build(c.to, c.from, body);
    EXPECT_EQ(hexOf(frame), c.frame);
    // Text gets hex text, not bytes, yet must lay out the same frame as Build.
    EXPECT_EQ(CIVFrame::Text(c.to, c.from, hexOf(body)), c.frame);
    const std::optional<CIVFrame> parsed = CIVFrame::Parse(frame);
    // ASSERT rather than EXPECT, so the checks below never read an empty optional.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->to, c.to);
    EXPECT_EQ(parsed->from, c.from);
    EXPECT_EQ(hexOf(parsed->body), hexOf(body));
}

// The first row shows the order: Build(kTransceiver, kController, 03) gives FEFE94E003FD, so the
// to-address comes first and the from-address second; the answer row swaps them. The last row uses
// two addresses outside the named constants, so Build and Parse carry any such address byte as
// given.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuildTest,
    ::testing::Values(Built{"a read without data", CIVFrame::kTransceiver, CIVFrame::kController, "03",
                            QStringLiteral("FEFE94E003FD")},
                      Built{"a set with its data", CIVFrame::kTransceiver, CIVFrame::kController, "050040071400",
                            QStringLiteral("FEFE94E0050040071400FD")},
                      Built{"the transceiver's answer", CIVFrame::kController, CIVFrame::kTransceiver, "FB",
                            QStringLiteral("FEFEE094FBFD")},
                      Built{"a broadcast to every listener", CIVFrame::kEveryone, CIVFrame::kTransceiver,
                            "000040071400", QStringLiteral("FEFE0094000040071400FD")},
                      Built{"another device's frame", 0x5A, 0x42, "1C00", QStringLiteral("FEFE5A421C00FD")}),
    RowName{});

// PreambleRunText(n) is n FE bytes as text, six characters for 3. A count of zero or below gives
// an empty string rather than an error.
TEST(FrameTextTest, AWakeUpRunIsThatManyPreambleBytes)
{
    EXPECT_EQ(CIVFrame::PreambleRunText(3), QStringLiteral("FEFEFE"));
    EXPECT_EQ(CIVFrame::PreambleRunText(0), QString());
    EXPECT_EQ(CIVFrame::PreambleRunText(-2), QString());
}

// --- Whole frames read back ---

struct Parsed {
    std::string name;
    QByteArray frame;
    bool whole;                                  // Parse takes it
    CIVFrame::Kind kind = CIVFrame::Kind::Data;  // and what it says then
    // Expected body as hex, compared only when whole is true, so refused rows leave it empty.
    QString body = {};
};
void PrintTo(const Parsed& c, std::ostream* os)
{
    *os << c.name;
}

class ParseTest : public ::testing::TestWithParam<Parsed> {};

// Parse takes the bytes as one frame: two FE, two addresses, a body of at least one byte and FD,
// with no FE or FD in between. When the frame is taken, a body of FB alone is Ok, FA alone is
// Refused and anything else is Data.
TEST_P(ParseTest, TakesOnlyAWholeFrame)
{
    const Parsed& c = GetParam();
    const std::optional<CIVFrame> parsed = CIVFrame::Parse(c.frame);
    // ASSERT_EQ stops the row when the outcome differs, so a frame taken by mistake is not also
    // checked for kind and body.
    ASSERT_EQ(parsed.has_value(), c.whole);
    if (!parsed)
        return;
    EXPECT_EQ(parsed->kind(), c.kind);
    EXPECT_EQ(hexOf(parsed->body), c.body);
}

// Builds a frame of exactly size bytes: four head bytes, size - 5 filler bytes of 01, then FD. For
// size 10 that is 4 + 5 + 1. The filler holds no FE or FD, so only the length decides whether
// Parse takes it.
QByteArray longest(int size)
{
    return bytes("FEFEE094") + QByteArray(size - 5, '\x01') + bytes("FD");
}

using Kind = CIVFrame::Kind;

// The longest row's body is the filler, sliced from byte 4 with length kLongestFrame - 5, and one
// byte more is refused. FB followed by another byte counts as Data, so Ok needs FB as the only
// body byte. The one-preamble row FEE094FBFDFD has the same six bytes' length as a good answer, so
// length alone does not pass it.
INSTANTIATE_TEST_SUITE_P(
    Frames, ParseTest,
    ::testing::Values(Parsed{"accepted", bytes("FEFEE094FBFD"), true, Kind::Ok, QStringLiteral("FB")},
                      Parsed{"refused", bytes("FEFEE094FAFD"), true, Kind::Refused, QStringLiteral("FA")},
                      Parsed{"data", bytes("FEFEE094030040071400FD"), true, Kind::Data, QStringLiteral("030040071400")},
                      Parsed{"FB with more after it is data", bytes("FEFEE094FB01FD"), true, Kind::Data,
                             QStringLiteral("FB01")},
                      Parsed{"the longest frame", longest(CIVFrame::kLongestFrame), true, Kind::Data,
                             hexOf(longest(CIVFrame::kLongestFrame).sliced(4, CIVFrame::kLongestFrame - 5))},
                      Parsed{"extra preamble", bytes("FEFEFEE094FBFD"), false},
                      Parsed{"one preamble byte", bytes("FEE094FBFDFD"), false},
                      Parsed{"no body", bytes("FEFEE094FD"), false},
                      Parsed{"cut short after the addresses", bytes("FEFEE0FD"), false},
                      Parsed{"without FD", bytes("FEFEE094FB00"), false},
                      Parsed{"broken off by an FE", bytes("FEFEE09403FE00FD"), false},
                      Parsed{"an FD inside", bytes("FEFEE094FDFBFD"), false}, Parsed{"empty", QByteArray(), false},
                      Parsed{"over-long", longest(CIVFrame::kLongestFrame + 1), false}),
    RowName{});

struct Addressed {
    std::string name;
    QByteArray frame;
    bool taken;  // as a frame from the transceiver to the controller
};
void PrintTo(const Addressed& c, std::ostream* os)
{
    *os << c.name;
}

class AddressTest : public ::testing::TestWithParam<Addressed> {};

// With the addresses given, Parse takes a whole frame only if its to-byte is kController and its
// from-byte is kTransceiver. Here that is E0 then 94, as the first row shows.
TEST_P(AddressTest, TakesAFrameOnlyBetweenTheAddressesAsked)
{
    const Addressed& c = GetParam();
    EXPECT_EQ(CIVFrame::Parse(c.frame, CIVFrame::kController, CIVFrame::kTransceiver).has_value(), c.taken);
}

// Our own echo, 94E0, has the two addresses swapped and is refused. So are the broadcast to 00 and
// frames naming another device on either side. The last row has the right addresses but no FD.
INSTANTIATE_TEST_SUITE_P(Frames, AddressTest,
                         ::testing::Values(Addressed{"the transceiver's answer", bytes("FEFEE094FBFD"), true},
                                           Addressed{"our own echo", bytes("FEFE94E0FBFD"), false},
                                           Addressed{"to every listener", bytes("FEFE0094FBFD"), false},
                                           Addressed{"from another device", bytes("FEFEE05AFBFD"), false},
                                           Addressed{"to another controller", bytes("FEFEE194FBFD"), false},
                                           Addressed{"right addresses, no FD", bytes("FEFEE094FB"), false}),
                         RowName{});

// --- The line's bytes cut into frames ---

struct Cut {
    std::string name;
    QByteArray received;
    QStringList frames;  // as cut, in order
    int broken;          // frames broken off or too long
    QString begun;       // left over, not yet whole
};
void PrintTo(const Cut& c, std::ostream* os)
{
    *os << c.name;
}

class CutterTest : public ::testing::TestWithParam<Cut> {};

// Feeds the received bytes one at a time, as they come off the line. It collects each cut frame as
// hex and counts each dropped one.
TEST_P(CutterTest, CutsTheLineIntoFrames)
{
    const Cut& c = GetParam();
    CIVFrameCutter cutter;
    QStringList frames;
    int broken = 0;
    for (const char b : c.received) {
        // Casting through quint8 keeps bytes above 7F, such as FE and FD, from reaching feed as
        // negative chars.
        switch (cutter.feed(quint8(b))) {
        // frame() is read right after feed reports Frame, before the next byte is fed.
        case CIVFrameCutter::Fed::Frame: frames << hexOf(cutter.frame()); break;
        case CIVFrameCutter::Fed::Broken: ++broken; break;
        case CIVFrameCutter::Fed::More: break;
        }
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(broken, c.broken);
    // begun() shows the bytes of a frame still open without taking them. takeBegun() hands over
    // the same bytes and leaves nothing behind, as the last check shows.
    EXPECT_EQ(hexOf(cutter.begun()), c.begun);
    EXPECT_EQ(hexOf(cutter.takeBegun()), c.begun);
    EXPECT_TRUE(cutter.begun().isEmpty());
}

// The transceiver's FB answer to the controller, the frame most rows expect to be cut.
const QString kOk = QStringLiteral("FEFEE094FBFD");

// Bytes before the first FEFE are passed over without counting as broken. An FE inside an open
// frame counts that frame as broken and itself starts the next one. The cutter does not check a
// frame's content: FEFEFD is cut though Parse refuses it for having no body. A run of
// kLongestFrame bytes with no FD (four head bytes plus kLongestFrame - 4 filler) is dropped once,
// and the frame after it still comes through.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CutterTest,
    ::testing::Values(
        Cut{"one frame", bytes("FEFEE094FBFD"), {kOk}, 0, {}},
        Cut{"two back to back", bytes("FEFEE094FBFDFEFEE094FAFD"), {kOk, QStringLiteral("FEFEE094FAFD")}, 0, {}},
        Cut{"extra preamble", bytes("FEFEFEFEE094FBFD"), {kOk}, 0, {}},
        Cut{"noise before and between", bytes("0012FEFEE094FBFD33FE00FEFEE094FBFD"), {kOk, kOk}, 0, {}},
        Cut{"an FE breaks a frame and starts the next", bytes("FEFEE09403FEFEE094FBFD"), {kOk}, 1, {}},
        Cut{"a frame cut short stays begun", bytes("FEFEE09403"), {}, 0, QStringLiteral("FEFEE09403")},
        Cut{"a lone preamble stays begun", bytes("00FEFE"), {}, 0, QStringLiteral("FEFE")},
        Cut{"two FE and FD is cut, and nothing more", bytes("FEFEFD"), {QStringLiteral("FEFEFD")}, 0, {}},
        Cut{"a frame that lost its FD is dropped at the longest",
            bytes("FEFEE094") + QByteArray(CIVFrame::kLongestFrame - 4, '\x01') + bytes("FEFEE094FBFD"),
            {kOk},
            1,
            {}}),
    RowName{});

// --- Hex text ---

struct Pair {
    std::string name;
    QString text;
    // Index in text where the two digits start.
    qsizetype at;
    int value;  // -1: refused
};
void PrintTo(const Pair& c, std::ostream* os)
{
    *os << c.name;
}

class HexPairTest : public ::testing::TestWithParam<Pair> {};

// Rows with a value expect HexPair to return it. Rows with -1 expect an Exception whose message is
// Number out of range.
TEST_P(HexPairTest, ReadsTwoDigitsOrRefuses)
{
    const Pair& c = GetParam();
    if (c.value >= 0) {
        EXPECT_EQ(CIVFrame::HexPair(c.text, c.at), c.value);
        return;
    }
    try {
        CIVFrame::HexPair(c.text, c.at);
        // Records the missing throw without leaving the test.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, QStringLiteral("Number out of range"));
    }
}

// Lower-case digits are taken as well as upper-case, and at 4 in FEFE94E0 the pair is 94. Each of
// these is refused: a single digit left, an index at the end, a non-hex letter, and a letter
// outside Latin script.
INSTANTIATE_TEST_SUITE_P(Texts, HexPairTest,
                         ::testing::Values(Pair{"upper case", QStringLiteral("FD"), 0, 0xFD},
                                           Pair{"lower case", QStringLiteral("fe"), 0, 0xFE},
                                           Pair{"further on", QStringLiteral("FEFE94E0"), 4, 0x94},
                                           Pair{"one digit left", QStringLiteral("FEF"), 2, -1},
                                           Pair{"past the end", QStringLiteral("FE"), 2, -1},
                                           Pair{"not hex", QStringLiteral("G0"), 0, -1},
                                           Pair{"a letter of another script", QStringLiteral("\u0430B"), 0, -1}),
                         RowName{});

// ToHex over a pointer and a length gives two upper-case digits per byte, so 0A is never written
// 0a. A length of zero gives an empty string.
TEST(HexTextTest, BytesGoOutAsUpperCasePairs)
{
    const quint8 frame[] = {0xFE, 0xFE, 0x94, 0xE0, 0x0a, 0xFD};
    EXPECT_EQ(CIVFrame::ToHex(frame, 6), QStringLiteral("FEFE94E00AFD"));
    EXPECT_EQ(CIVFrame::ToHex(frame, 0), QString());
}

}  // namespace
}  // namespace civtest
