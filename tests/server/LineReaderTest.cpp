// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting a client's bytes into lines: endings, bounds and bytes that are not text.
#include "server/RigLineReader.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using civtest::PrintTo;

// Items as short texts: "line f", "not text", "too long".
std::vector<std::string> itemsOf(TRigLineReader& reader)
{
    std::vector<std::string> out;
    // Drains every queued item in stream order, so a row compares its whole output with one vector
    // comparison.
    while (reader.hasItem()) {
        const TRigLineReader::Item item = reader.take();
        switch (item.kind) {
        // Only Line items carry text. The other two kinds are recorded by kind alone.
        case TRigLineReader::Kind::Line: out.push_back("line " + item.line.toStdString()); break;
        case TRigLineReader::Kind::NotText: out.push_back("not text"); break;
        case TRigLineReader::Kind::TooLong: out.push_back("too long"); break;
        }
    }
    return out;
}

struct Case {
    std::string name;
    // Each chunk is fed by its own feed call, so a row can split a line over several calls.
    std::vector<std::string> chunks;
    std::vector<std::string> items;
    // Whether the reader reports the stream as ended after the chunks.
    bool ended;
};

class LineReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineReaderTest, CutsTheStreamIntoTheseItems)
{
    const Case& c = GetParam();
    TRigLineReader reader;
    // Chunks go in one feed at a time, so the reader must join "F 140" + "74000" + "\n" into one
    // line.
    for (const std::string& chunk : c.chunks)
        reader.feed(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
    EXPECT_EQ(itemsOf(reader), c.items);
    EXPECT_EQ(reader.ended(), c.ended);
}

// 1024 bytes is the longest line accepted, not counting the "\n" or a "\r" just before it. A
// 1025th byte gives TooLong and ends the stream, and later bytes yield nothing, as the last row
// shows.
const std::string k1024(1024, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lines, LineReaderTest,
    ::testing::Values(
        Case{"one line", {"f\n"}, {"line f"}, false},
        Case{"return before the newline is dropped", {"f\r\n"}, {"line f"}, false},
        Case{"several lines in one chunk", {"f\nm\n\\chk_vfo\n"}, {"line f", "line m", "line \\chk_vfo"}, false},
        Case{"a line split over chunks", {"F 140", "74000", "\n"}, {"line F 14074000"}, false},
        Case{"no newline yet, no line", {"f"}, {}, false}, Case{"empty line", {"\n"}, {"line "}, false},
        Case{"tab is text", {"F\t7000000\n"}, {"line F\t7000000"}, false},
        Case{"a control byte", {std::string("f\x01\n", 3)}, {"not text"}, false},
        Case{"a zero byte", {std::string("f\0\n", 3)}, {"not text"}, false},
        Case{"a byte above ASCII", {"f\xc3\xa9\n"}, {"not text"}, false},
        Case{"a return inside the line", {"f\rm\n"}, {"not text"}, false},
        Case{"lines after a bad one still count", {std::string("\x7f\nf\n", 4)}, {"not text", "line f"}, false},
        Case{"1024 bytes is still a line", {k1024 + "\n"}, {"line " + k1024}, false},
        Case{"1024 bytes and a return", {k1024 + "\r\n"}, {"line " + k1024}, false},
        Case{"1025 bytes ends the stream", {k1024 + "x\n"}, {"too long"}, true},
        Case{"too long before any newline", {k1024, "yy"}, {"too long"}, true},
        Case{"nothing after the end", {"f\n" + k1024 + "x", "f\n"}, {"line f", "too long"}, true}),
    RowName());

// The stream ends (the client ended its side) after these chunks.
class LineReaderEndTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineReaderEndTest, TheEndOfTheStreamGivesTheseItems)
{
    const Case& c = GetParam();
    TRigLineReader reader;
    for (const std::string& chunk : c.chunks)
        reader.feed(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
    // finish hands out a last line that had no newline, drops a lone trailing "\r", and marks the
    // stream ended.
    reader.finish();
    EXPECT_EQ(itemsOf(reader), c.items);
    EXPECT_EQ(reader.ended(), c.ended);
    // Once ended, even a whole new line fed in produces no item.
    reader.feed("f\n");
    EXPECT_FALSE(reader.hasItem());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LineReaderEndTest,
    ::testing::Values(Case{"after whole lines", {"f\nm\n"}, {"line f", "line m"}, true},
                      Case{"nothing at all", {}, {}, true},
                      Case{"a last line without its newline", {"f\nF 70", "74000"}, {"line f", "line F 7074000"}, true},
                      Case{"a last line with only its return", {"f\r"}, {"line f"}, true},
                      Case{"a last line that is not text", {"f\x01"}, {"not text"}, true},
                      Case{"1024 bytes without a newline", {k1024}, {"line " + k1024}, true},
                      Case{"after a line too long", {k1024 + "x"}, {"too long"}, true}),
    RowName());

}  // namespace
