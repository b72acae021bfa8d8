// SPDX-License-Identifier: GPL-3.0-or-later
// The server's options on a parser of their own: the table every program's command
// line is run through, and what the window warns of without --listen.
#include "tests/server/ServeOptionsCases.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

namespace civtest {
namespace {

class ServeOptionsTest : public ::testing::TestWithParam<ServeOptionsCase> {};

TEST_P(ServeOptionsTest, GivesTheseValuesOrThisRefusal)
{
    // Parse first, then read. A BadUsage row must fail the parse. Any other row must pass it and
    // is then taken or refused by ReadServeOptions.
    const ServeOptionsCase& c = GetParam();
    QCommandLineParser parser;
    AddServeOptions(parser);
    // QCommandLineParser::parse takes the first element as the program's name, so "serve" goes
    // before the row's arguments.
    const bool parsed = parser.parse(QStringList{QStringLiteral("serve")} + c.arguments);
    // On a mismatch the parser's error text is printed and the row stops there, since the later
    // checks would mean nothing.
    ASSERT_EQ(parsed, c.kind != ServeOptionsCase::BadUsage) << parser.errorText().toStdString();
    if (!parsed) {
        EXPECT_EQ(parser.errorText(), c.error);
        return;
    }
    TServeOptions options;
    QString error;
    // Only a Taken row may read true; on a mismatch the refusal's message is printed.
    ASSERT_EQ(ReadServeOptions(parser, &options, &error), c.kind == ServeOptionsCase::Taken) << error.toStdString();
    if (c.kind == ServeOptionsCase::Taken)
        EXPECT_TRUE(SameServeOptions(options, c.options)) << ServeOptionsText(options);
    else
        EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ServeOptionsTest, ::testing::ValuesIn(ServeOptionsCases()), RowName());

// A refused command line leaves the values as they were.
TEST(ServeOptionsReadTest, ARefusalLeavesTheValuesAlone)
{
    QCommandLineParser parser;
    AddServeOptions(parser);
    // The parse succeeds because "soon" is a value. Only ReadServeOptions refuses it, after the
    // valid --listen and --max-tx.
    ASSERT_TRUE(parser.parse({"serve", "--listen", "4600", "--max-tx", "30", "--idle", "soon"}));
    TServeOptions options;
    QString error;
    EXPECT_FALSE(ReadServeOptions(parser, &options, &error));
    // The options still equal the defaults: neither 4600 nor 30 was written, so nothing is stored
    // until the whole command line has been read.
    EXPECT_TRUE(SameServeOptions(options, TServeOptions{})) << ServeOptionsText(options);
}

struct ListenlessCase {
    std::string name;
    QStringList arguments;
    // The option names expected back, in the order the function gives them.
    QStringList heededOnlyByTheServer;
};
using civtest::PrintTo;

class ServerOnlyOptionsTest : public ::testing::TestWithParam<ListenlessCase> {};

TEST_P(ServerOnlyOptionsTest, AreNamedWhenGivenWithoutListen)
{
    QCommandLineParser parser;
    AddServeOptions(parser);
    ASSERT_TRUE(parser.parse(QStringList{QStringLiteral("civcontrol")} + GetParam().arguments));
    // The function sets the order, not the arguments: "both" gives --ptt-release first yet expects
    // --idle first. --max-tx is never named, and once --listen is given nothing is.
    EXPECT_EQ(ServerOnlyOptionsWithoutListen(parser), GetParam().heededOnlyByTheServer);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ServerOnlyOptionsTest,
    ::testing::Values(ListenlessCase{"none", {}, {}}, ListenlessCase{"idle", {"--idle", "30"}, {"--idle"}},
                      ListenlessCase{"ptt_release", {"--ptt-release=timeout"}, {"--ptt-release"}},
                      ListenlessCase{"both", {"--ptt-release", "client", "--idle", "5"}, {"--idle", "--ptt-release"}},
                      ListenlessCase{"max_tx_bounds_the_panel_too", {"--max-tx", "30"}, {}},
                      ListenlessCase{"with_listen", {"--idle", "30", "--ptt-release", "timeout", "--listen", "0"}, {}}),
    RowName());

}  // namespace
}  // namespace civtest
