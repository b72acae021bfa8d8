// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side: the standard error report, the real message boxes, the guard around
// every handler, and the style.
#include "window/CIVSelect.h"
#include "app/ErrorReport.h"
#include "platform/rtl/Exception.h"
#include "window/HandlerGuard.h"
#include "platform/serial/PortRegistry.h"
#include "app/Style.h"
#include "tests/window/WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {
// What AnswerNextBox saw of the box it answered. The test reads it after the box call has
// returned.
struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<QAbstractButton*> buttons;
    bool okIsDefault = false;
    // Stays false if no modal message box ever showed.
    bool seen = false;
};

// Waits for the next message box, notes what it shows and presses its OK button.
void AnswerNextBox(ShownBox* shown)
{
    // Parented to qApp so it outlives this function. It polls every 10 ms because the box's call
    // blocks the caller until it is answered.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No message box is modal yet, so the timer tries again at its next tick.
        if (!box)
            return;
        shown->icon = box->icon();
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->buttons = box->buttons();
        shown->okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
        shown->seen = true;
        // Deleted later rather than at once because this code is running inside the timer's own
        // signal. Deleting it also stops the polling after one box.
        poll->deleteLater();
        // Clicking OK ends the box, so the blocked call in the test returns.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
}

// Boxes whose error report itself throws, for checking that RunGuarded does not let that second
// exception escape.
class ThrowingBoxes : public FakeMessageBoxes {
public:
    void ErrorReport(QWidget*, const QString&) override { throw std::runtime_error("no boxes today"); }
};
}  // namespace

class TestApp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportText_data();
    void reportText();
    void realErrorReport();
    void realErrorBox();
    void guard_data();
    void guard();
    void guardSurvivesAFailingReport();
    void handlerExceptionReachesTheRealReport();
    void style_data();
    void style();
    void labelColoursUnderTheStyle();
    void statusLineUnderTheStyle();
};

void TestApp::initTestCase()
{
    // This display name is the title expected on the real boxes below.
    QApplication::setApplicationDisplayName(QStringLiteral("CIV Control"));
}

void TestApp::reportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // A stop is added unless the text already ends in '.', '!', ')', '-' or a quote. The '-' and
    // '/' rows sit on either side of '.', and only '/' gets a stop. A digit gets one too, and an
    // empty text stays empty.
    QTest::newRow("letter: stop added") << "Communication is not open"
                                        << "Communication is not open.";
    QTest::newRow("conversion error") << "'' is not a valid integer value"
                                      << "'' is not a valid integer value.";
    QTest::newRow("ends with a stop") << "Port closed."
                                      << "Port closed.";
    QTest::newRow("ends with '!'") << "Stop!"
                                   << "Stop!";
    QTest::newRow("ends with ')'") << "List index out of bounds (3)"
                                   << "List index out of bounds (3)";
    QTest::newRow("ends with '-' (just before '.')") << "range 1-"
                                                     << "range 1-";
    QTest::newRow("ends with '/' (just after '.')") << "path /dev/"
                                                    << "path /dev/.";
    QTest::newRow("ends with a digit") << "Code 5"
                                       << "Code 5.";
    QTest::newRow("ends with a quote") << "Style 'x'"
                                       << "Style 'x'";
    QTest::newRow("empty") << ""
                           << "";
}

void TestApp::reportText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReportText(message), shown);
}

void TestApp::realErrorReport()
{
    ShownBox shown;
    AnswerNextBox(&shown);
    // The real box blocks here until the polling timer clicks OK.
    QtMessageBoxes().ErrorReport(nullptr, QStringLiteral("Communication is not open"));
    QVERIFY(shown.seen);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.title, QStringLiteral("CIV Control"));
    QCOMPARE(shown.text, QStringLiteral("Communication is not open."));
    QCOMPARE(shown.buttons.size(), 1);
    QVERIFY(shown.okIsDefault);
}

void TestApp::realErrorBox()
{
    ShownBox shown;
    AnswerNextBox(&shown);
    // Unlike ErrorReport, ErrorBox shows its text with no stop added.
    QtMessageBoxes().ErrorBox(nullptr, QStringLiteral("Power did not set"));
    QVERIFY(shown.seen);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.text, QStringLiteral("Power did not set"));
    QCOMPARE(shown.buttons.size(), 1);
    QVERIFY(shown.okIsDefault);
}

void TestApp::guard_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QStringList>("reports");

    // what selects the kind of throw in guard, and reports is what the fake boxes should record.
    QTest::newRow("nothing thrown") << 0 << QStringList{};
    QTest::newRow("Exception") << 1 << QStringList{"Communication is not open"};
    QTest::newRow("conversion error") << 2 << QStringList{"'x' is not a valid integer value"};
    QTest::newRow("std::exception") << 3 << QStringList{"bad thing"};
    // A thrown value that is no exception at all is reported with a fixed text.
    QTest::newRow("anything else") << 4 << QStringList{"Unknown exception"};
}

void TestApp::guard()
{
    QFETCH(int, what);
    QFETCH(QStringList, reports);

    FakeMessageBoxes boxes;
    bool ran = false;
    RunGuarded(boxes, nullptr, [&] {
        ran = true;
        switch (what) {
        case 1: throw Exception(QStringLiteral("Communication is not open"));
        case 2: throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
        case 3: throw std::runtime_error("bad thing");
        case 4: throw 42;
        default: break;
        }
    });
    // Shows that the handler really ran before its exception was caught.
    QVERIFY(ran);
    // The fake records the message as given, without the stop the real report adds.
    QCOMPARE(boxes.reports, reports);
}

void TestApp::guardSurvivesAFailingReport()
{
    ThrowingBoxes boxes;
    bool after = false;
    // Here the report of the first exception throws as well, and RunGuarded must absorb both.
    RunGuarded(boxes, nullptr, [] { throw Exception(QStringLiteral("first")); });
    after = true;  // reached only if nothing escaped
    QVERIFY(after);
}

// A handler's exception travels no further than the guard: the report is shown while the
// handler is still running, and the window carries on afterwards.
void TestApp::handlerExceptionReachesTheRealReport()
{
    // A window with no ports listed and real message boxes, so the report it shows is the real
    // one.
    TCIVControl window(
        nullptr,
        TCIVControlServices{std::make_shared<ListPortRegistry>(QStringList{}), std::make_shared<QtMessageBoxes>(), {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ShownBox shown;
    AnswerNextBox(&shown);
    // With no port open, pressing CloseBtn makes its handler raise the error whose box is checked
    // below.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("CloseBtn")), Qt::LeftButton);
    QVERIFY(Settle(window));
    QVERIFY(shown.seen);
    QCOMPARE(shown.title, QStringLiteral("CIV Control"));
    QCOMPARE(shown.text, QStringLiteral("Communication is not open."));
    QVERIFY(window.isVisible());
    // The button keeps its usual text, which shows the window is still working after the error.
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("TimerBtn"))->text(), QStringLiteral("Auto is OFF"));
}

void TestApp::style_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    // Style names match whatever their case, and each found case installs the same sheet as
    // "Auric".
    QTest::newRow("as carried") << "Auric" << true;
    QTest::newRow("lower case") << "auric" << true;
    QTest::newRow("upper case") << "AURIC" << true;
    QTest::newRow("unknown") << "Obsidian" << false;
}

void TestApp::style()
{
    QFETCH(QString, name);
    QFETCH(bool, found);

    // Cleared so a sheet left by an earlier row cannot make an unknown name look found.
    qApp->setStyleSheet(QString());
    FakeMessageBoxes boxes;
    QCOMPARE(SelectStyle(name, boxes), found);
    if (found) {
        QVERIFY(boxes.none());
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
        QCOMPARE(qApp->styleSheet(), StyleSheet(QStringLiteral("Auric")));
    } else {
        // An unknown name goes to ErrorBox with the name as typed, and the sheet stays empty.
        QCOMPARE(boxes.errorBoxes, QStringList{QStringLiteral("Style '%1' not found").arg(name)});
        QVERIFY(qApp->styleSheet().isEmpty());
    }
    QVERIFY(AvailableStyles().contains(QStringLiteral("Auric")));
    qApp->setStyleSheet(QString());
}

void TestApp::labelColoursUnderTheStyle()
{
    FakeMessageBoxes boxes;
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The colours and size checked here come from the style sheet.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label4"))->palette().color(QPalette::WindowText),
             QColor(128, 0, 128));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("FrequencyLbl"))->palette().color(QPalette::WindowText),
             QColor(0, 128, 0));
    QCOMPARE(w->findChild<QWidget*>(QStringLiteral("Button1"))->font().pixelSize(), 27);
    // Reset so later tests run without the style.
    qApp->setStyleSheet(QString());
}

void TestApp::statusLineUnderTheStyle()
{
    FakeMessageBoxes boxes;
    QVERIFY(SelectStyle(QStringLiteral("Auric"), boxes));
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->ShowStatus(QStringLiteral("Settings not saved"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* line = w->findChild<QLabel*>(QStringLiteral("StatusLine"));
    QVERIFY(line && line->isVisible());
    // Dark on the cream, as the form's own text, in the window's font.
    QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0x2b, 0x1d, 0x05));
    // A point just inside the right edge at half height is read from the rendered label to check
    // the background colour.
    QCOMPARE(line->grab().toImage().pixelColor(line->width() - 2, line->height() / 2), QColor(0xf7, 0xed, 0xd3));
    // The status line takes the same font family as the form's labels.
    QCOMPARE(line->font().family(), w->findChild<QLabel*>(QStringLiteral("Label4"))->font().family());
    qApp->setStyleSheet(QString());
}

// Creates the QApplication and runs every private slot.
QTEST_MAIN(TestApp)
#include "tst_app.moc"
