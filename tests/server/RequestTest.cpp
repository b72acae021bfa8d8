// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing command lines, and the answers each form of a command puts on the wire.
#include "link/CIVPort.h"
#include "server/DumpState.h"
#include "server/RigAnswer.h"
#include "server/RigCommandTable.h"
#include "server/RigRequest.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

// Every command of the table parses by each of its letters and by its long name, plain
// and extended, to its own row; no letter or name belongs to two commands.
class TableRowTest : public ::testing::TestWithParam<TRigCommandRow> {};

TEST_P(TableRowTest, ParsesEveryWayToItsRow)
{
    const TRigCommandRow& row = GetParam();
    const QByteArray name(row.name.data(), static_cast<qsizetype>(row.name.size()));
    QList<QByteArray> forms{"\\" + name};
    for (char letter : row.letters)
        forms << QByteArray(1, letter);
    for (const QByteArray& form : forms) {
        for (const QByteArray& line : {form, "+" + form, form + " VFOA 1"}) {
            SCOPED_TRACE(line.toStdString());
            const TRigRequest r = TRigRequest::Parse(line);
            ASSERT_EQ(r.kind, TRigRequest::Kind::Known);
            ASSERT_NE(r.row, nullptr);
            EXPECT_EQ(r.row->id, row.id);
            EXPECT_EQ(r.command, QString::fromLatin1(name));
            EXPECT_EQ(r.extended, line.startsWith('+'));
        }
    }
    EXPECT_EQ(rigcommands::Row(row.id).name, row.name) << "the rows are in the order of their ids";
    for (const TRigCommandRow& other : rigcommands::Rows()) {
        if (other.id == row.id)
            continue;
        EXPECT_NE(other.name, row.name);
        for (char letter : row.letters)
            EXPECT_EQ(other.letters.find(letter), std::string_view::npos) << letter;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, TableRowTest,
                         ::testing::ValuesIn(rigcommands::Rows().begin(), rigcommands::Rows().end()),
                         [](const ::testing::TestParamInfo<TRigCommandRow>& row) {
                             return std::string(row.param.name);
                         });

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

// A closed port is told by the exception's type, not its text.
TEST(ExceptionCodeTest, OnlyENotOpenIsNotAvailable)
{
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(ENotOpen())), rigerr::NotAvailable);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(Exception(ENotOpen().Message))), rigerr::NoAnswer);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(Exception(QStringLiteral("Number out of range")))),
              rigerr::NoAnswer);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(std::runtime_error("lost"))), rigerr::NoAnswer);
}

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
