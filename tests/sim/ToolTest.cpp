// SPDX-License-Identifier: GPL-3.0-or-later
// The civsim tool: its first line, its answers, its exit on a signal, its usage errors.
#include "tests/sim/RawSlave.h"
#include "tests/support/TestPrinters.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <csignal>
#include <memory>

namespace {
using civtest::PrintTo;

// CIVSIM_TOOL is defined by the build as the path of the tool under test.
const QString kTool = QStringLiteral(CIVSIM_TOOL);

// The tool's first line on stdout is the port path. It is read before anything else so the test
// can open the line. The options show up in the replies: 7023550 as 50 35 02 07 00, mode 03 with
// filter 02, and power as 01 28.
TEST(CivsimTool, PrintsThePortAndRunsUntilTerminated)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("frames.log"));
    QProcess tool;
    tool.start(kTool, {"--freq", "7023550", "--mode", "03", "--filter", "2", "--power", "128", "--log", log});
    ASSERT_TRUE(tool.waitForStarted());
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    const QString path = QString::fromLocal8Bit(tool.readLine()).trimmed();
    RawSlave line(path);
    ASSERT_TRUE(line.isOpen()) << path.toStdString();
    EXPECT_EQ(line.exchange("FEFE94E003FD", 11), fromHex("FEFEE094035035020700FD"));
    EXPECT_EQ(line.exchange("FEFE94E004FD", 8), fromHex("FEFEE094040302FD"));
    EXPECT_EQ(line.exchange("FEFE94E0140AFD", 9), fromHex("FEFEE094140A0128FD"));
    ::kill(pid_t(tool.processId()), SIGTERM);
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log gets one line per frame received, and SIGTERM still leaves the file complete.
    EXPECT_EQ(f.readAll(), QByteArray("FEFE94E003FD\nFEFE94E004FD\nFEFE94E0140AFD\n"));
}

// At another address it answers frames to that address only, from it.
TEST(CivsimTool, AddressOptionMovesTheTransceiver)
{
    QProcess tool;
    tool.start(kTool, {"--address", "a2", "--freq", "7023550", "--mode", "03", "--filter", "2"});
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    RawSlave line(QString::fromLocal8Bit(tool.readLine()).trimmed());
    ASSERT_TRUE(line.isOpen());
    // With address A2 the reply carries E0 A2, so the tool answers from the address it was given.
    EXPECT_EQ(line.exchange("FEFEA2E003FD", 11), fromHex("FEFEE0A2035035020700FD"));
    EXPECT_EQ(line.exchange("FEFEA2E004FD", 8), fromHex("FEFEE0A2040302FD"));
    // 94 is another device's address now: nothing answers.
    EXPECT_EQ(line.exchange("FEFE94E003FD", 11, 300), QByteArray());
    ::kill(pid_t(tool.processId()), SIGTERM);
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitCode(), 0);
}

// Every stop signal ends it cleanly: status 0, and its port's link is gone.
TEST(CivsimTool, StopSignalsRemoveThePort)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        QProcess tool;
        tool.start(kTool, {});
        ASSERT_TRUE(tool.waitForReadyRead(5000));
        const QString path = QString::fromLocal8Bit(tool.readLine()).trimmed();
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        ::kill(pid_t(tool.processId()), sig);
        ASSERT_TRUE(tool.waitForFinished(5000)) << sig;
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(tool.exitCode(), 0) << sig;
        // QFileInfo::exists follows the link, so a dangling link would report as missing.
        // isSymLink is checked as well to be sure that the link itself was removed.
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << sig;
    }
}

TEST(CivsimTool, FaultOptionApplies)
{
    QProcess tool;
    tool.start(kTool, {"--fault", "refuse", "--fault", "echo"});
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    RawSlave line(QString::fromLocal8Bit(tool.readLine()).trimmed());
    // Both --fault options take effect together: the echoed 6-byte command, then the 6-byte
    // refusal, 12 bytes in all.
    EXPECT_EQ(line.exchange("FEFE94E003FD", 12), fromHex("FEFE94E003FD"
                                                         "FEFEE094FAFD"));
    ::kill(pid_t(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitCode(), 0);
}

struct UsageCase {
    const char* name;
    QStringList arguments;
    // Only a substring of stderr is checked, so the rest of the message may change freely.
    const char* message;  // part of what stderr says
};

const UsageCase kUsage[] = {
    {"UnknownOption", {"--frequency", "7000000"}, "frequency"},
    {"FrequencyNotANumber", {"--freq", "7MHz"}, "--freq '7MHz'"},
    {"Frequency10GHz", {"--freq", "10000000000"}, "--freq"},
    {"ModeUnknown", {"--mode", "09"}, "--mode '09'"},
    {"Mode06", {"--mode", "06"}, "--mode '06' is not a mode the transceiver has"},
    {"FrequencyAboveTheRange", {"--freq", "145000000"}, "--freq '145000000' is not a number from 30000 to 74800000"},
    {"FrequencyBelowTheRange", {"--freq", "29999"}, "--freq '29999'"},
    {"DialNotANumber", {"--dial", "fast"}, "--dial 'fast'"},
    {"SMeterAbove255", {"--s-meter", "256"}, "--s-meter '256'"},
    {"SMeterNoiseNegative", {"--s-meter-noise", "-1"}, "--s-meter-noise '-1'"},
    {"SwrAbove255", {"--swr", "300"}, "--swr '300'"},
    {"WpmBelow6", {"--wpm", "5"}, "--wpm '5'"},
    {"WpmAbove48", {"--wpm", "49"}, "--wpm '49'"},
    {"FilterZero", {"--filter", "0"}, "--filter"},
    {"PowerAbove255", {"--power", "256"}, "--power"},
    {"NegativeBps", {"--bps", "-1"}, "--bps"},
    {"UnknownFault", {"--fault", "gremlins"}, "unknown fault 'gremlins'"},
    {"MissingValue", {"--freq"}, "freq"},
    {"StrayArgument", {"extra"}, "unexpected argument 'extra'"},
    {"AddressOfEveryDevice", {"--address", "00"}, "--address '00' is not a number from 01 to DF"},
    {"AddressOfTheController", {"--address", "E0"}, "--address 'E0' is not a number from 01 to DF"},
    {"AddressNotHex", {"--address", "G1"}, "--address 'G1'"},
};

class CivsimUsage : public ::testing::TestWithParam<UsageCase> {};

// Bad arguments end the tool with status 2 and a message on stderr. Nothing may appear on stdout,
// not even a port path.
TEST_P(CivsimUsage, ExitsTwoWithAMessage)
{
    QProcess tool;
    tool.start(kTool, GetParam().arguments);
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String(GetParam().message))) << err.toStdString();
    EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tool, CivsimUsage, ::testing::ValuesIn(kUsage), RowName{});

TEST(CivsimTool, HelpNamesEveryOption)
{
    QProcess tool;
    tool.start(kTool, {"--help"});
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(tool.readAllStandardOutput());
    for (const char* word : {"--freq", "--mode", "--filter", "--power", "--bps", "--fault", "--log", "short-register",
                             "broadcast", "silence", "late", "--dial", "--no-transceive", "--s-meter",
                             "--s-meter-noise", "--swr", "--wpm", "--second-device", "--address"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    // And what the transceiver does that a controller must be ready for.
    for (const char* behaviour :
         {"30 kHz to 74.8 MHz", "FE FE 00 94 00", "07 B0", "17 FF", "88.5 Hz", "25 at 19200", "150 at 115200"})
        EXPECT_TRUE(help.contains(QLatin1String(behaviour))) << behaviour;
}

// The tool with its options, on its line; stopped at the end.
class RunningTool {
public:
    // If no line appears on stdout within 5 s, fLine stays empty. isOpen then reports false, and
    // line() must not be called.
    explicit RunningTool(const QStringList& arguments)
    {
        fTool.start(kTool, arguments);
        if (fTool.waitForReadyRead(5000))
            fLine = std::make_unique<RawSlave>(QString::fromLocal8Bit(fTool.readLine()).trimmed());
    }
    // SIGTERM and then a bounded wait, so a tool that hangs cannot keep the test waiting for ever.
    ~RunningTool()
    {
        ::kill(pid_t(fTool.processId()), SIGTERM);
        fTool.waitForFinished(5000);
    }
    bool isOpen() const { return fLine && fLine->isOpen(); }
    RawSlave& line() { return *fLine; }

private:
    QProcess fTool;
    std::unique_ptr<RawSlave> fLine;
};

TEST(CivsimTool, MeterAndKeyerOptionsApply)
{
    // --s-meter-noise 0 holds the S-meter at the value 47 given with --s-meter, so each reading
    // can be compared exactly.
    RunningTool tool({"--s-meter", "47", "--s-meter-noise", "0", "--swr", "80", "--wpm", "48", "--power", "0"});
    ASSERT_TRUE(tool.isOpen());
    EXPECT_EQ(tool.line().exchange("FEFE94E01502FD", 9), fromHex("FEFEE09415020047FD"));
    EXPECT_EQ(tool.line().exchange("FEFE94E0140CFD", 9), fromHex("FEFEE094140C0255FD"));
    // The SWR reading of 80 is read while transmitting. Transmit is released at the end.
    ASSERT_EQ(tool.line().exchange("FEFE94E01C0001FD", 6), fromHex("FEFEE094FBFD"));
    EXPECT_EQ(tool.line().exchange("FEFE94E01512FD", 9), fromHex("FEFEE09415120080FD"));
    EXPECT_EQ(tool.line().exchange("FEFE94E01511FD", 9), fromHex("FEFEE09415110000FD"));
    ASSERT_EQ(tool.line().exchange("FEFE94E01C0000FD", 6), fromHex("FEFEE094FBFD"));
}

// By hand the S-meter looks alive: it wanders around S9 unless told not to.
TEST(CivsimTool, SMeterWandersByDefault)
{
    RunningTool tool({});
    ASSERT_TRUE(tool.isOpen());
    QSet<int> seen;
    for (int i = 0; i < 40; ++i) {
        const QByteArray r = tool.line().exchange("FEFE94E01502FD", 9);
        ASSERT_EQ(r.size(), 9);
        // The two data bytes are BCD, so their hex text reads as a decimal number: 01 20 gives
        // 120. Every reading must lie from 117 to 123, and over 40 reads more than one value must
        // appear.
        const int reading = r.mid(6, 2).toHex().toInt();
        EXPECT_GE(reading, 117);
        EXPECT_LE(reading, 123);
        seen.insert(reading);
    }
    EXPECT_GT(seen.size(), 1);
}

struct DialCase {
    const char* name;
    QStringList arguments;
    bool told;
};

const DialCase kDial[] = {
    {"Dial", {"--dial", "50"}, true},
    {"OlderName", {"--transceive", "50"}, true},
    {"TransceiveOff", {"--dial", "50", "--no-transceive"}, false},
};

class CivsimDial : public ::testing::TestWithParam<DialCase> {};

// With broadcasts on, the first frame heard begins FE FE 00 94 00 and ends 07 14 00 FD. Only the
// low frequency bytes have moved away from 14.074 MHz. With --no-transceive nothing is heard, but
// a frequency read still shows the dial has moved.
TEST_P(CivsimDial, TurnsAndTellsAsAsked)
{
    RunningTool tool(GetParam().arguments);
    ASSERT_TRUE(tool.isOpen());
    const QByteArray heard = tool.line().readFor(400);
    if (GetParam().told) {
        ASSERT_GE(heard.size(), 11);
        // Steps up from 14.074 MHz; those before the line was opened are gone.
        EXPECT_EQ(heard.left(5), fromHex("FEFE009400"));
        EXPECT_EQ(heard.mid(7, 4), fromHex("071400FD"));
    } else {
        EXPECT_TRUE(heard.isEmpty()) << heard.toHex().toStdString();
    }
    // Turned either way: no longer where it started. The reply may come among broadcasts.
    ASSERT_TRUE(tool.line().writeHex("FEFE94E003FD"));
    const QByteArray got = tool.line().readFor(300);
    // The reply is searched for by its header, because broadcasts may arrive before it.
    const qsizetype at = got.indexOf(fromHex("FEFEE09403"));
    ASSERT_GE(at, 0) << got.toHex().toStdString();
    EXPECT_NE(got.mid(at + 5, 5), fromHex("0040071400"));
}

INSTANTIATE_TEST_SUITE_P(Tool, CivsimDial, ::testing::ValuesIn(kDial), RowName{});

}  // namespace
