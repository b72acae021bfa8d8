// SPDX-License-Identifier: GPL-3.0-or-later
// civctl against the simulated transceiver over a real pseudo-terminal: output,
// exit status and the exact frames that reached the transceiver.
#include "cli/CivCtl.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/BorrowedLine.h"
#include "tests/support/FakeSerialLine.h"
#include "tests/support/TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {
using civtest::PrintTo;

// Unlike the scope tests, the output is kept whole, so tests compare it exactly, newlines
// included.
struct Result {
    int status;
    QString out;
    QString err;
};

// The S-meter is set to 47 before every test, which is the value the smeter row expects to be
// printed.
class CivCtlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
        sim->setSMeter(47);
    }

    // With withPort false the caller supplies its own --port (or --settings, or none). The
    // registry also lists /dev/ttyUSB7, so the ports test sees two entries in this order.
    Result run(QStringList args, bool withPort = true)
    {
        if (withPort)
            args = QStringList{QStringLiteral("--port"), sim->portPath()} + args;
        QString out, err;
        QTextStream o(&out), e(&err);
        civctl::Environment env;
        env.registry = std::make_shared<ListPortRegistry>(QStringList{sim->portPath(), QStringLiteral("/dev/ttyUSB7")});
        const int status = civctl::Run(args, o, e, env);
        o.flush();
        e.flush();
        return {status, out, err};
    }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
};

struct Case {
    const char* name;
    QStringList args;
    int status;
    QString out;         // expected standard output
    QStringList frames;  // frames the transceiver received, in order
};

class CivCtlCommands : public CivCtlTest, public ::testing::WithParamInterface<Case> {};

// Both the output and the frame log are compared exactly. A row with an empty frame list therefore
// proves that its input was refused before anything was written.
TEST_P(CivCtlCommands, OutputStatusAndFrames)
{
    const Case& c = GetParam();
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(sim->frameLog(), c.frames);
}

// This is the first frame that the band recall sends for register 05. Its first 16 characters are
// also the prefix that the short-reply test looks for on a write.
const QString kRegister5 = QStringLiteral("FEFE94E01A010501FD");

// Frequency digits go out least significant pair first. For example, 7.023.50 is 7,023,500 Hz and
// is sent as 00 35 02 07 00. The plain-digit form 702350 gives the same frame, so both forms name
// the same frequency. In the same way, hz 29450158 goes out as 58 01 45 29 00, and 144.300.00 as
// 00 00 30 44 01. Power 128 is sent as the two bytes 01 28.
INSTANTIATE_TEST_SUITE_P(
    Commands, CivCtlCommands,
    ::testing::Values(
        Case{"freq_read", {"freq"}, 0, "14.074.00\n", {"FEFE94E003FD"}},
        Case{"freq_set_display", {"freq", "7.023.50"}, 0, "", {"FEFE94E0050035020700FD"}},
        Case{"freq_set_text", {"freq", "702350"}, 0, "", {"FEFE94E0050035020700FD"}},
        Case{"mode_read", {"mode"}, 0, "0101\n", {"FEFE94E004FD"}},
        Case{"mode_set_alone", {"mode", "03"}, 0, "", {"FEFE94E00603FD"}},
        Case{"mode_set_filter", {"mode", "0502"}, 0, "", {"FEFE94E0060502FD"}},
        Case{"power_read", {"power"}, 0, "0255\n", {"FEFE94E0140AFD"}},
        Case{"power_set", {"power", "128"}, 0, "", {"FEFE94E0140A0128FD"}},
        Case{"smeter", {"smeter"}, 0, "47\n", {"FEFE94E01502FD"}}, Case{"off", {"off"}, 0, "", {"FEFE94E01800FD"}},
        // Bad input never reaches the transceiver.
        Case{"freq_not_digits", {"freq", "14.07x"}, 2, "", {}},
        Case{"freq_too_high", {"freq", "10000.000.00"}, 2, "", {}},
        // All five bytes go out; the transceiver tunes no higher than 74.8 MHz and refuses it.
        Case{"freq_set_144", {"freq", "144.300.00"}, 1, "", {"FEFE94E0050000304401FD"}},
        Case{"mode_three_digits", {"mode", "123"}, 2, "", {}},
        // Only the modes and filters the transceiver has go out.
        Case{"mode_set_last", {"mode", "08"}, 0, "", {"FEFE94E00608FD"}},
        Case{"mode_set_cw_r_filter_3", {"mode", "0703"}, 0, "", {"FEFE94E0060703FD"}},
        Case{"mode_not_there", {"mode", "09"}, 2, "", {}}, Case{"mode_06_not_there", {"mode", "06"}, 2, "", {}},
        Case{"filter_not_there", {"mode", "0104"}, 2, "", {}}, Case{"filter_zero", {"mode", "0100"}, 2, "", {}},
        Case{"store_mode_not_there", {"store", "05", "14.074.00", "0901"}, 2, "", {}},
        Case{"store_filter_not_there", {"store", "05", "14.074.00", "0104"}, 2, "", {}},
        Case{"power_too_high", {"power", "256"}, 2, "", {}}, Case{"band_unknown", {"band", "12"}, 2, "", {}},
        Case{"store_bad_mode", {"store", "05", "1407400", "01"}, 2, "", {}},
        Case{"send_odd_hex", {"send", "FEFE9", "6"}, 2, "", {}}, Case{"unknown_command", {"tune"}, 2, "", {}},
        Case{"missing_argument", {"band"}, 2, "", {}},
        // The whole transceiver, where the simulator already answers.
        Case{"hz_read", {"hz"}, 0, "14074000\n", {"FEFE94E003FD"}},
        Case{"hz_set_with_the_1_Hz_digit", {"hz", "29450158"}, 0, "", {"FEFE94E0055801452900FD"}},
        Case{"data_read", {"data"}, 0, "off\n", {"FEFE94E01A06FD"}},
        // On with the filter in use.
        Case{"data_on", {"data", "on"}, 0, "", {"FEFE94E004FD", "FEFE94E01A060101FD"}},
        Case{"data_off", {"data", "off"}, 0, "", {"FEFE94E01A060000FD"}},
        Case{"hz_display_form", {"hz", "14.074.00"}, 2, "", {}},
        Case{"hz_eleven_digits", {"hz", "10000000000"}, 2, "", {}}, Case{"data_neither", {"data", "1"}, 2, "", {}},
        Case{"split_neither", {"split", "yes"}, 2, "", {}}, Case{"vfo_c", {"vfo", "c"}, 2, "", {}},
        Case{"txfreq_megahertz", {"txfreq", "14.074"}, 2, "", {}}, Case{"cw_without_text", {"cw"}, 2, "", {}},
        Case{"cw_bad_sign", {"cw", "CQ", "#1"}, 2, "", {}}, Case{"wpm_too_slow", {"wpm", "5"}, 2, "", {}},
        Case{"wpm_too_fast", {"wpm", "49"}, 2, "", {}}, Case{"meters_with_an_argument", {"meters", "S"}, 2, "", {}}),
    RowName{});

// The receive and transmit controls: each set's frames, each read's words, and values
// outside the table's ranges refused before anything is sent.
INSTANTIATE_TEST_SUITE_P(
    Controls, CivCtlCommands,
    ::testing::Values(Case{"preamp_read", {"preamp"}, 0, "off\n", {"FEFE94E01602FD"}},
                      Case{"preamp_set_2", {"preamp", "2"}, 0, "", {"FEFE94E0160202FD"}},
                      Case{"att_set_20", {"att", "20"}, 0, "", {"FEFE94E01120FD"}},
                      Case{"agc_set_slow", {"agc", "slow"}, 0, "", {"FEFE94E0161203FD"}},
                      Case{"nb_on", {"nb", "on"}, 0, "", {"FEFE94E0162201FD"}},
                      Case{"nb_level_128", {"nb", "128"}, 0, "", {"FEFE94E014120128FD"}},
                      Case{"nr_off", {"nr", "off"}, 0, "", {"FEFE94E0164000FD"}},
                      Case{"rit_on", {"rit", "on"}, 0, "", {"FEFE94E0210101FD"}},
                      Case{"rit_offset_minus_150", {"rit", "-150"}, 0, "", {"FEFE94E02100500101FD"}},
                      Case{"xit_offset_9999", {"xit", "9999"}, 0, "", {"FEFE94E02100999900FD"}},
                      Case{"rit_read", {"rit"}, 0, "off 0 Hz\n", {"FEFE94E02101FD", "FEFE94E02100FD"}},
                      Case{"filter_2_2400",
                           {"filter", "2", "2400"},
                           0,
                           "",
                           {"FEFE94E004FD", "FEFE94E0060102FD", "FEFE94E004FD", "FEFE94E01A0328FD"}},
                      Case{"filter_width_alone", {"filter", "500"}, 0, "", {"FEFE94E004FD", "FEFE94E01A0309FD"}},
                      Case{"notch_manual_at_128",
                           {"notch", "manual", "128"},
                           0,
                           "",
                           {"FEFE94E0164100FD", "FEFE94E0164801FD", "FEFE94E0140D0128FD"}},
                      Case{"notch_off", {"notch", "off"}, 0, "", {"FEFE94E0164800FD", "FEFE94E0164100FD"}},
                      Case{"level_rf_set", {"level", "rf", "100"}, 0, "", {"FEFE94E014020100FD"}},
                      Case{"level_pbt_in_read", {"level", "pbt-in"}, 0, "128\n", {"FEFE94E01407FD"}},
                      Case{"tuner_on", {"tuner", "on"}, 0, "", {"FEFE94E01C0101FD"}},
                      // Sent once; the tuning keys the carrier until its FB.
                      Case{"tuner_tune", {"tuner", "tune"}, 0, "", {"FEFE94E01C0102FD"}},
                      Case{"preamp_3", {"preamp", "3"}, 2, "", {}}, Case{"att_10", {"att", "10"}, 2, "", {}},
                      Case{"agc_medium", {"agc", "medium"}, 2, "", {}},
                      Case{"level_rf_256", {"level", "rf", "256"}, 2, "", {}},
                      Case{"level_unknown", {"level", "volume", "10"}, 2, "", {}},
                      Case{"rit_past_9999", {"rit", "10000"}, 2, "", {}},
                      Case{"xit_below", {"xit", "-10000"}, 2, "", {}}, Case{"nb_level_256", {"nb", "256"}, 2, "", {}},
                      Case{"filter_4", {"filter", "4", "2400"}, 2, "", {}},
                      Case{"filter_width_past_10000", {"filter", "1", "10050"}, 2, "", {}},
                      // The mode in use is read: 2450 Hz is none of its widths.
                      Case{"filter_width_off_its_step", {"filter", "2450"}, 2, "", {"FEFE94E004FD"}},
                      Case{"notch_auto_with_a_position", {"notch", "auto", "10"}, 2, "", {}},
                      Case{"notch_position_256", {"notch", "manual", "256"}, 2, "", {}}),
    RowName{});

TEST_F(CivCtlTest, SendPrintsTheReplyAsHex)
{
    // The reply length 11 makes civctl read eleven bytes and print them as hex. In that reply, 00
    // 40 07 14 00 is the simulator's 14,074,000 Hz.
    const Result r = run({"send", "FEFE94E003FD", "11"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QStringLiteral("FEFEE094030040071400FD\n"));
}

TEST_F(CivCtlTest, StoreKeepsTheRegistersFurtherBytesAndBandRecallsIt)
{
    // The register is captured before the store, so its further bytes can be compared with what
    // the store leaves.
    const civsim::BandRegister before = sim->bandRegister(5, 1);
    Result r = run({"store", "5", "14.200.00", "0102"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const civsim::BandRegister after = sim->bandRegister(5, 1);
    EXPECT_EQ(after.frequencyHz, 14200000);
    EXPECT_EQ(after.mode, 0x01);
    EXPECT_EQ(after.filter, 0x02);
    EXPECT_EQ(after.further, before.further);

    // The frequency is moved away and the log cleared, so the recall's effect and its frames alone
    // are what is checked.
    sim->setFrequencyHz(7074000);
    sim->clearLog();
    r = run({"band", "05"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(sim->frequencyHz(), 14200000);
    EXPECT_EQ(sim->filter(), 0x02);
    // Register, frequency, mode, and the data mode the register holds (off).
    ASSERT_EQ(sim->frameLog().size(), 4);
    EXPECT_EQ(sim->frameLog().first(), kRegister5);
    EXPECT_EQ(sim->frameLog().last(), QStringLiteral("FEFE94E01A060000FD"));
}

// On 20 m with the data mode on, to 40 m and back: the data mode comes back with the band.
TEST_F(CivCtlTest, TheDataModeGoesIntoTheRegisterAndComesBackWithIt)
{
    // Turning on the data mode must set 0x10 in the first further byte and keep its low four bits.
    // For example, a byte of 0x25 becomes 0x15. Every other further byte must stay as it was.
    const civsim::BandRegister before = sim->bandRegister(5, 1);
    sim->setDataMode(0x01, 0x02);
    Result r = run({"store", "05", "14.074.00", "0102"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const civsim::BandRegister stored = sim->bandRegister(5, 1);
    EXPECT_EQ(stored.further[0], quint8(0x10 | (before.further[0] & 0x0F)));
    for (size_t i = 1; i < stored.further.size(); ++i)
        EXPECT_EQ(stored.further[i], before.further[i]) << i;

    // Data mode is cleared and band 03 recalled first, so the later recall of 05 has to bring the
    // data mode back itself.
    sim->setDataMode(0x00, 0x00);
    ASSERT_EQ(run({"band", "03"}).status, 0);
    EXPECT_EQ(sim->dataMode(), 0x00);
    r = run({"band", "05"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(sim->frequencyHz(), 14074000);
    EXPECT_EQ(sim->dataMode(), 0x01);
    EXPECT_EQ(sim->filter(), 0x02);
    r = run({"data"});
    EXPECT_EQ(r.out, QStringLiteral("on\n"));
}

TEST_F(CivCtlTest, RefusalsAreStatusOneWithTheSystemsWords)
{
    // With every command refused, each set must end with status 1 and its own message on standard
    // error.
    sim->setFault(civsim::Fault::RefuseAll, true);
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"freq", "1407400"}, "Frequency Did not Update"},
        {{"mode", "01"}, "Mode did not set"},
        {{"power", "25"}, "Power did not set"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST_F(CivCtlTest, ShortRegisterReplyStoresNothing)
{
    sim->setFault(civsim::Fault::ShortRegisterReply, true);
    const Result r = run({"store", "05", "14.100.00", "0101"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Band register not updated"));
    // A frame 46 characters long with the register prefix would be a register write. None may go
    // out when the reply read before it was short.
    for (const QString& f : sim->frameLog())
        EXPECT_FALSE(f.startsWith(kRegister5.left(16)) && f.size() == 46) << f.toStdString();
}

TEST_F(CivCtlTest, SilentTransceiverIsStatusOneAfterTheRetries)
{
    sim->setFault(civsim::Fault::Silence, true);
    const Result r = run({"mode"});
    // Silence gives status 1 with nothing printed. The log shows the read going out three times in
    // all, first try and retries.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(sim->frameLog(), QStringList(3, QStringLiteral("FEFE94E004FD")));
}

TEST_F(CivCtlTest, MissingPortIsStatusTwoAndComFileOpenError)
{
    // The only --port is the missing one, so the open fails with status 2. This is the error that
    // argument checks must never produce.
    const Result r = run({"--port", "/dev/civctl-no-such-port", "freq"}, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.startsWith("Com File Open Error")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no such device")) << r.err.toStdString();
}

TEST_F(CivCtlTest, SettingsTextSuppliesThePortAndBadSettingsAreRefused)
{
    // The first field of the --settings text names the port, so no --port is given. The second
    // run's bad field is refused with status 2.
    Result r = run({"--settings", sim->portPath() + ";9600;8;0;0;25", "freq"}, false);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("14.074.00\n"));

    r = run({"--settings", "COM3;fast;8;0;0;25", "freq"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("'fast' is not a valid integer value")) << r.err.toStdString();
}

TEST_F(CivCtlTest, PortsListsTheRegistryWithoutOpeningAnything)
{
    // Only the registry is read: its two entries are printed in order, one per line, and the
    // transceiver receives nothing.
    const Result r = run({"ports"}, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, sim->portPath() + "\n/dev/ttyUSB7\n");
    EXPECT_TRUE(sim->frameLog().isEmpty());
}

TEST_F(CivCtlTest, TraceShowsEveryFrameSentAndRead)
{
    // --trace writes to standard error, so standard output still holds only the frequency.
    const Result r = run({"--trace", "freq"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("sent FE FE 94 E0 03 FD")) << r.err.toStdString();
    // The reply comes in two reads: the shortest frame, then the rest.
    EXPECT_TRUE(r.err.contains("read FE FE E0 94 03 00\n")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("read 40 07 14 00 FD\n")) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("14.074.00\n"));
}

TEST_F(CivCtlTest, HelpAndUsage)
{
    // Help goes to standard output with status 0. Each synopsis is looked for with its two-space
    // indent and a following space, so a longer synopsis that only starts with the same words does
    // not count.
    Result r = run({"--help"}, false);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("store BAND FREQ MODE"));
    for (const char* synopsis : {"hz [HZ]", "meters", "split [on|off]", "vfo [a|b|swap]", "txfreq [FREQ]",
                                 "data [on|off]", "cw TEXT", "wpm [N]"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  ") + synopsis + ' ')) << synopsis;
    EXPECT_TRUE(r.out.contains("(S: S9+12 dB)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"not confirmed\": it may have been done")) << r.out.toStdString();
    // A synopsis too long for its column stands on its own line.
    EXPECT_TRUE(r.out.contains(
        "serve [--listen [HOST:]PORT] [--max-tx SECONDS] [--idle SECONDS] [--ptt-release client|timeout]\n"));
    EXPECT_TRUE(r.out.contains("with --ptt-release timeout")) << r.out.toStdString();
    // No arguments at all, and an unknown option, both give status 2.
    r = run({}, false);
    EXPECT_EQ(r.status, 2);
    r = run({"--bogus", "freq"}, false);
    EXPECT_EQ(r.status, 2);
}

struct Checked {
    const char* name;
    QStringList args;
    QString message;  // part of what standard error says
};

class CivCtlArguments : public CivCtlTest, public ::testing::WithParamInterface<Checked> {};

// Checked before the port opens, so a port that is not there is never the complaint.
TEST_P(CivCtlArguments, AreCheckedBeforeThePortOpens)
{
    // The port does not exist. Since the open error must not appear, each message has to come from
    // the check of the arguments, made before any opening.
    const Checked& c = GetParam();
    const Result r =
        run(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/civctl-no-such-port")} + c.args, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Com File Open Error"))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CivCtlArguments,
    ::testing::Values(
        Checked{"freq_megahertz", {"freq", "14.074"}, "'14.074' is not a frequency: give it as shown (14.074.00)"},
        Checked{"freq_one_decimal", {"freq", "3.5"}, "'3.5' is not a frequency"},
        Checked{"freq_zero", {"freq", "0"}, "'0' is not a frequency"},
        Checked{"freq_ten_digits", {"freq", "1234567890"}, "at most 9 digits"},
        Checked{"store_bad_freq", {"store", "05", "7.1", "0101"}, "'7.1' is not a frequency"},
        Checked{"send_bad_hex", {"send", "FEFE9G", "6"}, "character 6, 'G', is not a hex digit"},
        Checked{"send_odd_hex", {"send", "FEFE9", "6"}, "whole bytes"},
        Checked{"send_bad_length", {"send", "FEFE94E003FD", "many"}, "Reply length must be 0 to 120 bytes: 'many'"},
        Checked{"mode_extra_argument", {"mode", "01", "02"}, "Usage: civctl mode [MODE]"},
        Checked{
            "mode_not_there", {"mode", "09"}, "Mode 09 in '09' is not one the transceiver has (00 to 05, 07 or 08)"},
        Checked{"mode_06_with_filter", {"mode", "0601"}, "Mode 06 in '0601' is not one the transceiver has"},
        Checked{"filter_not_there", {"mode", "0104"}, "Filter 04 in '0104' is not one the transceiver has (01 to 03)"},
        Checked{"store_mode_not_there", {"store", "05", "14.074.00", "0901"}, "Mode 09 in '0901' is not one"},
        Checked{"store_filter_not_there", {"store", "05", "14.074.00", "0100"}, "Filter 00 in '0100' is not one"},
        Checked{"store_needs_the_filter", {"store", "05", "14.074.00", "01"}, "Mode must be four digits"},
        Checked{"mode_then_a_newline", {"mode", "01\n"}, "Mode must be two digits, or four with the filter"},
        Checked{"level_range", {"level", "af", "300"}, "Level af must be 0 to 255: '300'"},
        Checked{"rit_range", {"rit", "12000"}, "Offset in Hz must be -9999 to 9999: '12000'"},
        Checked{"notch_position_range", {"notch", "manual", "999"}, "Notch position must be 0 to 255: '999'"},
        Checked{"preamp_choice", {"preamp", "3"}, "'3' is not one of off, 1, 2"},
        Checked{"serve_max_tx_not_a_number",
                {"serve", "--max-tx", "ten"},
                "civctl: --max-tx: 'ten' is not a number of seconds (0 to 86400)"},
        Checked{"serve_max_tx_past_a_day", {"serve", "--max-tx=86401"}, "--max-tx: '86401' is not a number of seconds"},
        Checked{"serve_ptt_release_unknown",
                {"serve", "--ptt-release", "sometimes"},
                "civctl: --ptt-release: 'sometimes' is neither client nor timeout"},
        Checked{"serve_ptt_release_timeout_without_a_limit",
                {"serve", "--ptt-release=timeout", "--max-tx", "0"},
                "civctl: --ptt-release timeout needs a time limit: with --max-tx 0 nothing would release"}),
    [](const auto& row) { return std::string(row.param.name); });

// Each read is refused once and not tried again, so four commands leave four frames. Nothing is
// printed on standard output.
TEST_F(CivCtlTest, RefusedReadsAreStatusOneAndSaySo)
{
    sim->setFault(civsim::Fault::RefuseAll, true);
    for (const char* cmd : {"freq", "mode", "power", "smeter"}) {
        const Result r = run({cmd});
        EXPECT_EQ(r.status, 1) << cmd;
        EXPECT_EQ(r.out, QString()) << cmd;
        EXPECT_TRUE(r.err.contains("The transceiver refused the command")) << r.err.toStdString();
    }
    EXPECT_EQ(sim->frameLog().size(), 4);  // a refusal is an answer: one frame each
}

TEST_F(CivCtlTest, EchoAndASecondDeviceDoNotMatter)
{
    // The line echoes what is sent and a second device at 0x98 is present. The frequency must
    // still be read from the transceiver's own reply.
    sim->setFault(civsim::Fault::Echo, true);
    sim->setSecondDevice(0x98);
    const Result r = run({"freq"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("14.074.00\n"));
}

TEST_F(CivCtlTest, AHangUpSaysThePortWentAway)
{
    sim->setFault(civsim::Fault::Silence, true);
    // The thread waits 300 ms so civctl is already waiting on the silent transceiver when the
    // hang-up comes. Joining before the checks keeps the thread from outliving the test.
    std::thread hangUp([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sim->hangUp(3000);
    });
    const Result r = run({"mode"});
    hangUp.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("The port went away (hung up)")) << r.err.toStdString();
}

// The transceiver switches off, but its FB comes after the link stopped waiting.
TEST_F(CivCtlTest, ALateReplyIsNotConfirmedThoughTheTransceiverDidIt)
{
    // The transceiver switches off, yet the late reply gives status 1. The message must say "not
    // confirmed" and never "did not".
    sim->setFault(civsim::Fault::LateReply, true);
    const Result r = run({"off"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("Switching off not confirmed")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("did not")) << r.err.toStdString();
    EXPECT_FALSE(sim->isOn());
}

// ---- commands whose effect adds up: sent once --------------------------------------

struct SentOnce {
    // Each row names one fault and the frame that must reach the transceiver exactly once despite
    // that fault.
    const char* name;
    QStringList args;
    civsim::Fault fault;
    QString frame;    // the command's frame, which must reach the transceiver once
    QString message;  // what standard error says
};

class CivCtlSentOnce : public CivCtlTest, public ::testing::WithParamInterface<SentOnce> {};

// A broken or late reply leaves it open whether the transceiver did it: another try
// could do it twice (swap back, send the text twice), so it says so instead. Sent once,
// a reply still missing at the time-out may be on its way: it counts as late.
TEST_P(CivCtlSentOnce, ALostReplyIsNotConfirmedAndTheFrameGoesOnce)
{
    const SentOnce& c = GetParam();
    // CW mode lets the keyer take text, and the unselected VFO is set to 7,074,000 Hz so that a
    // swap shows in both frequencies.
    sim->setMode(0x03, 0x01);  // CW, where the keyer takes text
    sim->setUnselectedFrequencyHz(7074000);
    sim->setFault(c.fault, true);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("did not"))) << r.err.toStdString();
    const QStringList log = sim->frameLog();
    // Counting the frame proves that no retry sent it again.
    EXPECT_EQ(log.count(c.frame), 1) << log.join(' ').toStdString();
    // No stop or release follows CW text: the keyer may be sending it, as asked.
    for (const QString& f : log) {
        EXPECT_FALSE(f.startsWith(QStringLiteral("FEFE94E017FF"))) << f.toStdString();
        EXPECT_FALSE(f.startsWith(QStringLiteral("FEFE94E01C"))) << f.toStdString();
    }
    // The transceiver heard it once: a swap done twice would undo itself.
    if (c.frame == QStringLiteral("FEFE94E007B0FD")) {
        // After one swap the selected frequency is the former 7,074,000 and the unselected one the
        // simulator's 14,074,000. Two swaps would leave both where they started.
        EXPECT_EQ(sim->frequencyHz(), 7074000);
        EXPECT_EQ(sim->unselectedFrequencyHz(), 14074000);
    }
}

// The expected messages below are built from these three parts.
const QString kBrokenOff = QStringLiteral("the reply was broken off on the bus or came late");
const QString kNoneInTime = QStringLiteral("no valid reply came in time");
const QString kMayHaveDone = QStringLiteral("; the transceiver may have done it");

// The send_late row gives the frame in lowercase hex and still expects the uppercase frame in the
// log once, so either case sends the same bytes.
INSTANTIATE_TEST_SUITE_P(Faults, CivCtlSentOnce,
                         ::testing::Values(SentOnce{"swap_collision",
                                                    {"vfo", "swap"},
                                                    civsim::Fault::Collision,
                                                    "FEFE94E007B0FD",
                                                    "VFO change not confirmed: " + kBrokenOff + kMayHaveDone},
                                           SentOnce{"swap_late",
                                                    {"vfo", "swap"},
                                                    civsim::Fault::LateReply,
                                                    "FEFE94E007B0FD",
                                                    "VFO change not confirmed: " + kBrokenOff + kMayHaveDone},
                                           SentOnce{"cw_collision",
                                                    {"cw", "CQ"},
                                                    civsim::Fault::Collision,
                                                    "FEFE94E0174351FD",
                                                    "CW text not confirmed: " + kBrokenOff + kMayHaveDone},
                                           SentOnce{"cw_late",
                                                    {"cw", "CQ"},
                                                    civsim::Fault::LateReply,
                                                    "FEFE94E0174351FD",
                                                    "CW text not confirmed: " + kBrokenOff + kMayHaveDone},
                                           SentOnce{"send_collision",
                                                    {"send", "FEFE94E007B0FD", "6"},
                                                    civsim::Fault::Collision,
                                                    "FEFE94E007B0FD",
                                                    "Frame FEFE94E007B0FD not confirmed: " + kBrokenOff + kMayHaveDone},
                                           SentOnce{"send_late",
                                                    {"send", "fefe94e007b0fd", "6"},
                                                    civsim::Fault::LateReply,
                                                    "FEFE94E007B0FD",
                                                    "Frame FEFE94E007B0FD not confirmed: " + kBrokenOff +
                                                        kMayHaveDone}),
                         RowName{});

// civctl cw returns once the text is taken, long before the keyer is done with it; the
// end stops nothing, and the transceiver goes on sending what the operator asked for.
TEST_F(CivCtlTest, AtANormalEndTheKeyerGoesOnSendingTheText)
{
    sim->setMode(0x03, 0x01);
    const QString text = QStringLiteral("CQ CQ CQ DE DL1ABC DL1ABC K");
    // The text is longer than any shown frame's payload would need to be split for, so it goes out
    // in one frame after the keyer speed read. The expected frame is 17 followed by the text's
    // Latin-1 bytes in uppercase hex.
    const Result r = run({"cw", text});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(sim->frameLog(), (QStringList{QStringLiteral("FEFE94E0140CFD"),
                                            QStringLiteral("FEFE94E017") +
                                                QString::fromLatin1(text.toLatin1().toHex().toUpper()) + "FD"}));
    EXPECT_EQ(sim->cwText(), text);
    // Some twenty seconds of keying at 20 words a minute.
    EXPECT_TRUE(sim->sendingCW());
}

// ---- a stop signal while civctl runs ------------------------------------------------

struct Stopped {
    // Each row gives the frame after which the stop is asked for, and the full log expected.
    const char* name;
    QStringList args;
    QString stopAt;      // the stop comes once the transceiver has received this frame
    QStringList frames;  // every frame the transceiver received
};

class CivCtlStopped : public CivCtlTest, public ::testing::WithParamInterface<Stopped> {};

// Stopped before it returned, civctl stops CW text the keyer may be sending and releases
// the transmitter; what keyed nothing ends with nothing more sent.
TEST_P(CivCtlStopped, CWTextIsStoppedAndNothingElseIsSent)
{
    // The stop callback is polled while civctl runs and turns true once stopAt is in the log. It
    // captures the raw pointer and its own copy of stopAt. The exit status is not checked; what
    // matters is which frames went out and that the keyer is no longer sending.
    const Stopped& c = GetParam();
    sim->setMode(0x03, 0x01);
    QString out, err;
    QTextStream o(&out), e(&err);
    civctl::Environment env;
    env.registry = std::make_shared<ListPortRegistry>(QStringList{sim->portPath()});
    civsim::SimulatedTransceiver* transceiver = sim.get();
    env.stopRequested = [transceiver, at = c.stopAt] { return transceiver->frameLog().contains(at); };
    civctl::Run(QStringList{QStringLiteral("--port"), sim->portPath()} + c.args, o, e, env);
    e.flush();
    EXPECT_EQ(sim->frameLog(), c.frames) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("may still be keyed"))) << err.toStdString();
    EXPECT_FALSE(sim->sendingCW());
}

// The first CW frame carries 30 characters, "CQ" fifteen times. A 40-character text is therefore
// split into this frame and a second one of 10 characters.
const QString kFirstFrame = QStringLiteral("FEFE94E017") + QStringLiteral("4351").repeated(15) + "FD";

INSTANTIATE_TEST_SUITE_P(Signals, CivCtlStopped,
                         ::testing::Values(
                             // The second frame never goes out; the first is stopped in the keyer.
                             Stopped{"cw_between_frames",
                                     {"cw", QStringLiteral("CQ").repeated(20)},
                                     kFirstFrame,
                                     {"FEFE94E0140CFD", kFirstFrame, "FEFE94E017FFFD", "FEFE94E01C0000FD"}},
                             // Taken whole, but civctl had not returned yet: stopped all the same.
                             Stopped{"cw_taken",
                                     {"cw", "CQ"},
                                     "FEFE94E0174351FD",
                                     {"FEFE94E0140CFD", "FEFE94E0174351FD", "FEFE94E017FFFD", "FEFE94E01C0000FD"}},
                             Stopped{"freq", {"freq"}, "FEFE94E003FD", {"FEFE94E003FD"}}),
                         RowName{});

// ---- the port as the shell gave it ---------------------------------------------------

struct RelativePort {
    const char* name;
    QString port;  // from the working folder, which holds dev/A, a link to the port; %1 is its name
    int status;
    QString out;
    QString err;  // part of what standard error says
};

class CivCtlRelativePort : public CivCtlTest, public ::testing::WithParamInterface<RelativePort> {};

TEST_P(CivCtlRelativePort, OpensFromTheWorkingFolder)
{
    const RelativePort& c = GetParam();
    // The temporary folder gets dev/A, a link to the simulator's port, and becomes the working
    // folder. %1 is replaced by the folder's own name, so ../%1/dev/A leads back into it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dev")));
    ASSERT_TRUE(QFile::link(sim->portPath(), dir.filePath(QStringLiteral("dev/A"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString port = QString(c.port).replace(QStringLiteral("%1"), QFileInfo(dir.path()).fileName());
    const Result r = run({"--port", port, "freq"}, false);
    // The working folder is restored before the checks and before the temporary folder is removed
    // at the end of scope.
    QDir::setCurrent(before);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    // Only a run that opened the port sends the single frequency read.
    EXPECT_EQ(sim->frameLog(), c.status == 0 ? QStringList{QStringLiteral("FEFE94E003FD")} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Paths, CivCtlRelativePort,
                         ::testing::Values(RelativePort{"dot_slash", "./dev/A", 0, "14.074.00\n", ""},
                                           RelativePort{"bare", "dev/A", 0, "14.074.00\n", ""},
                                           RelativePort{"through_the_parent", "../%1/dev/A", 0, "14.074.00\n", ""},
                                           // Said as it was given, not as the absolute path.
                                           RelativePort{"missing", "./dev/B", 2, "",
                                                        "Com File Open Error: ./dev/B: no such device"}),
                         RowName{});

TEST_F(CivCtlTest, SwitchOffThenOn)
{
    // Once switched off, the simulator answers nothing but the wake-up frame. The log is cleared
    // so only the on command's frame is compared.
    ASSERT_EQ(run({"off"}).status, 0);
    EXPECT_FALSE(sim->isOn());
    // Switched off, it answers nothing but the wake-up frame.
    sim->clearLog();
    EXPECT_EQ(run({"on"}).status, 0);
    EXPECT_TRUE(sim->isOn());
    // The on frame starts with 16 FE bytes, not the 2 the other frames have.
    EXPECT_EQ(sim->frameLog(), QStringList{QStringLiteral("FE").repeated(16) + "94E01801FD"});
}

// ---- outcomes a set leaves open, over a scripted line --------------------------------

const QString kFA = QStringLiteral("FEFEE094FAFD");
// The keyer's speed, read before CW text so that its keying time is known: 20 wpm.
const QString kKeyerRead = QStringLiteral("FEFE94E0140CFD");
// The reply to the keyer read; 0085 is also what wpm 20 sends.
const QString kKeyer20 = QStringLiteral("FEFEE094140C0085FD");
// The acknowledgement that ends an exchange as done. The refusal kFA is what the refused rows rely
// on.
const QString kFB = QStringLiteral("FEFEE094FBFD");
// The first reply a store consumes: its data-mode read, answered with off.
const QString kDataOff = QStringLiteral("FEFEE0941A060000FD");
const QString kBroken = QStringLiteral("FEFEE094FBFEFEFE");  // jam bytes break it off
const QString kCutOff = QStringLiteral("FEFEE094FB");        // its FD after the time-out
// The answer to the register read, 46 hex characters long. It carries 00 40 07 14 00 (14,074,000
// Hz), 0101, and the register's further bytes. A store reads it before its write.
const QString kRegisterReply = QStringLiteral("FEFEE0941A010501"
                                              "0040071400"
                                              "0101"
                                              "0501A55AC33C50"
                                              "FD");

// Each queued reply serves one attempt, and refused selects which of the two kinds of wording the
// test demands.
struct Outcome {
    const char* name;
    QStringList args;
    QStringList replies;  // one for each attempt; "" is silence
    QString message;      // part of what standard error says
    bool refused;         // the transceiver answered no: only then may it say it was not done
};

Result runOnScriptedLine(const QStringList& args, const QStringList& replies)
{
    // Replies are consumed in order, one per read attempt; an empty string queues silence instead.
    auto line = std::make_unique<civtest::FakeSerialLine>();
    for (const QString& reply : replies) {
        if (reply.isEmpty())
            line->queueSilence();
        else
            line->queueReply(reply);
    }
    civctl::Environment env;
    // The line is moved out on the first call, which leaves the local pointer empty. The test
    // keeps no handle on it, so only status and text are checked.
    env.makeLine = [&line]() -> std::unique_ptr<ISerialLine> { return std::move(line); };
    env.registry = std::make_shared<ListPortRegistry>(QStringList{});
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status =
        civctl::Run(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB0")} + args, o, e, env);
    o.flush();
    e.flush();
    return {status, out, err};
}

class CivCtlOutcomes : public ::testing::TestWithParam<Outcome> {};

// Without an answer the transceiver may have done it: never "did not" then.
TEST_P(CivCtlOutcomes, OnlyARefusalSaysDidNot)
{
    const Outcome& c = GetParam();
    const Result r = runOnScriptedLine(c.args, c.replies);
    // Every row fails with status 1. "not confirmed" must appear exactly when the row is not a
    // refusal, and "did not", in any case, only when it is.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    if (!c.refused) {
        EXPECT_FALSE(r.err.contains(QStringLiteral("did not"), Qt::CaseInsensitive)) << r.err.toStdString();
    }
    EXPECT_EQ(r.err.contains(QStringLiteral("not confirmed")), !c.refused) << r.err.toStdString();
}

const QString kSilentWhy =
    QStringLiteral("not confirmed: no valid reply came in time; the transceiver may have done it");
const QString kBrokenWhy = QStringLiteral("not confirmed: the reply was broken off on the bus or came late");

// For example, off_silent has three silences, one for each attempt. freq_silent queues nothing at
// all. In mode_refused_after_a_collision, a broken reply is followed by kFA, so the refusal
// decides the outcome. store_write_lost is answered on its data read and register read, then loses
// its write to one broken reply and two silences.
INSTANTIATE_TEST_SUITE_P(
    Sets, CivCtlOutcomes,
    ::testing::Values(
        Outcome{"off_silent", {"off"}, {"", "", ""}, "Switching off " + kSilentWhy, false},
        Outcome{"off_broken_every_time", {"off"}, {kBroken, kBroken, kBroken}, "Switching off " + kBrokenWhy, false},
        Outcome{"off_refused", {"off"}, {kFA}, "The transceiver did not switch off", true},
        Outcome{"on_broken_then_silent", {"on"}, {kBroken}, "Switching on " + kBrokenWhy, false},
        Outcome{"mode_late", {"mode", "0301"}, {kCutOff, kCutOff, kCutOff}, "Mode change " + kBrokenWhy, false},
        Outcome{"mode_refused_after_a_collision", {"mode", "03"}, {kBroken, kFA}, "Mode did not set", true},
        Outcome{"freq_silent", {"freq", "7.074.00"}, {}, "Frequency change " + kSilentWhy, false},
        Outcome{"power_broken", {"power", "100"}, {kBroken, "", kBroken}, "Power change " + kBrokenWhy, false},
        Outcome{"band_silent", {"band", "05"}, {}, "Band change " + kSilentWhy, false},
        Outcome{"store_write_lost",
                {"store", "05", "14.074.00", "0101"},
                {kDataOff, kRegisterReply, kBroken, "", ""},
                "Band register update " + kBrokenWhy,
                false},
        Outcome{"store_write_refused",
                {"store", "05", "14.074.00", "0101"},
                {kDataOff, kRegisterReply, kFA},
                "Band register not updated",
                true},
        Outcome{"hz_silent", {"hz", "7074001"}, {}, "Frequency change " + kSilentWhy, false},
        Outcome{"hz_refused", {"hz", "7074001"}, {kFA}, "Frequency Did not Update", true},
        Outcome{"split_refused", {"split", "on"}, {kFA}, "Split did not set", true},
        Outcome{"split_broken", {"split", "off"}, {kBroken, kBroken, kBroken}, "Split change " + kBrokenWhy, false},
        Outcome{"vfo_refused", {"vfo", "swap"}, {kFA}, "VFO did not change", true},
        Outcome{"txfreq_refused", {"txfreq", "7074001"}, {kFA}, "Frequency of the unselected VFO did not set", true},
        Outcome{"data_refused", {"data", "off"}, {kFA}, "Data mode did not set", true},
        Outcome{"cw_refused", {"cw", "CQ"}, {kKeyer20, kFA}, "The transceiver did not take the CW text", true},
        Outcome{"cw_second_frame_lost",
                {"cw", QStringLiteral("CQ").repeated(20)},
                {kKeyer20, kFB, kCutOff, kCutOff, kCutOff},
                "CW text " + kBrokenWhy,
                false},
        Outcome{"wpm_refused", {"wpm", "20"}, {kFA}, "Keyer speed did not set", true}),
    RowName{});

// ---- the whole transceiver's commands, over a scripted line ----------------------

struct Scripted {
    const char* name;
    QStringList args;
    QStringList replies;  // one for each exchange's attempt; "" is silence
    int status;
    QString out;
    QStringList frames;  // every frame written, in order
};

class CivCtlScripted : public ::testing::TestWithParam<Scripted> {};

TEST_P(CivCtlScripted, OutputStatusAndFrames)
{
    const Scripted& c = GetParam();
    // The line lives in the test so its writes can be read afterwards. Each makeLine call wraps it
    // in a BorrowedLine rather than handing it over.
    civtest::FakeSerialLine line;
    for (const QString& reply : c.replies) {
        if (reply.isEmpty())
            line.queueSilence();
        else
            line.queueReply(reply);
    }
    civctl::Environment env;
    env.makeLine = [&line]() -> std::unique_ptr<ISerialLine> { return std::make_unique<civtest::BorrowedLine>(line); };
    env.registry = std::make_shared<ListPortRegistry>(QStringList{});
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status =
        civctl::Run(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB0")} + c.args, o, e, env);
    o.flush();
    e.flush();
    EXPECT_EQ(status, c.status) << err.toStdString();
    EXPECT_EQ(out, c.out);
    // Every written frame is compared in order, retries included.
    EXPECT_EQ(line.writes(), c.frames);
}

const QString kMeterS = QStringLiteral("FEFE94E01502FD");
const QString kMeterPo = QStringLiteral("FEFE94E01511FD");
const QString kMeterSWR = QStringLiteral("FEFE94E01512FD");
const QString kMeterALC = QStringLiteral("FEFE94E01513FD");

INSTANTIATE_TEST_SUITE_P(
    Commands, CivCtlScripted,
    ::testing::Values(
        Scripted{"meters_above_S9",
                 {"meters"},
                 {"FEFEE09415020152FD", "FEFEE09415110143FD", "FEFEE09415120048FD", "FEFEE09415130030FD"},
                 0,
                 "S: S9+16 dB\nPo: 50 %\nSWR: 1.5\nALC: 0.25\n",
                 {kMeterS, kMeterPo, kMeterSWR, kMeterALC}},
        // Receiving: S units, and nothing on the transmit meters.
        Scripted{"meters_below_S9",
                 {"meters"},
                 {"FEFEE09415020093FD", "FEFEE09415110000FD", "FEFEE09415120000FD", "FEFEE09415130000FD"},
                 0,
                 "S: S7\nPo: 0 %\nSWR: 1.0\nALC: 0.00\n",
                 {kMeterS, kMeterPo, kMeterSWR, kMeterALC}},
        Scripted{"meters_at_S9",
                 {"meters"},
                 {"FEFEE09415020120FD", "FEFEE09415110213FD", "FEFEE09415120120FD", "FEFEE09415130120FD"},
                 0,
                 "S: S9\nPo: 100 %\nSWR: 3.0\nALC: 1.00\n",
                 {kMeterS, kMeterPo, kMeterSWR, kMeterALC}},
        // The meters read before the one that fails are shown.
        Scripted{"meters_po_refused", {"meters"}, {"FEFEE09415020093FD", kFA}, 1, "S: S7\n", {kMeterS, kMeterPo}},
        Scripted{"meters_not_a_level", {"meters"}, {"FEFEE09415020300FD"}, 1, "", {kMeterS}},
        Scripted{"split_read_on", {"split"}, {"FEFEE0940F01FD"}, 0, "on\n", {"FEFE94E00FFD"}},
        Scripted{"split_read_off", {"split"}, {"FEFEE0940F00FD"}, 0, "off\n", {"FEFE94E00FFD"}},
        Scripted{"split_read_duplex", {"split"}, {"FEFEE0940F11FD"}, 1, "", {"FEFE94E00FFD"}},
        Scripted{"split_on", {"split", "on"}, {kFB}, 0, "", {"FEFE94E00F01FD"}},
        Scripted{"split_off", {"split", "off"}, {kFB}, 0, "", {"FEFE94E00F00FD"}},
        Scripted{"vfo_a", {"vfo", "a"}, {kFB}, 0, "", {"FEFE94E00700FD"}},
        Scripted{"vfo_b", {"vfo", "b"}, {kFB}, 0, "", {"FEFE94E00701FD"}},
        // Sent once, then both VFOs read back as they are now.
        Scripted{
            "vfo_swap",
            {"vfo", "swap"},
            {kFB, "FEFEE094030040071400FD", "FEFEE0942600010001FD", "FEFEE09425010150070700FD", "FEFEE0942601030001FD"},
            0,
            "",
            {"FEFE94E007B0FD", "FEFE94E003FD", "FEFE94E02600FD", "FEFE94E02501FD", "FEFE94E02601FD"}},
        Scripted{
            "vfo_read",
            {"vfo"},
            {"FEFEE09425005840071400FD", "FEFEE0942600010101FD", "FEFEE09425010150070700FD", "FEFEE0942601030001FD"},
            0,
            "selected: 14074058 Hz 010101\nunselected: 7075001 Hz 030001\n",
            {"FEFE94E02500FD", "FEFE94E02600FD", "FEFE94E02501FD", "FEFE94E02601FD"}},
        Scripted{"txfreq_read", {"txfreq"}, {"FEFEE09425010150070700FD"}, 0, "7075001\n", {"FEFE94E02501FD"}},
        Scripted{"txfreq_set_hertz", {"txfreq", "7074001"}, {kFB}, 0, "", {"FEFE94E025010140070700FD"}},
        Scripted{"txfreq_set_as_shown", {"txfreq", "7.074.50"}, {kFB}, 0, "", {"FEFE94E025010045070700FD"}},
        Scripted{"hz_not_a_frequency", {"hz"}, {"FEFEE0940300400714A0FD"}, 1, "", {"FEFE94E003FD"}},
        // Nothing stops the keyer at the end: it goes on sending the text.
        Scripted{"cw_words",
                 {"cw", "cq", "de", "dl1abc"},
                 {kKeyer20, kFB},
                 0,
                 "",
                 {kKeyerRead, "FEFE94E017435120444520444C31414243FD"}},
        // The filter in use is not known: nothing is switched.
        Scripted{"data_on_without_the_mode", {"data", "on"}, {}, 1, "", QStringList(3, "FEFE94E004FD")},
        Scripted{"wpm_read", {"wpm"}, {"FEFEE094140C0128FD"}, 0, "27\n", {"FEFE94E0140CFD"}},
        Scripted{"wpm_set", {"wpm", "20"}, {kFB}, 0, "", {"FEFE94E0140C0085FD"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CivCtlReads, AReplyLostOnTheBusIsSaidSo)
{
    // All three reads fail: broken, then cut off, then silence. The message still gives the
    // broken-off reason, with status 1 and nothing printed.
    const Result r = runOnScriptedLine({"freq"}, {kBroken, kCutOff, ""});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.contains("No valid reply from the transceiver: the reply was broken off on the bus or came late"))
        << r.err.toStdString();
}

}  // namespace
