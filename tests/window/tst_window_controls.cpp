// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency and mode read and write, the power buttons, Tune, and the queries.
#include "link/CIVPort.h"
#include "tests/window/WindowTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Each private slot is a Qt Test case; a slot ending in _data fills the table of rows that its
// namesake then runs once per row, taking each column with QFETCH.
class TestWindowControls : public QObject {
    Q_OBJECT

private slots:
    void frequencyRead();
    void frequencyWrite_data();
    void frequencyWrite();
    void modeWrite_data();
    void modeWrite();
    void modeRead_data();
    void modeRead();
    void failedModeReadKeepsTheSelection();
    void powerButtons_data();
    void powerButtons();
    void tuneTwiceRestoresPowerAndMode();
    void tuneKeepsTheTimer_data();
    void tuneKeepsTheTimer();
    void tuneRefused();
    void tuneWithNoPortOpen();
    void queries();
    void setsMarkTheirValues_data();
    void setsMarkTheirValues();
};

void TestWindowControls::frequencyRead()
{
    // Each case builds a SimWindow, stops with the simulator's error text if it did not start, and
    // connects before pressing any button, so every frame in t.frames() comes from the press under
    // test.
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFrequencyHz(7023500);
    QVERIFY(t.connect());
    t.click("FreqRead");
    // 7023500 Hz shows as 7.023.50 on the display, and the read sends exactly one request,
    // Frame("03"), with no retry.
    QCOMPARE(t.text("FreqDisplay"), QStringLiteral("7.023.50"));
    QCOMPARE(t.frames(), QStringList{Frame("03")});
}

void TestWindowControls::frequencyWrite_data()
{
    // entered is typed into FreqDisplay, refuse switches the simulator's RefuseAll fault, frames
    // is what must leave the port, hzAfter is the simulator's frequency afterwards (it starts at
    // 7000000), and errorBoxes and reports are the two kinds of box the fake records.
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<qint64>("hzAfter");
    QTest::addColumn<QStringList>("errorBoxes");
    QTest::addColumn<QStringList>("reports");

    // Both accepted forms of 14.074 MHz, the dotted display form and plain digits in tens of
    // hertz, give the same single frame.
    const QStringList set14074{Frame("050040071400")};
    QTest::newRow("display frequency") << "14.074.00" << false << set14074 << qint64(14074000) << QStringList{}
                                       << QStringList{};
    QTest::newRow("frequency text") << "1407400" << false << set14074 << qint64(14074000) << QStringList{}
                                    << QStringList{};
    // When refused, the same frame still goes out, but the frequency stays at 7000000 and an error
    // box is shown instead of a report.
    QTest::newRow("refused") << "14.074.00" << true << set14074 << qint64(7000000)
                             << QStringList{"Frequency Did not Update"} << QStringList{};
    // A letter fails the integer conversion before anything is sent, so the conversion message is
    // reported and the frame list stays empty.
    QTest::newRow("a letter: nothing sent") << "14.07x.00" << false << QStringList{} << qint64(7000000) << QStringList{}
                                            << QStringList{"'x' is not a valid integer value"};
    // All five bytes go out; the transceiver tunes no higher than 74.8 MHz and refuses it.
    QTest::newRow("144 MHz") << "144.174.00" << false << QStringList{Frame("050040174401")} << qint64(7000000)
                             << QStringList{"Frequency Did not Update"} << QStringList{};
    // Neither form: refused with what is expected, and nothing sent.
    const auto refusal = [](const char* typed) {
        // Builds the refusal expected for text in neither form, quoting what was typed, so an
        // empty entry appears as ''.
        return QStringList{QStringLiteral("'%1' is not a frequency: give it as shown (14.074.00) or in tens of hertz "
                                          "(1407400), above zero and at most 9 digits")
                               .arg(QLatin1String(typed))};
    };
    // Megahertz text, empty text and zero all get that refusal as a report, with no error box and
    // no frame.
    QTest::newRow("megahertz: nothing sent")
        << "14.074" << false << QStringList{} << qint64(7000000) << QStringList{} << refusal("14.074");
    QTest::newRow("empty: nothing sent") << "" << false << QStringList{} << qint64(7000000) << QStringList{}
                                         << refusal("");
    QTest::newRow("zero: nothing sent") << "0" << false << QStringList{} << qint64(7000000) << QStringList{}
                                        << refusal("0");
}

void TestWindowControls::frequencyWrite()
{
    QFETCH(QString, entered);
    QFETCH(bool, refuse);
    QFETCH(QStringList, frames);
    QFETCH(qint64, hzAfter);
    QFETCH(QStringList, errorBoxes);
    QFETCH(QStringList, reports);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFrequencyHz(7000000);
    // Starting at 7000000 Hz means an hzAfter of 7000000 shows that no write took effect.
    t.sim.setFault(civsim::Fault::RefuseAll, refuse);
    QVERIFY(t.connect());
    // The text goes straight into the line edit, and the write button then takes it from there.
    t.child<QLineEdit>("FreqDisplay")->setText(entered);
    t.click("FreqWrite");
    QCOMPARE(t.frames(), frames);
    QCOMPARE(t.sim.frequencyHz(), hzAfter);
    // Errors and reports are recorded separately, so both lists must match exactly, including
    // being empty.
    QCOMPARE(t.boxes->errorBoxes, errorBoxes);
    QCOMPARE(t.boxes->reports, reports);
}

void TestWindowControls::modeWrite_data()
{
    // entry is the combo index to select, -1 for none; modeAfter is the simulator's mode byte
    // afterwards, starting from 0x01.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("LSB") << 0 << QStringList{Frame("0600")} << 0x00 << QStringList{};
    QTest::newRow("FM") << 5 << QStringList{Frame("0605")} << 0x05 << QStringList{};
    // Indices do not equal mode bytes throughout: 0 gives 0x00 and 5 gives 0x05, but 6 gives 0x07
    // and 7 gives 0x08, so no entry writes 0x06.
    QTest::newRow("CW-R") << 6 << QStringList{Frame("0607")} << 0x07 << QStringList{};
    QTest::newRow("RTTY-R") << 7 << QStringList{Frame("0608")} << 0x08 << QStringList{};
    // With nothing selected nothing is sent, the mode keeps its start value 0x01, and the failure
    // is a report, not an error box.
    QTest::newRow("nothing selected") << -1 << QStringList{} << 0x01 << QStringList{"Number out of range"};
}

void TestWindowControls::modeWrite()
{
    QFETCH(int, entry);
    QFETCH(QStringList, frames);
    QFETCH(int, modeAfter);
    QFETCH(QStringList, reports);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Filter 0x02 differs from any filter a write might add, so the filter check below catches a
    // write that sends more than the mode.
    t.sim.setMode(0x01, 0x02);
    QVERIFY(t.connect());
    t.child<QComboBox>("ModeComboBox")->setCurrentIndex(entry);
    t.click("ModeWriteBtn");
    QCOMPARE(t.frames(), frames);
    QCOMPARE(int(t.sim.mode()), modeAfter);
    QCOMPARE(int(t.sim.filter()), 0x02);  // the mode alone is sent
    QCOMPARE(t.boxes->reports, reports);
    QVERIFY(t.boxes->errorBoxes.isEmpty());
}

void TestWindowControls::modeRead_data()
{
    // mode and filter are loaded into the simulator; entry and text are the combo index and mode
    // name a read must give.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");

    QTest::newRow("01 USB") << 0x01 << 0x01 << 1 << "USB";
    QTest::newRow("03 CW, filter 2") << 0x03 << 0x02 << 3 << "CW";
    QTest::newRow("05 FM") << 0x05 << 0x01 << 5 << "FM";
    QTest::newRow("07 CW-R") << 0x07 << 0x01 << 6 << "CW-R";
    QTest::newRow("08 RTTY-R") << 0x08 << 0x03 << 7 << "RTTY-R";
    // Mode 0x06 has no entry, so a read clears the selection to -1 and GetMode answers an empty
    // text.
    QTest::newRow("06 wide FM: no entry") << 0x06 << 0x01 << -1 << "";
}

void TestWindowControls::modeRead()
{
    QFETCH(int, mode);
    QFETCH(int, filter);
    QFETCH(int, entry);
    QFETCH(QString, text);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setMode(quint8(mode), quint8(filter));
    QVERIFY(t.connect());
    auto* modes = t.child<QComboBox>("ModeComboBox");
    modes->setCurrentIndex(0);  // a selection that a read must replace

    t.click("ModeReadBtn");
    QCOMPARE(modes->currentIndex(), entry);
    QCOMPARE(t.frames(), QStringList{Frame("04")});

    // Reset again so the following check proves that the GetMode query itself sets the selection,
    // not only the button.
    modes->setCurrentIndex(0);
    QCOMPARE(Finish(t.window->GetMode()), text);
    QCOMPARE(modes->currentIndex(), entry);
    QVERIFY(t.boxes->none());
}

void TestWindowControls::failedModeReadKeepsTheSelection()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.child<QComboBox>("ModeComboBox")->setCurrentIndex(3);
    // Silence is switched on after connecting, so connecting still works and only the mode read
    // gets no reply.
    t.sim.setFault(civsim::Fault::Silence, true);
    t.click("ModeReadBtn");
    // The missing reply is converted as an empty text, which is reported, and the earlier
    // selection 3 must survive.
    QCOMPARE(t.boxes->reports, QStringList{QStringLiteral("'' is not a valid integer value")});
    QCOMPARE(t.child<QComboBox>("ModeComboBox")->currentIndex(), 3);
}

void TestWindowControls::powerButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("powerText");
    QTest::addColumn<int>("levelAfter");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("errorBoxes");

    // Each button writes a fixed level and reads it back, giving two frames; the label then shows
    // the text of that level, 128 showing as 50.
    QTest::newRow("10") << "Button12" << false << "0025" << 25 << "10" << QStringList{};
    QTest::newRow("25") << "Button13" << false << "0064" << 64 << "25" << QStringList{};
    QTest::newRow("50") << "Button14" << false << "0128" << 128 << "50" << QStringList{};
    QTest::newRow("90") << "Button15" << false << "0230" << 230 << "90" << QStringList{};
    QTest::newRow("100") << "Button16" << false << "0255" << 255 << "100" << QStringList{};
    // The refused read gives no level: converting the "" is the library's error.
    QTest::newRow("50 refused") << "Button14" << true << "0128" << 100 << "" << QStringList{"Power did not set"};
}

void TestWindowControls::powerButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, refuse);
    QFETCH(QString, powerText);
    QFETCH(int, levelAfter);
    QFETCH(QString, shown);
    QFETCH(QStringList, errorBoxes);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Power starts at 100 so the refused row can show that the level was left alone.
    t.sim.setPower(100);
    t.sim.setFault(civsim::Fault::RefuseAll, refuse);
    QVERIFY(t.connect());
    t.click(button.toLatin1().constData());
    QCOMPARE(t.frames(), (QStringList{Frame("140A" + powerText), Frame("140A")}));
    QCOMPARE(t.sim.power(), levelAfter);
    QCOMPARE(t.text("PowerLbl"), shown);
    QCOMPARE(t.boxes->errorBoxes, errorBoxes);
    // Only a refused row reports the conversion failure of the empty read-back.
    QCOMPARE(t.boxes->reports, refuse ? QStringList{QStringLiteral("'' is not a valid integer value")} : QStringList{});
}

void TestWindowControls::tuneTwiceRestoresPowerAndMode()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Mode 0x01 with filter 0x01 at power 255 is what the second press must restore.
    t.sim.setMode(0x01, 0x01);
    t.sim.setPower(255);
    QVERIFY(t.connect());

    t.click("TuneBtn");
    // The first press reads power, then mode, then sets power 38 and mode 0x05, in that order.
    QCOMPARE(t.frames(), (QStringList{Frame("140A"), Frame("04"), Frame("140A0038"), Frame("0605")}));
    QCOMPARE(t.text("TuneBtn"), QStringLiteral("Tuning"));
    QVERIFY(t.window->Tuning());
    // The saved values keep the reply text: four power digits, and mode followed by filter.
    QCOMPARE(t.window->PreviousPower(), QStringLiteral("0255"));
    QCOMPARE(t.window->PreviousMode(), QStringLiteral("0101"));
    QCOMPARE(t.sim.power(), 38);
    QCOMPARE(int(t.sim.mode()), 0x05);

    // Clearing the log leaves only the second press's frames to compare.
    t.sim.clearLog();
    t.click("TuneBtn");
    // The second press reads nothing: it sends the saved power, then the saved mode with its
    // filter.
    QCOMPARE(t.frames(), (QStringList{Frame("140A0255"), Frame("060101")}));
    QCOMPARE(t.text("TuneBtn"), QStringLiteral("Tune"));
    QVERIFY(!t.window->Tuning());
    QCOMPARE(t.sim.power(), 255);
    QCOMPARE(int(t.sim.mode()), 0x01);
    QCOMPARE(int(t.sim.filter()), 0x01);
    QVERIFY(t.boxes->none());
}

void TestWindowControls::tuneKeepsTheTimer_data()
{
    // running is the timer state set before Tune; after each of two presses the timer and its
    // caption must still match it.
    QTest::addColumn<bool>("running");
    QTest::newRow("running stays running") << true;
    QTest::newRow("off stays off") << false;
}

void TestWindowControls::tuneKeepsTheTimer()
{
    QFETCH(bool, running);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    t.window->SetTimer(running);
    for (int press = 0; press < 2; ++press) {
        t.click("TuneBtn");
        QCOMPARE(t.timerOn(), running);
        QCOMPARE(t.text("TimerBtn"), running ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
    }
    // Two presses bring the window back out of tuning.
    QVERIFY(!t.window->Tuning());
}

void TestWindowControls::tuneRefused()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFault(civsim::Fault::RefuseAll, true);
    QVERIFY(t.connect());
    // A box runs its own event loop: the timer must be suspended while it is up.
    t.window->SetTimer(true);
    // The whileShown hook appends the timer state once for each box, at the moment it is up.
    QList<bool> timerWhileShown;
    t.boxes->whileShown = [&] { timerWhileShown << t.timerOn(); };
    t.click("TuneBtn");
    // One box for power and one for mode, each seeing the timer off; once both close, the timer
    // runs again.
    QCOMPARE(timerWhileShown, (QList<bool>{false, false}));
    QVERIFY(t.timerOn());
    // A refused setting is reported, and the press switches all the same.
    QCOMPARE(t.boxes->errorBoxes, (QStringList{"Power did not set", "Mode did not set"}));
    QVERIFY(t.window->Tuning());
    QCOMPARE(t.text("TuneBtn"), QStringLiteral("Tuning"));

    // The recorded boxes are emptied so the second press is checked alone.
    t.boxes->clear();
    // Restoring is refused with the same two boxes and still ends tuning, with no report.
    t.click("TuneBtn");
    QCOMPARE(t.boxes->errorBoxes, (QStringList{"Power did not set", "Mode did not set"}));
    QVERIFY(!t.window->Tuning());
    QCOMPARE(t.text("TuneBtn"), QStringLiteral("Tune"));
    QVERIFY(t.boxes->reports.isEmpty());
}

void TestWindowControls::tuneWithNoPortOpen()
{
    // No connect here: Tune must stop at the closed port before saving or sending anything, and
    // leave the running timer and its caption as they were.
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.window->SetTimer(true);
    t.click("TuneBtn");
    QCOMPARE(t.boxes->reports, QStringList{QStringLiteral("Communication is not open")});
    QVERIFY(!t.window->Tuning());
    QCOMPARE(t.window->PreviousPower(), QString());
    QCOMPARE(t.text("TuneBtn"), QStringLiteral("Tune"));
    QVERIFY(t.timerOn());
    QCOMPARE(t.text("TimerBtn"), QStringLiteral("Auto is ON"));
    QVERIFY(t.frames().isEmpty());
}

void TestWindowControls::queries()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    t.sim.setFrequencyHz(7023500);
    t.sim.setMode(0x03, 0x01);
    // Before connecting, every query answers an empty text and sends nothing.
    QCOMPARE(Finish(t.window->GetFrequency()), QString());
    QCOMPARE(Finish(t.window->GetFormattedFrequency()), QString());
    QCOMPARE(Finish(t.window->GetMode()), QString());
    QVERIFY(t.frames().isEmpty());

    QVERIFY(t.connect());
    // The frequency query answers in tens of hertz, 7023500 Hz giving 702350; the formatted query
    // gives the display form.
    QCOMPARE(Finish(t.window->GetFrequency()), QStringLiteral("702350"));
    QCOMPARE(Finish(t.window->GetFormattedFrequency()), QStringLiteral("7.023.50"));
    QCOMPARE(Finish(t.window->GetMode()), QStringLiteral("CW"));
    // The mode query also selects the matching entry in the combo.
    QCOMPARE(t.child<QComboBox>("ModeComboBox")->currentText(), QStringLiteral("CW"));
}

void TestWindowControls::setsMarkTheirValues_data()
{
    QTest::addColumn<QString>("button");
    // marked lists the values whose set count must rise after the press; every other value must
    // stay at zero.
    QTest::addColumn<QList<TRadio::Value>>("marked");

    using V = TRadio::Value;
    QTest::newRow("frequency write") << "FreqWrite" << QList<V>{V::Frequency, V::FrequencyHz};
    QTest::newRow("mode write") << "ModeWriteBtn" << QList<V>{V::Mode, V::DataMode};
    QTest::newRow("power button") << "Button14" << QList<V>{V::Power};
    // Tune writes both power and mode, so its press marks three values.
    QTest::newRow("tune") << "TuneBtn" << QList<V>{V::Power, V::Mode, V::DataMode};
}

// The window's sets go through the radio as sets of what they change, so that a client of
// the server is not answered from before them.
void TestWindowControls::setsMarkTheirValues()
{
    QFETCH(QString, button);
    QFETCH(QList<TRadio::Value>, marked);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    // A valid frequency and mode are filled in so each write button has something to send and
    // raises no box.
    t.child<QLineEdit>("FreqDisplay")->setText(QStringLiteral("7.074.00"));
    t.child<QComboBox>("ModeComboBox")->setCurrentIndex(0);
    const TRadio& radio = *t.window->Radio();
    // Every count is zero beforehand, so any nonzero count afterwards comes from this one press.
    for (int v = 0; v < TRadio::kValueCount; ++v)
        QCOMPARE(radio.SetsAsked(TRadio::Value(v)), 0u);
    t.click(button.toLatin1().constData());
    QVERIFY(t.boxes->none());
    for (int v = 0; v < TRadio::kValueCount; ++v)
        QCOMPARE(radio.SetsAsked(TRadio::Value(v)) > 0, marked.contains(TRadio::Value(v)));
}

// QTEST_MAIN builds main to run every slot, and the moc include supplies the meta-object the slots
// need.
QTEST_MAIN(TestWindowControls)
#include "tst_window_controls.moc"
