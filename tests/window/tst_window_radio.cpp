// SPDX-License-Identifier: GPL-3.0-or-later
// The window over a scripted line behind a gate: the test holds an exchange where it
// wants it and acts while it waits, so nothing depends on how fast a thread runs.
#include "tests/window/WindowTestSupport.h"

#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "tests/support/BorrowedLine.h"
#include "tests/support/FakeSerialLine.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

using civtest::FakeSerialLine;
using civtest::GatedLine;
using civtest::ReadGate;

namespace {

const QString kPort = QStringLiteral("/dev/ttyRIG0");
const QString kFreqReply = QStringLiteral("FEFEE094030040071400FD");  // 14.074.00
const QString kModeReply = QStringLiteral("FEFEE094040301FD");

}  // namespace

class TestWindowRadio : public QObject {
    Q_OBJECT

private:
    void makeWindow()
    {
        window = std::make_unique<TCIVControl>(
            nullptr, TCIVControlServices{std::make_shared<ListPortRegistry>(QStringList{kPort}), boxes,
                                         [this] { return std::make_unique<GatedLine>(*line, gate); }});
    }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void press(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    bool connect()
    {
        press("OpenBtn");
        return Settle(*window) && window->IAmConnected() && boxes->none();
    }
    bool timerOn() const
    {
        auto* t = window->findChild<QTimer*>(QStringLiteral("Timer1"));
        return t && t->isActive();
    }
    // The line's writes, read on the radio's thread between its jobs.
    QStringList writes() const
    {
        FakeSerialLine* l = line.get();
        return OnRadio(*window, [l](TQVCIVPort&) { return l->writes(); });
    }
    // True once a read is held at the closed gate (Qt's events run meanwhile).
    bool readHeld()
    {
        QDeadlineTimer deadline(10000);
        while (!gate.waitForHeldRead(5) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !deadline.hasExpired();
    }
    // Lets Qt's events run for `ms`.
    static void runEvents(int ms) { QTest::qWait(ms); }

    std::unique_ptr<FakeSerialLine> line = std::make_unique<FakeSerialLine>();
    ReadGate gate;
    std::shared_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<TCIVControl> window;

private slots:
    void init()
    {
        boxes = std::make_shared<FakeMessageBoxes>();
        makeWindow();
        QVERIFY(connect());
    }
    void cleanup()
    {
        gate.open();
        window.reset();
        line = std::make_unique<FakeSerialLine>();
    }

    void aClickDuringASilentExchangeWaitsWhileTheWindowStaysLive();
    void switchingTheReadOutOffDuringATick_data();
    void switchingTheReadOutOffDuringATick();
    void closingDuringAnExchange();
    void aHangUpDuringTheReadOut();
    void aReadOutErrorShowsOneBox();
    void aRunningTickHoldsTheTimerOff();
    void switchingTheReadOutOffDuringThePause();
};

void TestWindowRadio::aClickDuringASilentExchangeWaitsWhileTheWindowStaysLive()
{
    line->queueSilence(TQVCIVPort::kAttempts);
    line->queueReply(kModeReply);
    gate.close();
    press("FreqRead");
    QVERIFY(readHeld());
    press("ModeReadBtn");

    // The window answers while the exchange waits, and shows that it waits.
    bool ran = false;
    QTimer::singleShot(0, window.get(), [&ran] { ran = true; });
    QTRY_VERIFY(ran);
    QVERIFY(window->Working());
    QTRY_COMPARE(window->cursor().shape(), Qt::BusyCursor);
    const QStringList before = line->writes();  // the radio's thread is held at the gate
    QVERIFY(!before.contains(Frame("04")));

    gate.open();
    QVERIFY(Settle(*window));
    const QStringList sent = writes();
    const int lastFreq = static_cast<int>(sent.lastIndexOf(Frame("03")));
    const int mode = static_cast<int>(sent.indexOf(Frame("04")));
    QVERIFY2(lastFreq >= 0 && mode > lastFreq, qPrintable(sent.join(u' ')));
    QVERIFY(window->findChild<QComboBox*>(QStringLiteral("ModeComboBox"))->currentIndex() >= 0);
    QTRY_VERIFY(window->cursor().shape() != Qt::BusyCursor);
    QVERIFY2(boxes->none(), qPrintable(boxes->errorBoxes.join(u'|') + boxes->reports.join(u'|')));
}

void TestWindowRadio::switchingTheReadOutOffDuringATick_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Auto") << QStringLiteral("TimerBtn");
    QTest::newRow("Disconnect") << QStringLiteral("CloseBtn");
    QTest::newRow("Rig OFF") << QStringLiteral("OFFButton");
}

void TestWindowRadio::switchingTheReadOutOffDuringATick()
{
    QFETCH(QString, control);
    // The tick's frequency read gets its answer; its power read must never go out.
    line->queueReply(kFreqReply);
    gate.close();
    press("TimerBtn");
    QVERIFY(timerOn());
    QVERIFY(readHeld());

    press(control.toLatin1().constData());
    QVERIFY(!timerOn());  // at once, while the exchange still waits
    QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is OFF"));

    gate.open();
    QTRY_VERIFY(window->Idle());
    const QStringList sent = writes();
    QVERIFY2(!sent.contains(Frame("140A")), qPrintable(sent.join(u' ')));
    runEvents(200);  // eight intervals of the timer: no tick starts
    QCOMPARE(writes(), sent);
    QVERIFY(!timerOn());
}

void TestWindowRadio::closingDuringAnExchange()
{
    line->queueSilence(TQVCIVPort::kAttempts);
    gate.close();
    press("FreqRead");
    QVERIFY(readHeld());
    press("ModeReadBtn");  // queued behind the read: dropped by the close
    press("TimerBtn");
    const int before = static_cast<int>(line->writesThatSucceeded().size());

    std::thread opener([this] {
        QThread::msleep(50);
        gate.open();
    });
    QElapsedTimer clock;
    clock.start();
    window->close();
    window.reset();
    const qint64 took = clock.elapsed();
    opener.join();

    QVERIFY2(took < 3200, qPrintable(QString::number(took)));
    QCOMPARE(static_cast<int>(line->writesThatSucceeded().size()), before);
    QVERIFY(!line->writes().contains(Frame("04")));
    QVERIFY(!line->isOpen());  // the port was given back
    QVERIFY(boxes->none());
}

void TestWindowRadio::aHangUpDuringTheReadOut()
{
    line->queueHangUp();
    press("TimerBtn");
    QTRY_VERIFY(!window->IAmConnected());
    QVERIFY(!timerOn());
    QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is OFF"));
    QCOMPARE(boxes->errorBoxes.size(), 1);
    QVERIFY2(boxes->errorBoxes.first().contains(kPort), qPrintable(boxes->errorBoxes.first()));
    QVERIFY(boxes->reports.isEmpty());
    runEvents(150);  // no later tick tells it again
    QCOMPARE(boxes->errorBoxes.size(), 1);

    // The device is back: Connect works again.
    boxes->clear();
    QVERIFY(connect());
}

void TestWindowRadio::aReadOutErrorShowsOneBox()
{
    // Frequency answered, power silent: the level does not convert, and that is an error.
    line->queueReply(kFreqReply);
    line->queueSilence(TQVCIVPort::kAttempts);
    int shown = 0;
    bool quietWhileUp = false;
    int freqReadsAtBox = -1;
    boxes->whileShown = [&] {
        ++shown;
        if (shown > 1)
            return;
        const QStringList atBox = writes();
        freqReadsAtBox = static_cast<int>(atBox.count(Frame("03")));
        runEvents(200);  // eight intervals of the timer while the box is up
        quietWhileUp = writes() == atBox;
    };
    press("TimerBtn");
    QTRY_VERIFY(shown >= 1);
    QVERIFY(quietWhileUp);
    // Closed: the read-out goes on (the later reads meet silence, quietly).
    QTRY_VERIFY(writes().count(Frame("03")) > freqReadsAtBox);
    QVERIFY(timerOn());
    QCOMPARE(shown, 1);
    QCOMPARE(boxes->errorBoxes.size() + boxes->reports.size(), 1);
    press("TimerBtn");
    QTRY_VERIFY(window->Idle());
}

void TestWindowRadio::aRunningTickHoldsTheTimerOff()
{
    auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    int fired = 0;
    QObject::connect(timer, &QTimer::timeout, window.get(), [&fired] { ++fired; });
    line->queueReply(kFreqReply);
    gate.close();
    press("TimerBtn");
    QVERIFY(readHeld());
    const int firedAtHold = fired;
    runEvents(200);  // eight intervals of the timer: none wakes the window to be skipped
    QCOMPARE(fired, firedAtHold);
    QVERIFY(timerOn());
    QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is ON"));

    // Auto off and on again while the tick runs: the plain interval, not the held-off one.
    press("TimerBtn");
    press("TimerBtn");
    QVERIFY(timerOn());
    QCOMPARE(timer->interval(), 25);

    // The held tick was ended by the first press; once it is over the read-out goes on.
    const int freqReads = static_cast<int>(line->writes().count(Frame("03")));
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(writes().count(Frame("03")) > freqReads, 2000);
    press("TimerBtn");
    QTRY_VERIFY(window->Idle());
}

void TestWindowRadio::switchingTheReadOutOffDuringThePause()
{
    // A pause long enough to act in: the tick that waits it out sends nothing.
    OnRadio(*window, [](TQVCIVPort& p) { p.setReadWaitTime(400); });
    const QStringList before = writes();
    press("TimerBtn");
    runEvents(150);  // the first tick has begun its pause
    QVERIFY(!window->Idle());
    press("TimerBtn");
    QVERIFY(!timerOn());
    QTRY_VERIFY(window->Idle());
    runEvents(500);
    QCOMPARE(writes(), before);
}

QTEST_MAIN(TestWindowRadio)
#include "tst_window_radio.moc"
