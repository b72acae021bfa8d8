// SPDX-License-Identifier: GPL-3.0-or-later
// The civsim tool: its first line, its answers, its exit on a signal, its usage errors.
#include "tests/sim/RawSlave.h"
#include "tests/support/TestPrinters.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>

namespace {

const QString kTool = QStringLiteral(CIVSIM_TOOL);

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
    EXPECT_EQ(f.readAll(), QByteArray("FEFE94E003FD\nFEFE94E004FD\nFEFE94E0140AFD\n"));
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
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << sig;
    }
}

TEST(CivsimTool, FaultOptionApplies)
{
    QProcess tool;
    tool.start(kTool, {"--fault", "refuse", "--fault", "echo"});
    ASSERT_TRUE(tool.waitForReadyRead(5000));
    RawSlave line(QString::fromLocal8Bit(tool.readLine()).trimmed());
    EXPECT_EQ(line.exchange("FEFE94E003FD", 12), fromHex("FEFE94E003FD"
                                                         "FEFEE094FAFD"));
    ::kill(pid_t(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(5000));
    EXPECT_EQ(tool.exitCode(), 0);
}

struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;  // part of what stderr says
};
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

const UsageCase kUsage[] = {
    {"UnknownOption", {"--frequency", "7000000"}, "frequency"},
    {"FrequencyNotANumber", {"--freq", "7MHz"}, "--freq '7MHz'"},
    {"Frequency10GHz", {"--freq", "10000000000"}, "--freq"},
    {"ModeUnknown", {"--mode", "09"}, "--mode '09'"},
    {"FilterZero", {"--filter", "0"}, "--filter"},
    {"PowerAbove255", {"--power", "256"}, "--power"},
    {"NegativeBps", {"--bps", "-1"}, "--bps"},
    {"UnknownFault", {"--fault", "gremlins"}, "unknown fault 'gremlins'"},
    {"MissingValue", {"--freq"}, "freq"},
    {"StrayArgument", {"extra"}, "unexpected argument 'extra'"},
};

class CivsimUsage : public ::testing::TestWithParam<UsageCase> {};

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
                             "broadcast", "silence", "late"})
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
}

}  // namespace
