// SPDX-License-Identifier: GPL-3.0-or-later
// civcontrol --settings TEXT: the argument, a text the link refuses (no window, status
// 2), and a text it takes (the window starts with it and does not remember it).
#include "app/WindowArguments.h"
#include "tests/app/WindowProgram.h"
#include "window/RememberedSettings.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
const QString kProgram = QStringLiteral(CIVCONTROL_PROGRAM);
}  // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

    // The program with a configuration folder of the test's own.
    void start(QProcess& program, const QTemporaryDir& config, const QStringList& arguments)
    {
        // Each test passes its own folder, so what a run remembers can be checked in that folder
        // afterwards.
        StartWindowProgram(program, kProgram, config, arguments);
    }

private slots:
    void argument_data();
    void argument();
    void aRefusedTextStartsNoWindow_data();
    void aRefusedTextStartsNoWindow();
    void aTakenTextStartsTheWindowAndIsNotRemembered();
};

void TestAppSettings::argument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // With no --settings the parsed text must be empty, which overwrites the "unset" preset below.
    QTest::newRow("not given") << QStringList{"civcontrol", "--listen", "4600"} << true << ""
                               << "";
    QTest::newRow("separate value") << QStringList{"civcontrol", "--settings", "COM1;4800;8;0;0;30;98"} << true
                                    << "COM1;4800;8;0;0;30;98"
                                    << "";
    QTest::newRow("with =") << QStringList{"civcontrol", "--settings=/dev/ttyUSB0;19200;8;0;0;25"} << true
                            << "/dev/ttyUSB0;19200;8;0;0;25"
                            << "";
    // A second --settings replaces the first.
    QTest::newRow("the last one counts") << QStringList{"civcontrol", "--settings", "A;9600;8;0;0;25", "--settings",
                                                        "B;4800;8;0;0;25"}
                                         << true << "B;4800;8;0;0;25"
                                         << "";
    QTest::newRow("no value") << QStringList{"civcontrol", "--settings"} << false << ""
                              << "Missing value after '--settings'.";
    // An empty value after '=' is judged as a settings text and refused for lacking a port.
    QTest::newRow("empty value") << QStringList{"civcontrol", "--settings="} << false << ""
                                 << "--settings: Settings text has no port (field 1 of 6)";
    QTest::newRow("bad address") << QStringList{"civcontrol", "--settings", "COM1;9600;8;0;0;25;G1"} << false << ""
                                 << "--settings: Settings text: address 'G1' is not two hex digits (01 to DF)";
}

void TestAppSettings::argument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, error);

    TWindowArguments got;
    // Preset to a non-empty value, so an empty expected text proves the parser wrote the field.
    got.settingsText = QStringLiteral("unset");
    QString gotError;
    QCOMPARE(ParseWindowArguments(arguments, &got, &gotError) == TWindowArgumentsCheck::Ok, ok);
    // The text only counts on success. The error is always compared and must be empty when parsing
    // succeeds.
    if (ok)
        QCOMPARE(got.settingsText, text);
    QCOMPARE(gotError, error);
}

void TestAppSettings::aRefusedTextStartsNoWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Each row breaks one field: the read wait, the address or the bit rate.
    QTest::newRow("read wait") << "COM3;9600;8;0;0;5000"
                               << "civcontrol: --settings: Settings text: read wait '5000' out of range (0 to 1000 ms)";
    QTest::newRow("address") << "COM3;9600;8;0;0;25;E0"
                             << "civcontrol: --settings: Settings text: address 'E0' out of range (01 to DF; 00 is "
                                "every device, E0 the controller)";
    QTest::newRow("bit rate") << "COM3;9601;8;0;0;25"
                              << "civcontrol: --settings: Settings text: bit rate '9601' is not one the line supports "
                                 "(50 to 2000000, a standard rate such as 9600)";
}

void TestAppSettings::aRefusedTextStartsNoWindow()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    // A new folder for each row, so the file check below sees only this run.
    QTemporaryDir config;
    QProcess program;
    start(program, config, {QStringLiteral("--settings"), text});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QStringList err = QString::fromLocal8Bit(program.readAllStandardError()).split(u'\n');
    // Each message is matched as a whole line of standard error.
    QVERIFY2(err.contains(message), qPrintable(err.join(u'\n')));
    QVERIFY(program.readAllStandardOutput().isEmpty());
    // Nothing remembered of a run that never was.
    QVERIFY(!QFileInfo::exists(config.filePath(QStringLiteral("civcontrol/civcontrol.conf"))));
}

void TestAppSettings::aTakenTextStartsTheWindowAndIsNotRemembered()
{
    QTemporaryDir config;
    QProcess program;
    // The server beside the window says when the window is up.
    start(program, config,
          {QStringLiteral("--settings"), QStringLiteral("COM1;4800;8;0;0;30;98"), QStringLiteral("--listen"),
           QStringLiteral("127.0.0.1:0")});
    QVERIFY(program.waitForStarted());
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += program.readAllStandardError()).contains("listening on 127.0.0.1:"), 20000);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);
    // The window's place is kept in the user's file; the text given for this run is not.
    const QString file = config.filePath(QStringLiteral("civcontrol/civcontrol.conf"));
    QVERIFY(QFileInfo::exists(file));
    TRememberedSettings remembered(file);
    // The window's position was written on exit, which proves the file comes from this run.
    QVERIFY(remembered.Position().has_value());
    QCOMPARE(remembered.SettingsText(), QString());
}

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TestAppSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_settings.moc"
