// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing command lines, and the answers each form of a command puts on the wire.
#include "server/DumpState.h"
#include "server/RigAnswer.h"
#include "server/RigRequest.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    std::string name;
    std::string line;
    TRigRequest::Kind kind;
    bool extended;
    QString command;
    QStringList args;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesThisRequest)
{
    const ParseCase& c = GetParam();
    const TRigRequest r = TRigRequest::Parse(QByteArray::fromStdString(c.line));
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.extended, c.extended);
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.args, c.args);
}

using K = TRigRequest::Kind;
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(
        ParseCase{"letter", "f", K::Known, false, "get_freq", {}},
        ParseCase{"letter with arguments", "F 14074000", K::Known, false, "set_freq", {"14074000"}},
        ParseCase{"letters are case sensitive", "M USB 0", K::Known, false, "set_mode", {"USB", "0"}},
        ParseCase{"long name", "\\get_powerstat", K::Known, false, "get_powerstat", {}},
        ParseCase{
            "long name with arguments", "\\set_freq VFOA 7000000", K::Known, false, "set_freq", {"VFOA", "7000000"}},
        ParseCase{"extended letter", "+f", K::Known, true, "get_freq", {}},
        ParseCase{"extended long name", "+\\get_mode", K::Known, true, "get_mode", {}},
        ParseCase{"blanks and tabs around and between", "  T \t 1  ", K::Known, false, "set_ptt", {"1"}},
        ParseCase{"capital Q quits too", "Q", K::Known, false, "quit", {}},
        ParseCase{"unknown letter", "x", K::Unknown, false, "", {}},
        ParseCase{"unknown long name", "\\get_rit", K::Unknown, false, "", {}},
        ParseCase{"long name without its backslash", "get_freq", K::Unknown, false, "", {}},
        ParseCase{"letter run into its argument", "F14074000", K::Unknown, false, "", {}},
        ParseCase{"lone backslash", "\\", K::Unknown, false, "", {}},
        ParseCase{"lone plus", "+", K::Unknown, true, "", {}}, ParseCase{"empty", "", K::Empty, false, "", {}},
        ParseCase{"blanks only", "  \t ", K::Empty, false, "", {}}),
    RowName());

struct FormatCase {
    std::string name;
    std::string line;
    TRigAnswer answer;
    std::string wire;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PutsTheseBytesOnTheWire)
{
    const FormatCase& c = GetParam();
    const TRigRequest r = TRigRequest::Parse(QByteArray::fromStdString(c.line));
    EXPECT_EQ(FormatAnswer(r, c.answer).toStdString(), c.wire);
}

TRigAnswer values(std::initializer_list<std::pair<const char*, const char*>> list)
{
    TRigAnswer a;
    for (const auto& [n, v] : list)
        a.add(QString::fromLatin1(n), QString::fromLatin1(v));
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FormatTest,
    ::testing::Values(
        FormatCase{"get", "f", values({{"Frequency", "14074000"}}), "14074000\n"},
        FormatCase{"get of two values", "m", values({{"Mode", "USB"}, {"Passband", "3000"}}), "USB\n3000\n"},
        FormatCase{"set", "F 14074000", TRigAnswer{}, "RPRT 0\n"},
        FormatCase{"get that failed", "f", TRigAnswer::Error(rigerr::NoAnswer), "RPRT -5\n"},
        FormatCase{"set that was refused", "T 1", TRigAnswer::Error(rigerr::Refused), "RPRT -9\n"},
        FormatCase{"unknown command", "x", TRigAnswer{}, "RPRT -4\n"},
        FormatCase{"extended unknown command", "+x", TRigAnswer{}, "RPRT -4\n"},
        FormatCase{"extended get", "+f", values({{"Frequency", "14074000"}}),
                   "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
        FormatCase{"extended get of two values", "+s", values({{"Split", "0"}, {"TX VFO", "VFOA"}}),
                   "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
        FormatCase{"extended set names its arguments", "+F 7000000", TRigAnswer{}, "set_freq: 7000000\nRPRT 0\n"},
        FormatCase{"extended error", "+\\get_mode", TRigAnswer::Error(rigerr::NotAvailable), "get_mode:\nRPRT -11\n"}),
    RowName());

TEST(DumpStateTest, IsTheCapabilityBlockLineForLine)
{
    const char* expected = "0\n2\n1\n"
                           "30000.000000 74800000.000000 0xdbf -1 -1 0x1 0x0\n"
                           "0 0 0 0 0 0 0\n"
                           "1800000.000000 54000000.000000 0xdbf 2000 100000 0x1 0x0\n"
                           "0 0 0 0 0 0 0\n"
                           "0xdbf 10\n"
                           "0 0\n"
                           "0xc0c 3000\n0xc0c 2400\n0xc0c 1800\n"
                           "0x82 1200\n0x82 500\n0x82 250\n"
                           "0x110 2400\n0x110 500\n0x110 250\n"
                           "0x1 9000\n0x1 6000\n0x1 3000\n"
                           "0x20 15000\n0x20 10000\n0x20 7000\n"
                           "0 0\n"
                           "0\n0\n0\n0\n0\n0\n"
                           "0x0\n0x0\n0x40001000\n0x1000\n0x0\n0x0\n";
    EXPECT_EQ(DumpStateLines().join(u'\n').toStdString() + "\n", expected);
}

}  // namespace
