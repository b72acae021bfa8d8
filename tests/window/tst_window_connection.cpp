// SPDX-License-Identifier: GPL-3.0-or-later
// Connect, Disconnect, Rig ON and OFF, Start, the Auto button and the timer's refresh,
// and the band memory written when the connection is given up.
#include "link/CIVPort.h"
#include "radio/TransmitGuard.h"
#include "tests/window/WindowTestSupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QTest>

#include <optional>

using civsim::BandRegister;

namespace {
// Seeded further bytes. The first byte's high half is already zero, so a store writes them back
// unchanged and a register comparison can reuse them.
const std::array<quint8, 7> kFurther{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
}

class TestWindowConnection : public QObject {
    Q_OBJECT

private slots:
    void connectThenStartShowsTheTransceiver();
    void readOutsFollowTheTransceiver();
    void connectFailures_data();
    void connectFailures();
    void connectTwice();
    void disconnectWithNoPortOpen();
    void leavingStoresTheBand_data();
    void leavingStoresTheBand();
    void rigOffWhenNotConnectedSendsNothing();
    void rigOnFromNotConnected();
    void rigOnWithNoPorts();
    void autoButtonBeforeConnect();
    void failingTickKeepsTheTimerOn();
    void closingTheWindowSendsNothingAndFreesThePort();
    void disconnectReleasesWhatTheRadioKeyed_data();
    void disconnectReleasesWhatTheRadioKeyed();
    void closingTheWindowReleasesWhatItKeyed_data();
    void closingTheWindowReleasesWhatItKeyed();
};

void TestWindowConnection::connectThenStartShowsTheTransceiver()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setPower(64);
    // The simulator's raw power value is 64, and the label below shows it scaled as 25.
    QVERIFY(t.connect());
    QVERIFY(t.frames().isEmpty());  // connecting reads nothing
    QVERIFY(!t.timerOn());

    t.click("StartBtn");
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
    QCOMPARE(t.text("BandLbl"), QStringLiteral("20M"));
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("25"));
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is ON"));
    QVERIFY(t.timerOn());
    // The first two frames after Start are one refresh: frequency read, then power read.
    QCOMPARE(t.frames().mid(0, 2), (QStringList{Frame("03"), Frame("140A")}));
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::readOutsFollowTheTransceiver()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.click("StartBtn");
    QCOMPARE(t.text("BandLbl"), QStringLiteral("20M"));

    t.sim.setFrequencyHz(7023500);
    t.sim.setPower(230);
    // QTRY polls until the timer has ticked and the labels have caught up with the simulator.
    QTRY_COMPARE(t.text("FrequencyLbl"), QStringLiteral("7.023.50"));
    QTRY_COMPARE(t.text("PowerLbl"), QStringLiteral("90"));
    QCOMPARE(t.text("BandLbl"), QStringLiteral("40M"));

    t.sim.setFrequencyHz(50313000);
    QTRY_COMPARE(t.text("BandLbl"), QStringLiteral("6M"));
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("50.313.00"));

    // A tick makes the frequency read and then the power read, nothing else.
    const QStringList frames = t.frames();
    // At least two ticks have run by now, so the alternation check below covers more than one
    // pair.
    QVERIFY(frames.size() >= 4);
    // Even positions must be frequency reads and odd ones power reads. A tick sends nothing else,
    // and no tick is cut in half.
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames[i], Frame(i % 2 == 0 ? QStringLiteral("03") : QStringLiteral("140A")));
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::connectFailures_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("listed");

    // With no ports, the list holds one placeholder entry and Connect neither opens anything nor
    // reports anything.
    QTest::newRow("no ports: nothing opened, nothing said") << QStringList{} << QStringList{} << "No Ports Active";
    QTest::newRow("device missing") << QStringList{"/dev/civ-window-test-missing"} << QStringList{"Com File Open Error"}
                                    << "/dev/civ-window-test-missing";
}

void TestWindowConnection::connectFailures()
{
    QFETCH(QStringList, ports);
    QFETCH(QStringList, reports);
    QFETCH(QString, listed);

    // Windows built here have no simulator, so the message boxes are captured directly.
    auto boxes = std::make_shared<FakeMessageBoxes>();
    auto w = MakeWindow(ports, boxes);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    QVERIFY(!w->IAmConnected());
    QVERIFY(!OnRadio(*w, [](TQVCIVPort& p) { return p.IsOpen(); }));
    QCOMPARE(boxes->reports, reports);
    // Failures go through the report path. No error box is raised.
    QVERIFY(boxes->errorBoxes.isEmpty());
    auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
    // The list stays at one entry in both rows, whether it shows the placeholder or the missing
    // device.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentText(), listed);
}

void TestWindowConnection::connectTwice()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    // The second Connect closes the port first: opening it again exclusively succeeds.
    QVERIFY(t.connect());
    QVERIFY(OnRadio(*t.window, [](TQVCIVPort& p) { return p.IsOpen(); }));
    // After reconnecting, the port still talks to the transceiver.
    QCOMPARE(Finish(t.window->GetFrequency()), QStringLiteral("1407400"));
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::disconnectWithNoPortOpen()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.click("TimerBtn");
    QVERIFY(t.timerOn());

    t.click("CloseBtn");
    // The handler's exception was caught by the guard and reported; the window lives on.
    QCOMPARE(t.boxes->reports, QStringList{QStringLiteral("Communication is not open")});
    // Disconnect switches the timer off even when the handler throws.
    QVERIFY(!t.timerOn());
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is OFF"));
    // With no open port, nothing reaches the line.
    QVERIFY(t.frames().isEmpty());
}

void TestWindowConnection::leavingStoresTheBand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<int>("band");  // register written, 0 for none
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("onAfter");

    // Register 05 01 is written with 14074000 Hz, mode 01, filter 01 and kFurther unchanged.
    const QString store05 = Frame("1A0105010040071400010101020304050607");
    // The frame sequence for a store: frequency, mode and data mode reads, the register read, then
    // the register write.
    const QStringList stored{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A010501"), store05};
    QTest::newRow("Disconnect on 14.074 MHz stores band 05") << "CloseBtn" << qint64(14074000) << 5 << stored << true;
    QTest::newRow("Rig OFF on 14.074 MHz stores band 05, then switches off")
        << "OFFButton" << qint64(14074000) << 5 << (QStringList(stored) << Frame("1800")) << false;
    // 5 MHz gets only the frequency read. No register is written, not even 11, although band
    // changes treat 5 MHz as band 11.
    QTest::newRow("Disconnect on 5.000 MHz writes nothing")
        << "CloseBtn" << qint64(5000000) << 0 << QStringList{Frame("03")} << true;
    QTest::newRow("Rig OFF on 5.000 MHz only switches off")
        << "OFFButton" << qint64(5000000) << 0 << QStringList{Frame("03"), Frame("1800")} << false;
}

void TestWindowConnection::leavingStoresTheBand()
{
    QFETCH(QString, button);
    QFETCH(qint64, hz);
    QFETCH(int, band);
    QFETCH(QStringList, frames);
    QFETCH(bool, onAfter);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Both candidate registers start from the same known contents, so any write shows up as a
    // difference.
    for (int b : {5, 11})
        t.sim.setBandRegister(b, 1, BandRegister{7000000, 0x03, 0x02, kFurther});
    t.sim.setFrequencyHz(hz);
    t.sim.setMode(0x01, 0x01);
    QVERIFY(t.connect());
    t.click("StartBtn");
    // The log is cleared so that only the frames caused by the click are compared.
    t.sim.clearLog();

    t.click(button.toLatin1().constData());
    QCOMPARE(t.frames(), frames);
    QVERIFY(!t.window->IAmConnected());
    QVERIFY(!OnRadio(*t.window, [](TQVCIVPort& p) { return p.IsOpen(); }));
    QVERIFY(!t.timerOn());
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is OFF"));
    QCOMPARE(t.sim.isOn(), onAfter);
    const BandRegister untouched{7000000, 0x03, 0x02, kFurther};
    // Register 05 holds the pre-click state only in the rows that store it.
    QCOMPARE(t.sim.bandRegister(5, 1) == BandRegister({14074000, 0x01, 0x01, kFurther}), band == 5);
    // Register 11 is never written by leaving.
    QCOMPARE(t.sim.bandRegister(11, 1) == untouched, true);
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::rigOffWhenNotConnectedSendsNothing()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.click("OFFButton");
    QVERIFY(t.frames().isEmpty());
    QVERIFY(t.sim.isOn());
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::rigOnFromNotConnected()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setOn(false);
    t.click("ONButton");
    QVERIFY(t.window->IAmConnected());
    // Power-on goes out as raw bytes, a run of sixteen FE bytes before the frame, so it is
    // compared whole rather than through Frame.
    QCOMPARE(t.frames(), QStringList{QStringLiteral("FE").repeated(16) + QStringLiteral("94E01801FD")});
    // Rig ON connects first and then switches the transceiver on, in a single click.
    QVERIFY(t.sim.isOn());
    QVERIFY(t.boxes->none());

    // Once on, the transceiver answers the read-outs.
    t.click("StartBtn");
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
}

void TestWindowConnection::rigOnWithNoPorts()
{
    auto boxes = std::make_shared<FakeMessageBoxes>();
    auto w = MakeWindow({}, boxes);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("ONButton")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    QVERIFY(!w->IAmConnected());
    // With no port to open, Rig ON ends in the same report as Disconnect does with nothing open.
    QCOMPARE(boxes->reports, QStringList{QStringLiteral("Communication is not open")});
}

void TestWindowConnection::autoButtonBeforeConnect()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // The timer can run before any connection, and its ticks must then stay off the line.
    t.click("TimerBtn");
    QVERIFY(t.timerOn());
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is ON"));
    QTest::qWait(150);  // several ticks, none of which may talk to the transceiver
    QVERIFY(t.frames().isEmpty());
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("Frequency"));

    t.click("OpenBtn");
    // Once connected, the running timer refreshes the labels without Start being pressed.
    QTRY_COMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
    QCOMPARE(t.text("BandLbl"), QStringLiteral("20M"));

    t.click("TimerBtn");
    QVERIFY(!t.timerOn());
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is OFF"));
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::failingTickKeepsTheTimerOn()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.click("StartBtn");
    t.sim.clearLog();
    t.sim.setFrequencyHz(0);  // an all-zero field: a failed read, quietly

    // Waits for at least two frequency reads after the fault, which shows the timer kept retrying.
    QTRY_VERIFY(t.sim.frameLog().count(Frame("03")) >= 2);  // each tick tries again
    QVERIFY(t.timerOn());
    QVERIFY(t.boxes->reports.isEmpty());
    // The label keeps the last good reading, since a failed read writes nothing to it.
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
}

void TestWindowConnection::closingTheWindowSendsNothingAndFreesThePort()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.click("StartBtn");
    t.sim.clearLog();
    t.window->close();
    // Destroying the window must release the port without sending a frame.
    t.window.reset();
    QVERIFY(t.frames().isEmpty());

    // The port was given back: another window opens it at once.
    auto again = MakeWindow({t.sim.portPath()}, t.boxes);
    QTest::mouseClick(again->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    QVERIFY(Settle(*again));
    QVERIFY(again->IAmConnected());
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::disconnectReleasesWhatTheRadioKeyed_data()
{
    QTest::addColumn<bool>("sendCW");
    QTest::addColumn<QStringList>("tail");  // the last frames on the line

    // The band store comes first (register 05 01 is written back with FB), then the close.
    QTest::newRow("CW text under way: stopped, then released")
        << true << QStringList{Frame("1A0105010040071400030101020304050607"), Frame("17FF"), Frame("1C0000")};
    // With nothing keyed, Disconnect ends with the band store: the register read and its write,
    // mode 03 included.
    QTest::newRow("nothing keyed: closed with nothing more")
        << false << QStringList{Frame("1A010501"), Frame("1A0105010040071400030101020304050607")};
}

// The transmitter guard of the window's radio, as a client of the server sharing it keys
// it: Disconnect leaves nothing keyed behind the closed port.
void TestWindowConnection::disconnectReleasesWhatTheRadioKeyed()
{
    QFETCH(bool, sendCW);
    QFETCH(QStringList, tail);

    civsim::Options options;
    options.keyerLevel = 0;  // the slowest keyer: the text outlasts the test by far
    SimWindow t(options);
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Mode 03 is set on both the transceiver and register 05, so the stored frame below is
    // predictable.
    t.sim.setMode(0x03, 0x01);
    t.sim.setBandRegister(5, 1, BandRegister{14074000, 0x03, 0x01, kFurther});
    QVERIFY(t.connect());
    // The guard belongs to the window's radio. A separate QObject stands in for another client
    // keying it.
    TTransmitGuard& guard = t.window->Radio()->Transmitter();
    QObject client;
    if (sendCW) {
        std::optional<TRadioOutcome> sent;
        guard.SendCW(&client, QStringLiteral("CQ CQ CQ DE TEST TEST TEST K"), [&sent](TRadioOutcome o) { sent = o; });
        // The wait is bounded by a deadline, so a CW send that never completes fails the test
        // instead of hanging.
        QDeadlineTimer deadline(10000);
        while (!sent && !deadline.hasExpired())
            QTest::qWait(5);
        QVERIFY(sent && sent->ok());
        QVERIFY(guard.SendingCW());
        QVERIFY(t.sim.sendingCW());
    }
    // Clearing here leaves in the log only what Disconnect sends.
    t.sim.clearLog();

    t.click("CloseBtn");
    QVERIFY(!t.window->IAmConnected());
    QVERIFY(!OnRadio(*t.window, [](TQVCIVPort& p) { return p.IsOpen(); }));
    const QStringList frames = t.frames();
    QVERIFY2(frames.size() >= tail.size(), qPrintable(frames.join(u' ')));
    // Only the last frames are compared, since reads before the store may vary. With CW running,
    // the stop 17FF and the release 1C0000 follow the store.
    QCOMPARE(frames.mid(frames.size() - tail.size()), tail);
    // The simulator itself confirms that neither CW nor the transmitter is still active after the
    // port closes.
    QVERIFY(!t.sim.sendingCW());
    QVERIFY(!t.sim.isTransmitting());
    QVERIFY(t.boxes->none());
}

void TestWindowConnection::closingTheWindowReleasesWhatItKeyed_data()
{
    QTest::addColumn<bool>("sendCW");
    QTest::addColumn<QStringList>("tail");  // the last frames on the line
    // Keyed by the panel's PTT button, only the release frame 1C0000 is expected at the end.
    QTest::newRow("the panel's PTT: released") << false << QStringList{Frame("1C0000")};
    // CW text is stopped with 17FF before the transmitter is released.
    QTest::newRow("CW text under way: stopped, then released") << true << QStringList{Frame("17FF"), Frame("1C0000")};
}

// The window's end, however it is keyed: nothing stays on the air behind it.
void TestWindowConnection::closingTheWindowReleasesWhatItKeyed()
{
    QFETCH(bool, sendCW);
    QFETCH(QStringList, tail);

    civsim::Options options;
    options.keyerLevel = 0;  // the slowest keyer: the text outlasts the test by far
    SimWindow t(options);
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setMode(0x03, 0x01);
    QVERIFY(t.connect());
    if (sendCW) {
        std::optional<TRadioOutcome> sent;
        // Here the window itself is the guard's client, unlike the separate client used in the
        // Disconnect test.
        t.window->Radio()->Transmitter().SendCW(t.window.get(), QStringLiteral("CQ CQ CQ DE TEST TEST TEST K"),
                                                [&sent](TRadioOutcome o) { sent = o; });
        QTRY_VERIFY(sent.has_value());
        QVERIFY(sent->ok());
        QVERIFY(t.sim.sendingCW());
    } else {
        // The panel is opened so its PTT button exists and can be clicked.
        t.window->SetPanelOpen(true);
        auto* ptt = t.child<QPushButton>("PttBtn");
        QVERIFY(ptt);
        QTest::mouseClick(ptt, Qt::LeftButton);
        QTRY_VERIFY(t.sim.isTransmitting());
    }
    t.sim.clearLog();

    t.window->close();
    // Destroying the window is what must release the transmitter; the log then holds the frames
    // sent while it was torn down.
    t.window.reset();
    const QStringList frames = t.frames();
    QVERIFY2(frames.size() >= tail.size(), qPrintable(frames.join(u' ')));
    // Closing the window stores no band, unlike Disconnect, so the tail is only the stop and
    // release frames.
    QCOMPARE(frames.mid(frames.size() - tail.size()), tail);
    QVERIFY(!t.sim.sendingCW());
    QVERIFY(!t.sim.isTransmitting());
}

QTEST_MAIN(TestWindowConnection)
#include "tst_window_connection.moc"
