// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels as CSV: the exact text of an export, a round trip to the same record
// bytes, quoting, and every refusal with its message.
#include "rig/ChannelCsv.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using civtest::PrintTo;

using rig::ChannelSide;
using rig::TMemoryChannel;
using rig::ToneType;

// The header an export writes and an import demands exactly: 18 column names, nine for the channel
// and its rx side and nine for split, the tx side and the select mark. A renamed column, capitals
// or an added blank are each refused as another header.
const QString kHeader = QStringLiteral("channel,name,rx_hz,rx_mode,rx_filter,rx_data,rx_tone,rx_tone_hz,rx_tsql_hz,"
                                       "split,tx_hz,tx_mode,tx_filter,tx_data,tx_tone,tx_tone_hz,tx_tsql_hz,select");

// Channel 12 with split on, mark 2 and different values on each side, so every rx and tx column of
// its row differs from its partner; kRepeaterRow is its exact export.
TMemoryChannel repeater()
{
    TMemoryChannel c;
    c.number = 12;
    c.blank = false;
    c.split = true;
    c.selectMark = 2;
    // The seven values land, in this order, in the seven rx columns of kRepeaterRow: mode 0x05
    // prints as FM, false as off, and tones are tenths of a hertz, so 885 prints as 88.5 and 1230
    // as 123.0.
    c.rx = ChannelSide{29'620'000, 0x05, 2, false, ToneType::Tsql, 885, 1230};
    c.tx = ChannelSide{29'520'000, 0x05, 1, true, ToneType::Tone, 670, 2541};
    c.name = QStringLiteral("10M RPT");
    return c;
}

// Channel 100 exports as P1, and its name holds both a comma and quotes, so the cell must be
// quoted and its inner quotes doubled: A,"B" becomes "A,""B""".
TMemoryChannel quotedName()
{
    TMemoryChannel c;
    c.number = 100;
    c.blank = false;
    c.rx = ChannelSide{7'074'000, 0x01, 1, true, ToneType::None, 885, 885};
    // Copying rx makes the tx columns repeat the rx ones while split stays off and the select mark
    // stays 0, as the expected P1 row shows.
    c.tx = c.rx;
    c.name = QStringLiteral("A,\"B\"");
    return c;
}

// Only the number is set, so this relies on a default channel being blank; its row is the channel
// text followed by 17 empty cells.
TMemoryChannel blank(int number)
{
    TMemoryChannel c;
    c.number = number;
    return c;
}

// repeater() as one row: rowWith and most refusal cases change one cell of it, so a change here
// moves their expected messages too.
const QString kRepeaterRow =
    QStringLiteral("12,10M RPT,29620000,FM,2,off,tsql,88.5,123.0,on,29520000,FM,1,on,tone,67.0,254.1,2");

// The repeater's row with one cell replaced.
QString rowWith(int column, const QString& cell)
{
    // Splitting on every comma is right only because this row has no quoted cell. Columns count
    // from 0 in kHeader order, so 0 is channel, 1 is name, 3 is rx_mode, 11 is tx_mode and 17 is
    // select.
    QStringList cells = kRepeaterRow.split(u',');
    cells[column] = cell;
    return cells.join(u',');
}

TEST(ChannelCsv, ExportIsTheHeaderAndARowAChannel)
{
    // Filled and blank channels, numbered and P1/P2, in an order the export keeps row for row.
    const std::vector<TMemoryChannel> channels{repeater(), blank(13), quotedName(), blank(101)};
    // Every row, the last included, ends with a newline; "10M RPT" stays unquoted because its
    // blank is inside the name, and 101 prints as P2.
    EXPECT_EQ(rig::ChannelsToCsv(channels),
              kHeader + u'\n' + kRepeaterRow + u'\n' + QStringLiteral("13,,,,,,,,,,,,,,,,,\n") +
                  QStringLiteral("P1,\"A,\"\"B\"\"\",7074000,USB,1,on,none,88.5,88.5,off,7074000,USB,1,on,none,88.5,"
                                 "88.5,0\n") +
                  QStringLiteral("P2,,,,,,,,,,,,,,,,,\n"));
    // The column list the library exposes must be the same header the export writes.
    EXPECT_EQ(rig::ChannelCsvColumns().join(u','), kHeader);
}

TEST(ChannelCsv, AnExportImportsBackToTheSameRecordBytes)
{
    // Values at the edges of their ranges: the lowest frequency on rx and the highest on tx, tones
    // of 0.0 and 9999.9 Hz, and a name whose leading blank forces quoting.
    TMemoryChannel cw;
    cw.number = 1;
    cw.blank = false;
    cw.rx = ChannelSide{30'000, 0x07, 3, false, ToneType::None, 0, 99'999};
    cw.tx = ChannelSide{74'800'000, 0x08, 1, false, ToneType::Tsql, 1, 10};
    cw.selectMark = 3;
    cw.name = QStringLiteral(" ~lead");
    TMemoryChannel trailing = repeater();
    trailing.number = 99;
    // Trailing blanks in the name must survive the CSV quoting and come back in the record bytes.
    trailing.name = QStringLiteral("END  ");
    const std::vector<TMemoryChannel> channels{cw, repeater(), blank(13), quotedName(), trailing, blank(101)};
    // Exported text goes straight back through the import, so each row must parse to the channel
    // it came from.
    const rig::ChannelCsvImport back = rig::ChannelsFromCsv(rig::ChannelsToCsv(channels));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    ASSERT_EQ(back.channels.size(), channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(back.channels[i].number, channels[i].number);
        EXPECT_EQ(back.channels[i].blank, channels[i].blank);
        // A blank channel's row carries only its number, so number and blankness are all that can
        // come back; filled channels are compared by their encoded record bytes.
        if (!channels[i].blank) {
            EXPECT_EQ(rig::EncodeChannelRecord(back.channels[i]), rig::EncodeChannelRecord(channels[i]))
                << channels[i].number;
        }
    }
}

TEST(ChannelCsv, ReadsCarriageReturnsAByteOrderMarkAndNoFinalLineEnd)
{
    // The import drops a leading byte order mark, takes CRLF line ends, and reads a last row that
    // has no line end.
    const QString text = QChar(0xFEFF) + kHeader + QStringLiteral("\r\n") + kRepeaterRow + QStringLiteral("\r\n") +
                         QStringLiteral("P2,,,,,,,,,,,,,,,,,");
    const rig::ChannelCsvImport in = rig::ChannelsFromCsv(text);
    ASSERT_TRUE(in.ok()) << in.error.toStdString();
    ASSERT_EQ(in.channels.size(), 2u);
    // The row must rebuild every field of repeater(), not only the record bytes.
    EXPECT_EQ(in.channels[0], repeater());
    EXPECT_TRUE(in.channels[1].blank);
    EXPECT_EQ(in.channels[1].number, 101);
}

TEST(ChannelCsv, HeaderAloneIsNoChannels)
{
    // A header and nothing else is a good file with no channels, unlike an empty text, which is
    // refused for having no header.
    const rig::ChannelCsvImport in = rig::ChannelsFromCsv(QString(kHeader + u'\n'));
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.channels.empty());
}

// Text given to CsvCell and the exact cell it must return.
struct CellCase {
    std::string name;
    QString text;
    QString cell;
};

class CsvCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CsvCellTest, QuotesOnlyWhatNeedsIt)
{
    // A cell is quoted for a comma, a quote, or a blank at either end, and inner quotes are
    // doubled: a lone quote becomes four, the opening quote, the doubled one and the closing
    // quote. An empty text stays unquoted.
    EXPECT_EQ(rig::CsvCell(GetParam().text), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(Quoting, CsvCellTest,
                         ::testing::Values(CellCase{"plain", "DIGI 40M", "DIGI 40M"}, CellCase{"empty", "", ""},
                                           CellCase{"comma", "A,B", "\"A,B\""},
                                           CellCase{"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           CellCase{"lone quote", "\"", "\"\"\"\""},
                                           CellCase{"leading blank", " A", "\" A\""},
                                           CellCase{"trailing blank", "A ", "\"A \""}),
                         RowName{});

// A file that must be refused and the exact error it must give.
struct Refusal {
    std::string name;
    QString text;
    QString error;
};

class CsvRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CsvRefusalTest, RefusesTheWholeFileNamingLineAndColumn)
{
    // One bad line refuses the whole file, so no channel is returned, not even those from rows
    // that parsed.
    const rig::ChannelCsvImport in = rig::ChannelsFromCsv(GetParam().text);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.error, GetParam().error);
    EXPECT_TRUE(in.channels.empty());
}

QString file(const QStringList& rows)
{
    return kHeader + u'\n' + rows.join(u'\n') + u'\n';
}

// The mode names in the order the errors list them; a match is exact, so "fm" and "CWR" are both
// refused.
const QString kModes = QStringLiteral("(LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R)");

// Errors about a file's shape name only the line, with cell numbers counted from 1 (cell 2 is
// name); errors about a value also name the column by its header name. In "blank row with a select
// mark" the select cell is filled, so the row is not blank, and rx_hz is the first empty cell
// named because an empty name is a valid value.
INSTANTIATE_TEST_SUITE_P(
    Import, CsvRefusalTest,
    ::testing::Values(
        Refusal{"empty file", "", "line 1: no header (" + kHeader + ")"},
        Refusal{"another header", QString(kHeader).replace("rx_hz", "rx_freq") + "\n",
                "line 1: the header is not " + kHeader},
        Refusal{"header in capitals", kHeader.toUpper() + "\n", "line 1: the header is not " + kHeader},
        Refusal{"header with a blank", QString(kHeader).replace(",name", ", name") + "\n",
                "line 1: the header is not " + kHeader},
        Refusal{"17 cells", file({kRepeaterRow.section(u',', 0, 16)}), "line 2: 17 cells, not 18"},
        Refusal{"19 cells", file({kRepeaterRow + ",x"}), "line 2: 19 cells, not 18"},
        Refusal{"quote not closed", file({rowWith(1, "\"10M RPT")}), "line 2: a quoted cell is not closed"},
        Refusal{"text after the closing quote", file({rowWith(1, "\"10M\" RPT")}),
                "line 2: text after the closing quote of cell 2"},
        Refusal{"quote inside an unquoted cell", file({rowWith(1, "10M\"RPT")}),
                "line 2: a quote inside unquoted cell 2"},
        Refusal{"channel 0", file({rowWith(0, "0")}), "line 2, column channel: '0' is not a channel (1 to 99, P1, P2)"},
        Refusal{"channel 100", file({rowWith(0, "100")}),
                "line 2, column channel: '100' is not a channel (1 to 99, P1, P2)"},
        Refusal{"channel with a leading zero", file({rowWith(0, "012")}),
                "line 2, column channel: '012' is not a channel (1 to 99, P1, P2)"},
        Refusal{"channel P3", file({rowWith(0, "P3")}),
                "line 2, column channel: 'P3' is not a channel (1 to 99, P1, P2)"},
        Refusal{"duplicate channel", file({kRepeaterRow, "13,,,,,,,,,,,,,,,,,", kRepeaterRow}),
                "line 4, column channel: channel 12 is also on line 2"},
        Refusal{"duplicate scan edge in either case", file({"P1,,,,,,,,,,,,,,,,,", "p1,,,,,,,,,,,,,,,,,"}),
                "line 3, column channel: channel P1 is also on line 2"},
        Refusal{"unknown mode", file({rowWith(3, "XYZ")}), "line 2, column rx_mode: 'XYZ' is not a mode " + kModes},
        Refusal{"mode in lower case", file({rowWith(11, "fm")}),
                "line 2, column tx_mode: 'fm' is not a mode " + kModes},
        Refusal{"mode by the server's name", file({rowWith(3, "CWR")}),
                "line 2, column rx_mode: 'CWR' is not a mode " + kModes},
        Refusal{"frequency with a point", file({rowWith(2, "29.620")}),
                "line 2, column rx_hz: '29.620' is not a frequency in whole hertz"},
        Refusal{"frequency with a sign", file({rowWith(10, "+29520000")}),
                "line 2, column tx_hz: '+29520000' is not a frequency in whole hertz"},
        Refusal{"frequency above the range", file({rowWith(10, "74800001")}),
                "line 2, column tx_hz: 74800001 is outside 30000..74800000 Hz"},
        Refusal{"frequency below the range", file({rowWith(2, "29999")}),
                "line 2, column rx_hz: 29999 is outside 30000..74800000 Hz"},
        Refusal{"filter 0", file({rowWith(4, "0")}), "line 2, column rx_filter: '0' is not a filter (1 to 3)"},
        Refusal{"filter 4", file({rowWith(12, "4")}), "line 2, column tx_filter: '4' is not a filter (1 to 3)"},
        Refusal{"data yes", file({rowWith(13, "yes")}), "line 2, column tx_data: 'yes' is neither on nor off"},
        Refusal{"split in capitals", file({rowWith(9, "ON")}), "line 2, column split: 'ON' is neither on nor off"},
        Refusal{"tone type ctcss", file({rowWith(6, "ctcss")}),
                "line 2, column rx_tone: 'ctcss' is not none, tone or tsql"},
        Refusal{"tone with two decimals", file({rowWith(7, "88.50")}),
                "line 2, column rx_tone_hz: '88.50' is not a tone in hertz with one decimal (0.0 to 9999.9)"},
        Refusal{"tone without a decimal", file({rowWith(16, "254")}),
                "line 2, column tx_tsql_hz: '254' is not a tone in hertz with one decimal (0.0 to 9999.9)"},
        Refusal{"tone too high", file({rowWith(15, "10000.0")}),
                "line 2, column tx_tone_hz: '10000.0' is not a tone in hertz with one decimal (0.0 to 9999.9)"},
        Refusal{"select 4", file({rowWith(17, "4")}), "line 2, column select: '4' is not a select mark (0 to 3)"},
        Refusal{"name of 11", file({rowWith(1, "ABCDEFGHIJK")}),
                "line 2, column name: 'ABCDEFGHIJK' is longer than 10 characters"},
        Refusal{"name beyond ASCII", file({rowWith(1, QStringLiteral("CAF\u00C9"))}),
                "line 2, column name: has a character that is not printable ASCII at 4"},
        Refusal{"blank row with a select mark", file({"12,,,,,,,,,,,,,,,,,0"}),
                "line 2, column rx_hz: empty (only a blank channel has empty cells, all but the channel)"},
        Refusal{"filled row with an empty cell", file({rowWith(14, "")}),
                "line 2, column tx_tone: empty (only a blank channel has empty cells, all but the channel)"},
        Refusal{"empty line between rows", file({kRepeaterRow, "", "13,,,,,,,,,,,,,,,,,"}), "line 3: empty line"},
        // The first rows were good: none of them comes back.
        Refusal{"bad last row", file({"13,,,,,,,,,,,,,,,,,", kRepeaterRow, rowWith(0, "14") + ",x"}),
                "line 4: 19 cells, not 18"}),
    RowName{});

}  // namespace
