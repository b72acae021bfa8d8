// SPDX-License-Identifier: GPL-3.0-or-later
// The window programs' command line as a user meets it: an unknown option or a value
// refused starts no window (status 2, the message on standard error, as civctl words
// it), the toolkit's own options are taken, and an option that does nothing without
// --listen is warned of while the window starts.
#include "tests/app/WindowProgram.h"

#include <QStandardPaths>
#include <QTest>

#include <csignal>

namespace {
// Paths of the built window and demo programs, supplied by the build.
const QString kWindow = QStringLiteral(CIVCONTROL_PROGRAM);
const QString kDemo = QStringLiteral(CIVCONTROL_DEMO_PROGRAM);

// Empty lines are dropped, so a trailing newline does not add a blank last line.
QStringList Lines(const QByteArray& text)
{
    return QString::fromLocal8Bit(text).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace

class TestAppCommandLine : public QObject {
    Q_OBJECT

    void start(QProcess& program, const QString& path, const QStringList& arguments)
    {
        // Every run shares the one fConfig folder, so no run touches the user's settings.
        StartWindowProgram(program, path, fConfig, arguments);
    }

    // One temporary folder for the whole test object, removed when it is destroyed.
    QTemporaryDir fConfig;

private slots:
    void refused_data();
    void refused();
    void warnedAndStarted_data();
    void warnedAndStarted();
};

void TestAppCommandLine::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("message");  // the last lines on standard error

    const QString tryWindow = QStringLiteral("Try 'civcontrol --help'.");
    QTest::newRow("unknown long option") << kWindow << QStringList{"--colour", "red"}
                                         << QStringList{"civcontrol: Unknown option 'colour'.", tryWindow};
    QTest::newRow("unknown short option")
        << kWindow << QStringList{"-x"} << QStringList{"civcontrol: Unknown option 'x'.", tryWindow};
    // With a value joined by '=', only the part before '=' is named as unknown.
    QTest::newRow("unknown with a value joined") << kWindow << QStringList{"--port=/dev/ttyUSB0"}
                                                 << QStringList{"civcontrol: Unknown option 'port'.", tryWindow};
    // The toolkit's own options and a valid --max-tx come before the unknown one, showing they are
    // taken and only the last option is refused.
    QTest::newRow("after the toolkit's own options")
        << kWindow << QStringList{"-platform", "offscreen", "-style", "Fusion", "--max-tx", "30", "--colour"}
        << QStringList{"civcontrol: Unknown option 'colour'.", tryWindow};
    QTest::newRow("an argument that is no option")
        << kWindow << QStringList{"/dev/ttyUSB0"}
        << QStringList{"civcontrol: Unexpected argument '/dev/ttyUSB0'.", tryWindow};
    QTest::newRow("a value missing") << kWindow << QStringList{"--max-tx"}
                                     << QStringList{"civcontrol: Missing value after '--max-tx'.", tryWindow};
    // A refused value gets one line, with no hint to try --help.
    QTest::newRow("a server value refused")
        << kWindow << QStringList{"--listen", "4600", "--idle", "soon"}
        << QStringList{"civcontrol: --idle: 'soon' is not a number of seconds (0 to 86400)"};
    // --max-tx is checked even without --listen, unlike the options that are only warned of.
    QTest::newRow("max-tx refused without listen")
        << kWindow << QStringList{"--max-tx", "-1"}
        << QStringList{"civcontrol: --max-tx: '-1' is not a number of seconds (0 to 86400)"};
    QTest::newRow("demo: unknown option")
        << kDemo << QStringList{"--colour"}
        << QStringList{"civcontrol-demo: Unknown option 'colour'.", "Try 'civcontrol-demo --help'."};
    QTest::newRow("demo: a value refused")
        << kDemo << QStringList{"--ptt-release", "later"}
        << QStringList{"civcontrol-demo: --ptt-release: 'later' is neither client nor timeout"};
}

void TestAppCommandLine::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, message);

    QProcess p;
    start(p, program, arguments);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    const QStringList err = Lines(p.readAllStandardError());
    // Only the last lines are compared, so anything printed before them does not matter.
    QCOMPARE(err.mid(err.size() - message.size()), message);
    // A refusal writes nothing on standard output.
    QVERIFY(p.readAllStandardOutput().isEmpty());
}

void TestAppCommandLine::warnedAndStarted_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("warnings");

    const QString idle = QStringLiteral("civcontrol: warning: --idle has no effect without --listen");
    const QString release = QStringLiteral("civcontrol: warning: --ptt-release has no effect without --listen");
    QTest::newRow("idle") << kWindow << QStringList{"--idle", "30"} << QStringList{idle};
    QTest::newRow("ptt-release") << kWindow << QStringList{"--ptt-release=timeout"} << QStringList{release};
    // --max-tx is in this line too, yet it draws no warning.
    QTest::newRow("both, max-tx unwarned")
        << kWindow << QStringList{"--ptt-release", "client", "--max-tx", "20", "--idle=5"}
        << QStringList{idle, release};
    QTest::newRow("demo") << kDemo << QStringList{"--idle", "30"}
                          << QStringList{"civcontrol-demo: warning: --idle has no effect without --listen"};
}

void TestAppCommandLine::warnedAndStarted()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, warnings);

    QProcess p;
    start(p, program, arguments);
    QVERIFY(p.waitForStarted());
    QByteArray err;
    // Output is gathered as it arrives, and the last expected warning marks that all of them are
    // out.
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains(warnings.last().toLocal8Bit()), 20000);
    // The program hears the quit signals from before it warns: it ends as it does when
    // its window closes, with status 0, not 2.
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    err += p.readAllStandardError();
    QStringList said;
    // Only warning lines are kept, and both their order and their count must match.
    for (const QString& line : Lines(err))
        if (line.contains(QStringLiteral("warning:")))
            said << line;
    QCOMPARE(said, warnings);
}

int main(int argc, char** argv)
{
    // Test mode keeps the standard paths of this test process away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // A QCoreApplication is enough here, since the windows run in child processes.
    QCoreApplication app(argc, argv);
    TestAppCommandLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_command_line.moc"
