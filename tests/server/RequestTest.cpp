// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing command lines, and the answers each form of a command puts on the wire.
#include "link/CIVPort.h"
#include "rig/Capabilities.h"
#include "server/DumpState.h"
#include "server/RigAnswer.h"
#include "server/RigCommandTable.h"
#include "server/RigLevels.h"
#include "server/RigRequest.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {
using civtest::PrintTo;

struct ParseCase {
    std::string name;
    std::string line;
    TRigRequest::Kind kind;
    bool extended;
    QString command;
    QStringList args;
    // Empty by default, since most rows carry no VFO word.
    QString vfoWord = {};
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesThisRequest)
{
    const ParseCase& c = GetParam();
    // Parse reads a single command. Unlike ParseLine below, letters run into their argument
    // ("F14074000") make it Unknown.
    const TRigRequest r = TRigRequest::Parse(QByteArray::fromStdString(c.line));
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.extended, c.extended);
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.args, c.args);
    EXPECT_EQ(r.vfoWord, c.vfoWord);
}

using K = TRigRequest::Kind;
// Letters are case sensitive: "M" is set_mode while "m" is get_mode. A lone "+" is still marked
// extended though Unknown.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(ParseCase{"letter", "f", K::Known, false, "get_freq", {}},
                      ParseCase{"letter with arguments", "F 14074000", K::Known, false, "set_freq", {"14074000"}},
                      ParseCase{"letters are case sensitive", "M USB 0", K::Known, false, "set_mode", {"USB", "0"}},
                      ParseCase{"long name", "\\get_powerstat", K::Known, false, "get_powerstat", {}},
                      ParseCase{"long name with a VFO word and arguments",
                                "\\set_freq VFOA 7000000",
                                K::Known,
                                false,
                                "set_freq",
                                {"7000000"},
                                "VFOA"},
                      ParseCase{"extended letter", "+f", K::Known, true, "get_freq", {}},
                      ParseCase{"extended long name", "+\\get_mode", K::Known, true, "get_mode", {}},
                      ParseCase{"blanks and tabs around and between", "  T \t 1  ", K::Known, false, "set_ptt", {"1"}},
                      ParseCase{"capital Q quits too", "Q", K::Known, false, "quit", {}},
                      ParseCase{"unknown letter", "y", K::Unknown, false, "", {}},
                      ParseCase{"unknown long name", "\\get_nothing", K::Unknown, false, "", {}},
                      ParseCase{"long name without its backslash", "get_freq", K::Unknown, false, "", {}},
                      ParseCase{"letter run into its argument", "F14074000", K::Unknown, false, "", {}},
                      ParseCase{"lone backslash", "\\", K::Unknown, false, "", {}},
                      ParseCase{"lone plus", "+", K::Unknown, true, "", {}},
                      ParseCase{"empty", "", K::Empty, false, "", {}},
                      ParseCase{"blanks only", "  \t ", K::Empty, false, "", {}}),
    RowName());

// A line of several commands: what each command is, in order. Written short: the form
// character, the command, "@" and its VFO word, its words, and "BAD" for a bad argument;
// "unknown(...)" with the words that went with it.
std::string describe(const TRigRequest& r)
{
    std::string out;
    if (r.extended)
        out += r.separator == '\n' ? '+' : r.separator;
    // Unknown commands show only the words they swallowed, never a command name.
    if (r.kind == TRigRequest::Kind::Unknown) {
        out += "unknown";
        if (!r.args.isEmpty())
            out += "(" + r.args.join(u' ').toStdString() + ")";
        return out;
    }
    out += r.command.toStdString();
    if (!r.vfoWord.isEmpty())
        out += " @" + r.vfoWord.toStdString();
    for (const QString& a : r.args)
        out += " " + a.toStdString();
    // BAD comes after the words, so "set_mode USB BAD" reads as a set_mode that kept USB but
    // lacked its second word.
    if (r.badArgument)
        out += " BAD";
    return out;
}

struct LineCase {
    std::string name;
    std::string line;
    bool vfoMode;
    std::vector<std::string> commands;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, GivesTheseCommandsInOrder)
{
    const LineCase& c = GetParam();
    std::vector<std::string> got;
    // ParseLine turns one line into its commands. vfoMode decides whether each command that takes
    // a VFO claims the next word as it.
    for (const TRigRequest& r : TRigRequest::ParseLine(QByteArray::fromStdString(c.line), c.vfoMode))
        got.push_back(describe(r));
    EXPECT_EQ(got, c.commands);
}

// "f xyz 12 USB m": xyz is unknown and keeps 12 and USB up to the next command m. In "Mf USB 0"
// the words follow f, so M cannot take them and the line yields one unknown.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(
        LineCase{"letters run together", "fmv", false, {"get_freq", "get_mode", "get_vfo"}},
        LineCase{"words with their arguments", "F 7253500 M LSB 0", false, {"set_freq 7253500", "set_mode LSB 0"}},
        LineCase{"a long name then a letter", "\\get_freq f", false, {"get_freq", "get_freq"}},
        LineCase{"tabs between commands", "f\tm", false, {"get_freq", "get_mode"}},
        LineCase{"the last letter takes the words after it", "fM USB 0", false, {"get_freq", "set_mode USB 0"}},
        LineCase{"a letter taking words before the last", "Mf USB 0", false, {"unknown(USB 0)"}},
        LineCase{"an unknown letter among letters", "fyv", false, {"unknown"}},
        LineCase{"an unknown long name mid-line", "f \\get_nothing m", false, {"get_freq", "unknown", "get_mode"}},
        LineCase{"an unknown word takes the words up to the next command",
                 "f xyz 12 USB m",
                 false,
                 {"get_freq", "unknown(12 USB)", "get_mode"}},
        LineCase{"too few words at the end", "f M USB", false, {"get_freq", "set_mode USB BAD"}},
        LineCase{"no words at all", "F", false, {"set_freq BAD"}},
        LineCase{"a word after a command's words is the next command",
                 "F 14074000 VFOA",
                 false,
                 {"set_freq 14074000", "unknown"}},
        LineCase{"the rest of the line ends it", "\\dump_state f m", false, {"dump_state f m"}},
        LineCase{"quit is a command of the line", "v q f", false, {"get_vfo", "quit", "get_freq"}},
        LineCase{"CW text is the rest of the line", "b CQ TEST f", false, {"send_morse CQ TEST f"}},
        LineCase{"CW text starting with a VFO word", "b TX CQ", false, {"send_morse TX CQ"}},
        LineCase{"VFO mode: CW after its VFO word", "b currVFO CQ", true, {"send_morse @currVFO CQ"}},
        LineCase{"the split letters run together", "six", false, {"get_split_vfo", "get_split_freq", "get_split_mode"}},
        LineCase{"a level's names, then the line goes on", "l ? f", false, {"get_level ?", "get_freq"}},
        LineCase{"a settable level's names take no value", "L ? f", false, {"set_level ?", "get_freq"}},
        LineCase{"the VFO of get_vfo_info", "\\get_vfo_info VFOB f", false, {"get_vfo_info @VFOB", "get_freq"}},
        LineCase{"empty", "", false, {}}, LineCase{"blanks", " \t ", false, {}},
        // VFO words outside VFO mode: taken where one stands before a command's words.
        LineCase{"VFO word before a mode", "M VFOA PKTUSB -1", false, {"set_mode @VFOA PKTUSB -1"}},
        LineCase{"VFO word before a frequency", "F VFOA 14074000", false, {"set_freq @VFOA 14074000"}},
        LineCase{"VFO word of a get, then another command", "f VFOB m", false, {"get_freq @VFOB", "get_mode"}},
        LineCase{"VFO word before a level", "l currVFO STRENGTH", false, {"get_level @currVFO STRENGTH"}},
        LineCase{"a VFO that is an argument", "S 1 VFOB", false, {"set_split_vfo 1 VFOB"}},
        LineCase{"VFO word and a VFO argument", "S VFOA 1 VFOB", false, {"set_split_vfo @VFOA 1 VFOB"}},
        LineCase{"set_vfo takes its VFO as its argument", "V VFOB", false, {"set_vfo VFOB"}},
        // In VFO mode a command with a VFO takes the next word as it, whatever it is.
        LineCase{"VFO mode: with its VFO word", "f VFOA", true, {"get_freq @VFOA"}},
        LineCase{"VFO mode: without one", "f", true, {"get_freq BAD"}},
        LineCase{"VFO mode: a frequency in the VFO's place", "F 7074000", true, {"set_freq @7074000 BAD"}},
        LineCase{"VFO mode: a word that names no VFO", "F VFOX 7074000", true, {"set_freq @VFOX 7074000 BAD"}},
        LineCase{"VFO mode: commands in turn", "M VFOA USB 0 f VFOB", true, {"set_mode @VFOA USB 0", "get_freq @VFOB"}},
        LineCase{"VFO mode: letters that take a VFO run together", "fmv", true, {"unknown"}},
        LineCase{"VFO mode: a letter without a VFO first", "vf VFOA", true, {"get_vfo", "get_freq @VFOA"}},
        LineCase{"VFO mode: commands without a VFO", "V VFOB \\chk_vfo", true, {"set_vfo VFOB", "chk_vfo"}},
        // The first character chooses the form for the whole line.
        LineCase{"extended letters", "+fm", false, {"+get_freq", "+get_mode"}},
        LineCase{"one line with semicolons", ";f", false, {";get_freq"}},
        LineCase{"one line with bars", "|fm", false, {"|get_freq", "|get_mode"}},
        LineCase{"one line with commas, long name", ",\\get_mode", false, {",get_mode"}},
        LineCase{"a blank after the form", "; F 7000000", false, {";set_freq 7000000"}},
        LineCase{"a form and nothing", ";", false, {";unknown"}},
        LineCase{"a form mid-line is no command", "f ;m", false, {"get_freq", "unknown"}}),
    RowName());

TEST(LineParserTest, TheVfoWordTheRestOfTheLineAndAModeChangedMidLine)
{
    // A VFO word on a set fills vfo with its value. With none, vfo is Current.
    const TRigRequest sub = TRigRequest::Parse("F Sub 7074000");
    EXPECT_EQ(sub.vfo, TRigVfo::Sub);
    EXPECT_EQ(TRigRequest::Parse("f").vfo, TRigVfo::Current);
    // rest keeps the inner blanks as typed and drops only the blanks after the command.
    EXPECT_EQ(TRigRequest::Parse("\\dump_state  a   b").rest, QStringLiteral("a   b"));
    // Each command is read in the mode the client is in by then.
    TRigLineParser parser("\\set_vfo_opt 1 f 14074000");
    EXPECT_EQ(describe(parser.next(false)), "set_vfo_opt 1");
    EXPECT_EQ(describe(parser.next(true)), "get_freq @14074000 BAD");
    EXPECT_TRUE(parser.atEnd());
    // Past the end, next returns an Empty request rather than failing.
    EXPECT_EQ(parser.next(true).kind, TRigRequest::Kind::Empty);
}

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
        // The third form checks that a following VFO word and argument do not change which row is
        // matched.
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
    // Compares the row with every other row, so any long name or letter used twice fails in both
    // rows' tests.
    for (const TRigCommandRow& other : rigcommands::Rows()) {
        if (other.id == row.id)
            continue;
        EXPECT_NE(other.name, row.name);
        for (char letter : row.letters)
            EXPECT_EQ(other.letters.find(letter), std::string_view::npos) << letter;
    }
}

// The rows come from the table itself, so each added command is tested without editing this file.
// Each test is named by its long name.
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

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PutsTheseBytesOnTheWire)
{
    const FormatCase& c = GetParam();
    const TRigRequest r = TRigRequest::Parse(QByteArray::fromStdString(c.line));
    // FormatAnswer gives the exact bytes for the form the request was parsed in.
    EXPECT_EQ(FormatAnswer(r, c.answer).toStdString(), c.wire);
}

TRigAnswer values(std::initializer_list<std::pair<const char*, const char*>> list)
{
    TRigAnswer a;
    // Pairs are added in list order, which is the order they reach the wire.
    for (const auto& [n, v] : list)
        a.add(QString::fromLatin1(n), QString::fromLatin1(v));
    return a;
}

// The plain form prints bare values, or "RPRT code" for a set or an error. The extended form adds
// a "name:" header, "Name: value" lines and a closing RPRT. The one-line forms put their separator
// in place of each newline except the last. Unknown commands give "RPRT -4" with no header in
// every form, and values with an empty name print bare.
INSTANTIATE_TEST_SUITE_P(
    Answers, FormatTest,
    ::testing::Values(
        FormatCase{"get", "f", values({{"Frequency", "14074000"}}), "14074000\n"},
        FormatCase{"get of two values", "m", values({{"Mode", "USB"}, {"Passband", "3000"}}), "USB\n3000\n"},
        FormatCase{"set", "F 14074000", TRigAnswer{}, "RPRT 0\n"},
        FormatCase{"get that failed", "f", TRigAnswer::Error(rigerr::NoAnswer), "RPRT -5\n"},
        FormatCase{"set that was refused", "T 1", TRigAnswer::Error(rigerr::Refused), "RPRT -9\n"},
        FormatCase{"unknown command", "y", TRigAnswer{}, "RPRT -4\n"},
        FormatCase{"extended unknown command", "+y", TRigAnswer{}, "RPRT -4\n"},
        FormatCase{"extended get", "+f", values({{"Frequency", "14074000"}}),
                   "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
        FormatCase{"extended get of two values", "+s", values({{"Split", "0"}, {"TX VFO", "VFOA"}}),
                   "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
        FormatCase{"extended set names its arguments", "+F 7000000", TRigAnswer{}, "set_freq: 7000000\nRPRT 0\n"},
        FormatCase{"extended error", "+\\get_mode", TRigAnswer::Error(rigerr::NotAvailable), "get_mode:\nRPRT -11\n"},
        FormatCase{"extended names the VFO word", "+F VFOA 7000000", TRigAnswer{}, "set_freq: VFOA 7000000\nRPRT 0\n"},
        FormatCase{"not connected", "f", TRigAnswer::Error(rigerr::NotConnected), "RPRT -6\n"},
        FormatCase{"one line, semicolons", ";f", values({{"Frequency", "14074000"}}),
                   "get_freq:;Frequency: 14074000;RPRT 0\n"},
        FormatCase{"one line, bars, two values", "|m", values({{"Mode", "USB"}, {"Passband", "3000"}}),
                   "get_mode:|Mode: USB|Passband: 3000|RPRT 0\n"},
        FormatCase{"one line, commas, error", ",\\get_mode", TRigAnswer::Error(rigerr::Refused), "get_mode:,RPRT -9\n"},
        FormatCase{"one line, set", ";F 7000000", TRigAnswer{}, "set_freq: 7000000;RPRT 0\n"},
        FormatCase{"one line, a block", "|\\dump_state", values({{"", "0"}, {"", "2"}}), "dump_state:|0|2|RPRT 0\n"},
        FormatCase{"one line, unknown", ";\\get_nothing", TRigAnswer{}, "RPRT -4\n"}),
    RowName());

// A closed port is told by the exception's type, not its text.
TEST(ExceptionCodeTest, OnlyENotOpenIsNotConnected)
{
    // Only the ENotOpen type maps to NotConnected. An Exception with the same message, or any
    // other exception, maps to NoAnswer.
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(ENotOpen())), rigerr::NotConnected);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(Exception(ENotOpen().Message))), rigerr::NoAnswer);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(Exception(QStringLiteral("Number out of range")))),
              rigerr::NoAnswer);
    EXPECT_EQ(rigerr::OfException(std::make_exception_ptr(std::runtime_error("lost"))), rigerr::NoAnswer);
}

// The protocol's bit of each mode name in its mode masks.
const std::map<std::string_view, int> kModeBit{
    {"AM", 0},  {"CW", 1},    {"USB", 2},     {"LSB", 3},     {"RTTY", 4},   {"FM", 5},
    {"CWR", 7}, {"RTTYR", 8}, {"PKTLSB", 10}, {"PKTUSB", 11}, {"PKTFM", 12}, {"PKTAM", 22},
};

// The mode names a row of the capabilities table is served under.
std::vector<std::string_view> ServedNames(const rig::ModeRow& row)
{
    // A row yields its plain server name, plus its data name when it has one, so one or two names.
    std::vector<std::string_view> names{row.serverName};
    if (!row.serverData.empty())
        names.push_back(row.serverData);
    return names;
}

quint64 HexOf(const QString& text)
{
    bool ok = false;
    // Only text starting with "0x" is parsed. Anything else records a failure and gives 0.
    const quint64 value = text.startsWith(QStringLiteral("0x")) ? text.mid(2).toULongLong(&ok, 16) : 0;
    EXPECT_TRUE(ok) << text.toStdString();
    return value;
}

// \dump_state as a client reads it: the protocol version, then lists each closed by its own
// end line, then a fixed count of lines. A client waits for a line that is missing, so the
// count and the ends are what it stands on; the ranges and widths come from the
// capabilities table and the masks name what the server serves.
TEST(DumpStateTest, ReadsAsAClientParsesIt)
{
    const QStringList lines = DumpStateLines();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.isEmpty());
        // A line equal to its trimmed self has no blanks or line end at either side.
        EXPECT_EQ(line.trimmed(), line) << line.toStdString();  // no line ending of its own
    }
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("0"));  // the protocol version
    EXPECT_EQ(lines[1], QStringLiteral("2"));  // a network server's model number
    EXPECT_EQ(lines[2], QStringLiteral("1"));  // the ITU region

    // A cursor shared with listUpTo. Each list begins where the previous one's end line was
    // consumed.
    qsizetype at = 3;
    // Collects lines up to the end line and steps past it. When the end line is missing, it
    // records a failure and leaves the cursor past the last line.
    const auto listUpTo = [&](const QString& end) {
        QStringList items;
        while (at < lines.size() && lines[at] != end)
            items << lines[at++];
        EXPECT_LT(at, lines.size()) << "no " << end.toStdString();
        ++at;
        return items;
    };

    const rig::Capabilities& caps = rig::Transceiver();
    quint64 modes = 0;
    // The mask is the union of the bits of every served name: a USB row with a PKTUSB name sets
    // bits 2 and 11.
    for (const rig::ModeRow& row : caps.modes)
        for (std::string_view name : ServedNames(row)) {
            const auto bit = kModeBit.find(name);
            if (bit == kModeBit.end())
                ADD_FAILURE() << "no protocol bit for " << name;
            else
                modes |= quint64{1} << bit->second;
        }
    // Lowercase hex without leading zeros, as QString::number writes base 16.
    const QString modeMask = QStringLiteral("0x") + QString::number(modes, 16);
    const QString hz = QStringLiteral("%1.000000");
    const QString rangeEnd = QStringLiteral("0 0 0 0 0 0 0");
    // From, to, the modes, the power in milliwatts (-1 for receive), VFO A, no antennas.
    EXPECT_EQ(
        listUpTo(rangeEnd),
        QStringList{
            QStringLiteral("%1 %2 %3 -1 -1 0x1 0x0").arg(hz.arg(caps.lowestHz), hz.arg(caps.highestHz), modeMask)});
    // Transmit range with power in milliwatts, watts times 1000, so 100 W becomes 100000.
    EXPECT_EQ(listUpTo(rangeEnd), QStringList{QStringLiteral("%1 %2 %3 %4 %5 0x1 0x0")
                                                  .arg(hz.arg(caps.txLowestHz), hz.arg(caps.txHighestHz), modeMask)
                                                  .arg(caps.lowestWatts * 1000)
                                                  .arg(caps.fullWatts * 1000)});
    // One tuning step line, the served modes' mask and the step in Hz, closed by "0 0".
    EXPECT_EQ(listUpTo(QStringLiteral("0 0")), QStringList{modeMask + u' ' + QString::number(caps.tuningStepHz)});

    // Each served name finds its filters' widths in the order of the table, its normal one
    // first; no line names a mode the server does not serve.
    const QStringList filters = listUpTo(QStringLiteral("0 0"));
    // Pairs of mode mask and width, kept in line order so each mode's widths can be compared in
    // order.
    std::vector<std::pair<quint64, int>> widths;
    for (const QString& line : filters) {
        const QStringList fields = line.split(u' ');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        widths.emplace_back(HexOf(fields[0]), fields[1].toInt());
        // Any bit outside the served modes' mask fails the line.
        EXPECT_EQ(widths.back().first & ~modes, 0u) << line.toStdString();
    }
    for (const rig::ModeRow& row : caps.modes)
        for (std::string_view name : ServedNames(row)) {
            const auto bit = kModeBit.find(name);
            if (bit == kModeBit.end())
                continue;
            std::vector<int> seen;
            for (const auto& [mask, width] : widths)
                if (mask & (quint64{1} << bit->second))
                    seen.push_back(width);
            // A mode's widths, in line order, must equal the first caps.filters entries of its
            // table row. A data name shares the widths of its row.
            EXPECT_EQ(seen, std::vector<int>(row.filterHz.begin(), row.filterHz.begin() + caps.filters)) << name;
        }

    // Max RIT, max XIT, max IF shift, announcements, preamps (dB), attenuators (dB), then the
    // get and set masks of the functions, the levels and the parameters.
    const QStringList rest = lines.mid(at);
    // The RIT offset's top value is expected for both max RIT and max XIT.
    const QString rit = QString::number(caps.controls.ritOffset.highestHz);
    // The functions NB COMP VOX SBKIN FBKIN ANF NR MON MN RIT TUNER XIT by their protocol bits.
    const QString funcs = QStringLiteral("0xc10033ce");
    // Parameters are neither got nor set, so both of their masks are 0x0.
    EXPECT_EQ(rest, (QStringList{rit, rit, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10 20"),
                                 QStringLiteral("20"), funcs, funcs, riglevels::MaskText(false),
                                 riglevels::MaskText(true), QStringLiteral("0x0"), QStringLiteral("0x0")}));
}

}  // namespace
