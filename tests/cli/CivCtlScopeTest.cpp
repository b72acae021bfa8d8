// SPDX-License-Identifier: GPL-3.0-or-later
// civctl scope against the simulated transceiver: a line a sweep as sent, the settings
// taken before the first, a waterfall picture, and the output off at every end.
#include "cli/CivCtl.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/TestPrinters.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using civtest::PrintTo;

// Holds one civctl run as the scope tests check it: the exit status, the standard output already
// split into its non-empty lines (one per sweep, unless --png is given), and the whole of standard
// error.
struct Result {
    int status;
    QStringList lines;
    QString err;
};

// Gives each test a fresh simulated transceiver, started in SetUp; a failed start stops the test
// before any run, with the simulator's error shown.
class CivCtlScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<civsim::SimulatedTransceiver>();
        ASSERT_TRUE(sim->start()) << sim->errorString().toStdString();
    }

    // Puts --port with the simulator's path in front of the given arguments, so every run talks to
    // it, and lists only that path in the registry. The optional stop callback goes into
    // env.stopRequested; an empty one never asks for a stop. Both streams are flushed before their
    // strings are read so that buffered text is not lost. SkipEmptyParts keeps the final newline
    // from adding an empty line to the count.
    Result run(const QStringList& args, std::function<bool()> stop = {})
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        civctl::Environment env;
        env.registry = std::make_shared<ListPortRegistry>(QStringList{sim->portPath()});
        env.stopRequested = std::move(stop);
        const int status = civctl::Run(QStringList{QStringLiteral("--port"), sim->portPath()} + args, o, e, env);
        o.flush();
        e.flush();
        return {status, out.split(u'\n', Qt::SkipEmptyParts), err};
    }

    // The scope's commands the transceiver received, without the preamble and address.
    QStringList scopeCommands() const
    {
        // For example, "FEFE94E0271101FD" is 16 characters long: its characters 8 and 9 are "27",
        // and mid(8, 6) gives "271101". The 2 characters taken off the end are the closing FD.
        QStringList out;
        for (const QString& f : sim->frameLog())
            if (f.mid(8, 2) == u"27")
                out << f.mid(8, f.size() - 10);
        return out;
    }

    std::unique_ptr<civsim::SimulatedTransceiver> sim;
};

// Every line: the edges and 475 amplitudes 0..160; the width of each sweep.
std::vector<qint64> checkLines(const QStringList& lines)
{
    // Each line is checked as it comes and its width (high edge minus low edge) is kept for the
    // caller. A line with fewer than two fields fails the size check and is then skipped, so
    // fields[0] and fields[1] are never read past the end.
    std::vector<qint64> widths;
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ');
        EXPECT_EQ(fields.size(), 2 + 475) << line.left(60).toStdString();
        if (fields.size() < 2)
            continue;
        const qint64 low = fields[0].toLongLong();
        const qint64 high = fields[1].toLongLong();
        EXPECT_LT(low, high);
        widths.push_back(high - low);
        for (qsizetype i = 2; i < fields.size(); ++i) {
            bool ok = false;
            const int a = fields[i].toInt(&ok);
            EXPECT_TRUE(ok && a >= 0 && a <= 160) << fields[i].toStdString();
        }
    }
    return widths;
}

TEST_F(CivCtlScopeTest, PrintsEachSweepAndSwitchesTheOutputOffAtTheEnd)
{
    // With --count 4 and no stop callback, the count alone ends the run, so exactly four lines are
    // expected.
    const Result r = run({QStringLiteral("scope"), QStringLiteral("--count"), QStringLiteral("4")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines.size(), 4);
    checkLines(r.lines);
    // The summary goes to standard error, which keeps standard output to sweep lines only.
    EXPECT_TRUE(r.err.contains(QStringLiteral("sweeps came"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("sweeps/s"))) << r.err.toStdString();
    EXPECT_FALSE(sim->scopeOutput());
    const QStringList commands = scopeCommands();
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_TRUE(commands.contains(QStringLiteral("271101")));
    // Off after it was switched on, and the display put back as found (off) after that.
    EXPECT_GT(commands.lastIndexOf(QStringLiteral("271100")), commands.lastIndexOf(QStringLiteral("271101")));
    // The last scope command puts the display back, so it must come after the output is switched
    // off.
    EXPECT_EQ(commands.last(), QStringLiteral("271000"));
}

TEST_F(CivCtlScopeTest, TheSettingsTakeBeforeTheFirstSweepShown)
{
    // Streaming already, at the simulator's 25 kHz a side: a sweep begun before the set is not shown.
    sim->setScope(true, true);
    // The span of 250000 is one side, so every sweep shown is 500000 Hz wide. A sweep begun at the
    // simulator's own span would have a different width and fail that check. --speed mid must
    // leave scopeSpeed at 1.
    const Result r = run({QStringLiteral("scope"), QStringLiteral("--count"), QStringLiteral("3"),
                          QStringLiteral("--span"), QStringLiteral("250000"), QStringLiteral("--speed"),
                          QStringLiteral("mid"), QStringLiteral("--mode"), QStringLiteral("centre")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), 3);
    for (qint64 width : checkLines(r.lines))
        EXPECT_EQ(width, 500'000);
    EXPECT_EQ(sim->scopeSpanHz(), 250'000);
    EXPECT_EQ(sim->scopeSpeed(), 1);
    // Found on, it is left on.
    EXPECT_TRUE(sim->scopeOutput());
}

TEST_F(CivCtlScopeTest, WritesAWaterfallARowASweep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fall.png"));
    const Result r =
        run({QStringLiteral("scope"), QStringLiteral("--png"), file, QStringLiteral("--count"), QStringLiteral("6")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.lines.isEmpty());
    QImage picture;
    ASSERT_TRUE(picture.load(file));
    EXPECT_EQ(picture.height(), 6);
    // The width is at least 475 because each sweep has 475 amplitudes.
    EXPECT_GE(picture.width(), 475);
    // The carrier stands out of the noise: not one colour throughout.
    bool varies = false;
    // Compares each pixel of the first row with its first pixel and stops at the first one that
    // differs.
    for (int x = 1; x < picture.width() && !varies; ++x)
        varies = picture.pixel(x, 0) != picture.pixel(0, 0);
    EXPECT_TRUE(varies);
    EXPECT_FALSE(sim->scopeOutput());
}

TEST_F(CivCtlScopeTest, AStopSwitchesTheOutputOff)
{
    // The lambda captures the raw pointer rather than the fixture. With no --count, only this
    // callback returning true (once three sweeps have gone out) ends the run, so at least one line
    // is printed.
    const auto transceiver = sim.get();
    const Result r = run({QStringLiteral("scope")}, [transceiver] { return transceiver->scopeSweepsSent() >= 3; });
    EXPECT_GE(r.lines.size(), 1);
    checkLines(r.lines);
    EXPECT_FALSE(sim->scopeOutput());
    const QStringList commands = scopeCommands();
    EXPECT_GT(commands.lastIndexOf(QStringLiteral("271100")), commands.lastIndexOf(QStringLiteral("271101")));
}

struct BadCase {
    const char* name;
    QStringList args;
    const char* says;
};

// Inherits the fixture, so a simulator is running and its empty frame log shows that nothing was
// sent.
class CivCtlScopeArguments : public CivCtlScopeTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CivCtlScopeArguments, AreRefusedBeforeThePortOpens)
{
    const BadCase& c = GetParam();
    const Result r = run(QStringList{QStringLiteral("scope")} + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
    EXPECT_TRUE(sim->frameLog().isEmpty());
}

// Each row's says text is a part of standard error, which the test looks for.
INSTANTIATE_TEST_SUITE_P(Bad, CivCtlScopeArguments,
                         ::testing::Values(BadCase{"count_zero", {"--count", "0"}, "--count must be"},
                                           BadCase{"count_words", {"--count", "many"}, "--count must be"},
                                           BadCase{"span_not_offered", {"--span", "3000"}, "--span must be one of"},
                                           BadCase{"mode_unknown", {"--mode", "scroll"}, "--mode must be"},
                                           BadCase{"speed_unknown", {"--speed", "warp"}, "--speed must be"},
                                           BadCase{"option_unknown", {"--colour", "red"}, "Unknown option"},
                                           BadCase{"value_missing", {"--count"}, "needs a value"}),
                         RowName{});

}  // namespace
