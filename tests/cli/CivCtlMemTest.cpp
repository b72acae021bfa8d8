// SPDX-License-Identifier: GPL-3.0-or-later
// civctl mem against the simulated transceiver over a pseudo-terminal: what each command
// prints and its status; an import that changes nothing until --write, and a round trip
// of every channel from one transceiver to a fresh one.
#include "cli/CivCtl.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/TestPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using civtest::PrintTo;

// A run's exit status and all that it printed on each stream.
struct Result {
    int status;
    QString out;
    QString err;
};

Result runOn(civsim::SimulatedTransceiver& sim, QStringList args)
{
    // Every run targets the simulator's pseudo-terminal and the mem command, so each case lists
    // only what follows mem.
    args = QStringList{QStringLiteral("--port"), sim.portPath(), QStringLiteral("mem")} + args;
    QString out, err;
    QTextStream o(&out), e(&err);
    civctl::Environment env;
    // The only port listed is the simulator's.
    env.registry = std::make_shared<ListPortRegistry>(QStringList{sim.portPath()});
    const int status = civctl::Run(args, o, e, env);
    // Flushed so the returned strings hold everything written.
    o.flush();
    e.flush();
    return {status, out, err};
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns empty when the file cannot be opened, which is why the round trip also checks that
    // the file is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record writes and clears (1A 00 <ch ch> and more) the transceiver received.
QStringList recordWrites(const civsim::SimulatedTransceiver& sim)
{
    QStringList out;
    for (const QString& f : sim.frameLog())
        if (f.startsWith(QStringLiteral("FEFE94E01A00")) && f.size() > 18)
            out << f;
    return out;
}

class CivCtlMemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        ASSERT_TRUE(folder.isValid());
        // The backups of this test go to its own folder.
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    }
    // Unset so later tests use their usual data folder again.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    Result run(const QStringList& args) { return runOn(*sim, args); }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    QTemporaryDir folder;
};

// name labels the test row, and status and out are what the run must give.
struct Case {
    const char* name;
    QStringList args;
    int status;
    QString out;
};

class CivCtlMemCommands : public CivCtlMemTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CivCtlMemCommands, OutputAndStatus)
{
    const Case& c = GetParam();
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
}

// What show prints for channel 12 once it has been set from a frequency, a mode, a name and a
// filter.
const QString kChannel12 = QStringLiteral(
    "channel: 12\nname: CW 40\nrx_hz: 7100000\nrx_mode: CW\nrx_filter: 2\nrx_data: off\nrx_tone: none\n"
    "rx_tone_hz: 88.5\nrx_tsql_hz: 88.5\nsplit: off\ntx_hz: 7100000\ntx_mode: CW\ntx_filter: 2\ntx_data: off\n"
    "tx_tone: none\ntx_tone_hz: 88.5\ntx_tsql_hz: 88.5\nselect: 0\n");

// In set_split the filled channel 4 keeps its name and its 88.5 transmit tone, so set only changes
// the fields it is given. The refused rows give status 2 and print nothing on standard output.
INSTANTIATE_TEST_SUITE_P(
    Mem, CivCtlMemCommands,
    ::testing::Values(
        Case{"list_range",
             {"list", "3-5"},
             0,
             "3 \"10M SSB\" 28400000 USB data off split off tones rx none, tx none\n"
             "4 \"10M RPT\" 29620000 FM data off split on tx 29520000 FM tones rx none, tx tone 88.5\n"
             "5 blank\n"},
        Case{"list_scan_edges", {"list", "P1-P2"}, 0, "P1 blank\nP2 blank\n"},
        Case{"show_blank", {"show", "7"}, 0, "channel: 7\nblank\n"},
        Case{"set_blank_from_what_is_given",
             {"set", "12", "7100000", "CW", "--name", "CW 40", "--filter", "2"},
             0,
             kChannel12},
        Case{"set_split",
             {"set", "4", "29640000", "FM", "--tx", "29540000", "FM"},
             0,
             "channel: 4\nname: 10M RPT\nrx_hz: 29640000\nrx_mode: FM\nrx_filter: 1\nrx_data: off\nrx_tone: none\n"
             "rx_tone_hz: 88.5\nrx_tsql_hz: 88.5\nsplit: on\ntx_hz: 29540000\ntx_mode: FM\ntx_filter: 1\n"
             "tx_data: off\ntx_tone: tone\ntx_tone_hz: 88.5\ntx_tsql_hz: 88.5\nselect: 0\n"},
        Case{"recall", {"recall", "2"}, 0, "channel 2 is in the VFO: 14074000 Hz USB data on\n"},
        Case{"clear", {"clear", "3"}, 0, ""},
        // Bad input never reaches the transceiver: status 2.
        Case{"show_no_channel", {"show", "100"}, 2, ""}, Case{"show_zero", {"show", "0"}, 2, ""},
        Case{"list_backwards", {"list", "5-3"}, 2, ""}, Case{"set_no_mode", {"set", "12", "7100000", "XYZ"}, 2, ""},
        Case{"set_filter_4", {"set", "12", "7100000", "CW", "--filter", "4"}, 2, ""},
        Case{"set_name_too_long", {"set", "12", "7100000", "CW", "--name", "ELEVEN CHRS"}, 2, ""},
        Case{"set_unknown_option", {"set", "12", "7100000", "CW", "--power", "5"}, 2, ""},
        Case{"import_no_file", {"import", "/nonexistent/channels.csv"}, 2, ""}, Case{"no_subcommand", {}, 2, ""},
        Case{"unknown_subcommand", {"swap", "1"}, 2, ""}),
    RowName{});

TEST_F(CivCtlMemTest, ClearLeavesTheChannelBlank)
{
    ASSERT_EQ(run({"clear", "3"}).status, 0);
    EXPECT_FALSE(sim->memoryChannel(3).has_value());
}

TEST_F(CivCtlMemTest, AWriteKeptOtherwiseIsStatusOneNamingChannelAndField)
{
    // With this fault the transceiver keeps something other than what was written, and the check
    // after writing catches it.
    sim->setFault(civsim::Fault::MemoryWriteCorrupt, true);
    const Result r = run({"set", "12", "7100000", "CW", "--name", "CW 40"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("channel 12: name differs after writing"))) << r.err.toStdString();
}

TEST_F(CivCtlMemTest, ARoundTripGivesTheSameFile)
{
    // Three changes to compare against a fresh transceiver: channel 12 filled, scan edge P1 filled
    // and channel 2 cleared.
    ASSERT_EQ(run({"set", "12", "7100000", "CW", "--name", "CW 40"}).status, 0);
    ASSERT_EQ(run({"set", "P1", "14000000", "CW"}).status, 0);
    ASSERT_EQ(run({"clear", "2"}).status, 0);
    const QString first = folder.filePath(QStringLiteral("first.csv"));
    ASSERT_EQ(run({"export", first}).status, 0);

    // A fresh transceiver starts with its own channels, among them channel 2, which the import is
    // to clear.
    civsim::SimulatedTransceiver fresh;
    ASSERT_TRUE(fresh.start()) << fresh.errorString().toStdString();
    // Without --write: what would change, and nothing written.
    const Result dry = runOn(fresh, {"import", first});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out, QStringLiteral("2: cleared (was 2 \"DIGI 20M\" 14074000 USB data on split off tones rx none, tx "
                                      "none)\n"
                                      "12: filled: 12 \"CW 40\" 7100000 CW data off split off tones rx none, tx none\n"
                                      "P1: filled: P1 \"\" 14000000 CW data off split off tones rx none, tx none\n"
                                      "3 channels would change; nothing written (--write writes them)\n"));
    // A dry run sends no record writes.
    EXPECT_TRUE(recordWrites(fresh).isEmpty());

    const Result written = runOn(fresh, {"import", first, "--write"});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.contains(QStringLiteral("written: 2 12 P1\nnot written: none\n")))
        << written.out.toStdString();
    // The backup of the channels is printed first, and it lands under the test's folder.
    EXPECT_TRUE(written.out.startsWith(QStringLiteral("backup: ") + folder.path() +
                                       QStringLiteral("/civcontrol/backups/channels-")))
        << written.out.toStdString();
    const QString second = folder.filePath(QStringLiteral("second.csv"));
    ASSERT_EQ(runOn(fresh, {"export", second}).status, 0);
    // Exporting the fresh transceiver after the import must give a file identical byte for byte.
    EXPECT_EQ(readAll(first), readAll(second));
    EXPECT_FALSE(readAll(first).isEmpty());
}

TEST_F(CivCtlMemTest, AFileWithOneBadRowWritesNothing)
{
    const QString path = folder.filePath(QStringLiteral("bad.csv"));
    ASSERT_EQ(run({"export", path}).status, 0);
    QByteArray csv = readAll(path);
    // Channel 3's mode becomes one that does not exist.
    csv.replace("\n3,10M SSB,28400000,USB", "\n3,10M SSB,28400000,XYZ");
    // A good row after it, which alone would be written.
    csv.replace("\n5" + QByteArray(17, ','),
                "\n5,FIVE,7000000,CW,1,off,none,88.5,88.5,off,7000000,CW,1,off,none,88.5,88.5,0");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    // Cleared so that only frames sent by this import are counted.
    sim->clearLog();
    const Result r = run({"import", path, "--write"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 4, column rx_mode"))) << r.err.toStdString();
    // One bad row stops the whole import, so even the good row of channel 5 is not written.
    EXPECT_TRUE(recordWrites(*sim).isEmpty());
}

}  // namespace
