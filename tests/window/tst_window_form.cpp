// SPDX-License-Identifier: GPL-3.0-or-later
// The window after creation, its port list, the band plan, the read-outs, the timer
// pauses, and the form's places, fonts, colours and tab order.
#include "window/BandPlan.h"
#include "link/CIVPort.h"
#include "window/WindowFont.h"
#include "tests/window/WindowTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {
// Purple and green are the expected label text colours, and cream the panel background.
const QColor kPurple(128, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kCream(255, 251, 240);
}  // namespace

// Most cases build a bare window with MakeWindow and a recorder for message boxes; bandPlan and
// the refresh cases use SimWindow to read from the simulator.
class TestWindowForm : public QObject {
    Q_OBJECT

private slots:
    void stateAfterCreation();
    void portList_data();
    void portList();
    void longPortNamesShowWhole();
    void bandPlan_data();
    void bandPlan();
    void refreshFailures_data();
    void refreshFailures();
    void refreshIgnoresFailedFrequencyRead();
    void pauseTimer_data();
    void pauseTimer();
    void places_data();
    void places();
    void gridButtonsCentredInCells_data();
    void gridButtonsCentredInCells();
    void fontsAndColours_data();
    void fontsAndColours();
    void panelFollowsWindow();
    void tabOrder();
    void closeButton();
};

void TestWindowForm::stateAfterCreation()
{
    // The fake records every message box, so the final check proves creation shows none.
    auto boxes = std::make_shared<FakeMessageBoxes>();
    auto w = MakeWindow({QStringLiteral("COM1"), QStringLiteral("COM3")}, boxes);
    auto label = [&](const char* n) { return w->findChild<QLabel*>(QString::fromLatin1(n))->text(); };

    QCOMPARE(w->windowTitle(), QStringLiteral("CIV Control"));
    QCOMPARE(w->size(), QSize(684, 410));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // ComPort is COM3 without being set here, so that is the window's starting preference, and
    // COM3 is among the ports given.
    QCOMPARE(w->ComPort(), QStringLiteral("COM3"));
    QVERIFY(!w->IAmConnected());
    QVERIFY(!w->Tuning());
    // OnRadio runs the lambda on the window's port, reaching settings that no widget shows.
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.BaudRate(); }), 9600);
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.ReadWaitTime(); }), 25);

    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("TimerBtn"))->text(), QStringLiteral("Auto is OFF"));
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("TuneBtn"))->text(), QStringLiteral("Tune"));
    QCOMPARE(label("FrequencyLbl"), QStringLiteral("Frequency"));
    QCOMPARE(label("BandLbl"), QStringLiteral("Band"));
    // Before any read the power label and the frequency entry are empty, while the two large
    // labels hold captions.
    QCOMPARE(label("PowerLbl"), QString());
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("FreqDisplay"))->text(), QString());

    auto* modes = w->findChild<QComboBox*>(QStringLiteral("ModeComboBox"));
    // No mode is selected at first, the eight entries are fixed, and neither combo accepts typed
    // text.
    QCOMPARE(modes->currentIndex(), -1);
    QStringList entries;
    for (int i = 0; i < modes->count(); ++i)
        entries << modes->itemText(i);
    QCOMPARE(entries, (QStringList{"LSB", "USB", "AM", "CW", "RTTY", "FM", "CW-R", "RTTY-R"}));
    QVERIFY(!modes->isEditable());
    QVERIFY(!w->findChild<QComboBox*>(QStringLiteral("PortComboBox"))->isEditable());

    // The timer is found by object name; it exists but is stopped until something starts it.
    auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->interval(), 25);
    QVERIFY(boxes->none());
}

void TestWindowForm::portList_data()
{
    // ports is the list the window is given, comPort the preference set before LoadPortList, and
    // items and selected what the combo must then hold.
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");

    const QStringList two{"COM1", "COM3"};
    // With no ports the combo holds a single placeholder, and that placeholder is selected.
    QTest::newRow("no ports") << QStringList{} << "COM3" << QStringList{"No Ports Active"} << 0;
    QTest::newRow("preferred port listed") << two << "COM3" << two << 1;
    // Matching is case-sensitive: com3 does not select COM3, and an unmatched preference falls
    // back to index 0.
    QTest::newRow("case differs: first item") << two << "com3" << two << 0;
    // With the preferred name listed twice, the later copy, at index 2, is selected.
    QTest::newRow("last match wins") << QStringList{"COM3", "COM1", "COM3"} << "COM3"
                                     << QStringList{"COM3", "COM1", "COM3"} << 2;
    QTest::newRow("device paths, none preferred")
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"} << "COM3" << QStringList{"/dev/ttyUSB0", "/dev/ttyS0"} << 0;
}

void TestWindowForm::portList()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, comPort);
    QFETCH(QStringList, items);
    QFETCH(int, selected);

    auto w = MakeWindow(ports, std::make_shared<FakeMessageBoxes>());
    w->setComPort(comPort);
    w->LoadPortList();
    auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, items);
    QCOMPARE(list->currentIndex(), selected);
}

void TestWindowForm::longPortNamesShowWhole()
{
    // A path much wider than the combo, to check that the drop-down grows while the combo keeps
    // its size.
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-USB_Serial_Bridge_0123456789abcdef-if00-port0");
    auto w = MakeWindow({QStringLiteral("/dev/ttyS0"), byId}, std::make_shared<FakeMessageBoxes>());
    w->LoadPortList();
    auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
    // The list keeps its place; the open list is wide enough for the whole path.
    QCOMPARE(list->width(), 135);
    QVERIFY(list->view()->minimumWidth() >= list->fontMetrics().horizontalAdvance(byId));
    // Each item also carries its whole name as a tooltip, checked here on the second item.
    QCOMPARE(list->itemData(1, Qt::ToolTipRole).toString(), byId);
}

void TestWindowForm::bandPlan_data()
{
    // freqText is tens of hertz as typed, kHz its rounded value, band and bandName the plan's
    // answer, and display the label text for freqText.
    QTest::addColumn<QString>("freqText");
    QTest::addColumn<int>("kHz");
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("bandName");
    // Below 100 MHz the simulated transceiver can be tuned there for the read-outs.
    QTest::addColumn<bool>("onTheRadio");

    // Band 11, named BC, is given both just above 160 m at 2000 kHz and at 144 MHz.
    QTest::newRow("2000 kHz is above 160 m") << "200000" << 2000 << 11 << "2.000.00"
                                             << "BC" << true;
    // 160 m includes 1800 and 1999 kHz but not 2000, so the upper edge lies between whole
    // kilohertz 1999 and 2000.
    QTest::newRow("1999 kHz is 160 m") << "199900" << 1999 << 1 << "1.999.00"
                                       << "160M" << true;
    QTest::newRow("1800 kHz lower edge") << "180000" << 1800 << 1 << "1.800.00"
                                         << "160M" << true;
    QTest::newRow("7000 kHz is 40 m") << "700000" << 7000 << 3 << "7.000.00"
                                      << "40M" << true;
    QTest::newRow("14.074 MHz is 20 m") << "1407400" << 14074 << 5 << "14.074.00"
                                        << "20M" << true;
    QTest::newRow("53.999 MHz is 6 m") << "5399900" << 53999 << 10 << "53.999.00"
                                       << "6M" << true;
    QTest::newRow("144000 kHz is outside") << "14400000" << 144000 << 11 << "144.000.00"
                                           << "BC" << false;
    // Hundredths of a kilohertz below one half round down: 2000.49 gives 2000.
    QTest::newRow("2000.49 kHz rounds down") << "200049" << 2000 << 11 << "2.000.49"
                                             << "BC" << true;
    // An exact half goes to the even kilohertz: 1799.50 up to 1800, 1800.50 down to 1800, 2000.50
    // down to 2000, and 1999.50 up to 2000, which takes it out of 160 m.
    QTest::newRow("1799.5 kHz: half to even 1800") << "179950" << 1800 << 1 << "1.799.50"
                                                   << "160M" << true;
    QTest::newRow("2000.5 kHz: half to even 2000") << "200050" << 2000 << 11 << "2.000.50"
                                                   << "BC" << true;
    QTest::newRow("1999.5 kHz: half to even 2000") << "199950" << 2000 << 11 << "1.999.50"
                                                   << "BC" << true;
    QTest::newRow("1800.5 kHz: half to even 1800") << "180050" << 1800 << 1 << "1.800.50"
                                                   << "160M" << true;
}

void TestWindowForm::bandPlan()
{
    QFETCH(QString, freqText);
    QFETCH(int, kHz);
    QFETCH(int, band);
    QFETCH(QString, display);
    QFETCH(QString, bandName);
    QFETCH(bool, onTheRadio);

    // The conversion, lookup and name are checked without the radio; only rows the simulator can
    // tune go on to the read-outs.
    QCOMPARE(FrequencyKHz(freqText), kHz);
    QCOMPARE(TCIVControl::LocateBandPlan(kHz), band);
    QCOMPARE(BandName(band), bandName);
    if (!onTheRadio)
        return;

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // The text is in tens of hertz, so times ten gives hertz: 1407400 becomes 14074000.
    t.sim.setFrequencyHz(freqText.toLongLong() * 10);
    // Power 128 shows on the power label as 50.
    t.sim.setPower(128);
    QVERIFY(t.connect());
    Finish(t.window->RefreshDisplay());
    QCOMPARE(t.text("FrequencyLbl"), display);
    QCOMPARE(t.text("BandLbl"), bandName);
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("50"));
}

void TestWindowForm::refreshFailures_data()
{
    // hz and the faults apply only after the first refresh; report is the one expected report, or
    // empty for none; frequency and band are the read-outs after Start.
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<bool>("refuseAll");
    QTest::addColumn<bool>("silenceAfterFrequency");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("band");

    // The read-outs of a first refresh on 14.074 MHz at power 128 are "14.074.00", "20M", "50".
    // A reading of zero and a refused read are failed reads: quietly nothing changes.
    QTest::newRow("all-zero frequency: nothing changes") << qint64(0) << false << false << ""
                                                         << "14.074.00"
                                                         << "20M";
    // The refused read would have given 7074000 Hz, yet the labels keep 14.074.00 and 20M from the
    // first refresh.
    QTest::newRow("refused frequency read: nothing changes") << qint64(7074000) << true << false << ""
                                                             << "14.074.00"
                                                             << "20M";
    // The frequency reply arrives and the power read gets none, so frequency and band change,
    // power keeps 50 and the empty reply is reported.
    QTest::newRow("failed power read: frequency and band updated")
        << qint64(7074000) << false << true << "'' is not a valid integer value"
        << "7.074.00"
        << "40M";
}

// Start runs a refresh and only then the timer; a refresh that raises leaves the timer off.
void TestWindowForm::refreshFailures()
{
    QFETCH(qint64, hz);
    QFETCH(bool, refuseAll);
    QFETCH(bool, silenceAfterFrequency);
    QFETCH(QString, report);
    QFETCH(QString, frequency);
    QFETCH(QString, band);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // Power 128 with the simulator's starting frequency gives the baseline read-outs named in the
    // row comment.
    t.sim.setPower(128);
    QVERIFY(t.connect());
    // This first refresh runs without faults, so the labels hold values that a failed refresh must
    // keep.
    Finish(t.window->RefreshDisplay());
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("50"));

    t.sim.setFrequencyHz(hz);
    t.sim.setFault(civsim::Fault::RefuseAll, refuseAll);
    std::unique_ptr<SilenceAfter> silence;
    if (silenceAfterFrequency) {
        // Room for the switch between the frequency reply and the power read.
        OnRadio(*t.window, [](TQVCIVPort& p) { p.setReadWaitTime(250); });
        t.sim.clearLog();
        silence = std::make_unique<SilenceAfter>(t.sim, 1);
    }
    t.click("StartBtn");
    // The silence object lives only through the click; finding Silence on after it is dropped
    // shows that the silence really started during the refresh.
    if (silence) {
        silence.reset();
        QVERIFY(t.sim.fault(civsim::Fault::Silence));
    }

    QCOMPARE(t.boxes->reports, report.isEmpty() ? QStringList{} : QStringList{report});
    QCOMPARE(t.text("FrequencyLbl"), frequency);
    QCOMPARE(t.text("BandLbl"), band);
    // Power stays 50 in every row, since no row produces a new power reading.
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("50"));
    // Only a refresh that raised leaves the timer off.
    QCOMPARE(t.timerOn(), report.isEmpty());
    // The caption follows the timer state.
    QCOMPARE(t.text("TimerBtn"), report.isEmpty() ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
}

void TestWindowForm::refreshIgnoresFailedFrequencyRead()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    // With the simulator's defaults, a first refresh gives 14.074.00 and power 100.
    Finish(t.window->RefreshDisplay());
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("100"));

    t.sim.setFrequencyHz(7074000);
    t.sim.setFault(civsim::Fault::Silence, true);
    t.sim.clearLog();
    Finish(t.window->RefreshDisplay());  // three silent attempts
    // Only the three frequency requests go out and nothing follows them: no power read is sent
    // after a failed frequency read, so power stays 100 with no report.
    QCOMPARE(t.frames(), QStringList(3, Frame("03")));
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));
    QCOMPARE(t.text("BandLbl"), QStringLiteral("20M"));
    QCOMPARE(t.text("PowerLbl"), QStringLiteral("100"));
    QVERIFY(t.boxes->none());
}

void TestWindowForm::pauseTimer_data()
{
    // running is the timer state before pausing, pauses the number of PauseTimer(true) calls
    // before a single PauseTimer(false), and runningAfter the state after that call.
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<bool>("runningAfter");

    QTest::newRow("off stays off") << false << 1 << false;
    QTest::newRow("on: off, then on again") << true << 1 << true;
    // Pauses do not nest: the second one records the timer already off.
    QTest::newRow("paused twice: stays off") << true << 2 << false;
}

void TestWindowForm::pauseTimer()
{
    QFETCH(bool, running);
    QFETCH(int, pauses);
    QFETCH(bool, runningAfter);

    // No ports are needed, because pausing touches only the timer and its caption.
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* caption = w->findChild<QPushButton*>(QStringLiteral("TimerBtn"));
    w->SetTimer(running);
    QCOMPARE(timer->isActive(), running);

    for (int i = 0; i < pauses; ++i)
        w->PauseTimer(true);
    // Each pause stops the timer and shows OFF, whatever state it recorded.
    QVERIFY(!timer->isActive());
    QCOMPARE(caption->text(), QStringLiteral("Auto is OFF"));

    w->PauseTimer(false);
    QCOMPARE(timer->isActive(), runningAfter);
    QCOMPARE(caption->text(), runningAfter ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
}

void TestWindowForm::places_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");  // width 0: a label, whose size follows its text

    // Rectangles are relative to Panel1, the parent checked below; the combo's width of 135 is the
    // one longPortNamesShowWhole expects.
    QTest::newRow("PortComboBox") << "PortComboBox" << QRect(20, 16, 135, 22);
    QTest::newRow("OpenBtn") << "OpenBtn" << QRect(166, 9, 75, 35);
    QTest::newRow("CloseBtn") << "CloseBtn" << QRect(247, 9, 75, 35);
    QTest::newRow("StartBtn") << "StartBtn" << QRect(20, 48, 75, 35);
    QTest::newRow("OFFButton") << "OFFButton" << QRect(247, 48, 75, 35);
    QTest::newRow("GridPanel1") << "GridPanel1" << QRect(24, 89, 305, 295);
    QTest::newRow("Label4") << "Label4" << QRect(390, 14, 0, 0);
    QTest::newRow("BandLbl") << "BandLbl" << QRect(565, 43, 0, 0);
    QTest::newRow("FrequencyLbl") << "FrequencyLbl" << QRect(376, 43, 0, 0);
    QTest::newRow("FreqDisplay") << "FreqDisplay" << QRect(376, 109, 109, 24);
    QTest::newRow("FreqWrite") << "FreqWrite" << QRect(583, 104, 75, 35);
    QTest::newRow("ModeComboBox") << "ModeComboBox" << QRect(376, 168, 109, 22);
    QTest::newRow("ModeReadBtn") << "ModeReadBtn" << QRect(498, 163, 75, 35);
    QTest::newRow("PowerLbl") << "PowerLbl" << QRect(441, 203, 0, 0);
    QTest::newRow("GridPanel2") << "GridPanel2" << QRect(366, 228, 292, 78);
    QTest::newRow("TimerBtn") << "TimerBtn" << QRect(474, 330, 75, 35);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(571, 330, 75, 35);
}

void TestWindowForm::places()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    // Geometry is checked only after the window is shown and exposed.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* c = w->findChild<QWidget*>(name);
    QVERIFY(c);
    QCOMPARE(c->parentWidget()->objectName(), QStringLiteral("Panel1"));
    // A label is checked by its top-left corner and by being at least as wide as its text needs.
    if (place.width() == 0) {
        QCOMPARE(c->pos(), place.topLeft());
        QVERIFY2(c->width() >= c->sizeHint().width(), "the label's text is cut");
    } else {
        QCOMPARE(c->geometry(), place);
    }
}

void TestWindowForm::gridButtonsCentredInCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");

    // B describes one grid button: its name, caption, tag, and the column and row of its cell.
    struct B {
        const char* name;
        const char* caption;
        int tag, column, row;
    };
    // Band buttons are 75 by 45 in four rows of three; MoreBtn has tag -1.
    const B band[] = {{"Button1", "1.8", 1, 0, 0},  {"Button2", "3.5", 2, 1, 0},   {"Button3", "7", 3, 2, 0},
                      {"Button4", "10", 4, 0, 1},   {"Button5", "14", 5, 1, 1},    {"Button6", "18", 6, 2, 1},
                      {"Button7", "21", 7, 0, 2},   {"Button8", "24", 8, 1, 2},    {"Button9", "28", 9, 2, 2},
                      {"Button10", "50", 10, 0, 3}, {"Button11", "GEN", 11, 1, 3}, {"MoreBtn", "More", -1, 2, 3}};
    for (const B& b : band)
        QTest::newRow(b.name) << b.name << "GridPanel1" << b.column << b.row << QSize(75, 45) << b.caption << b.tag;
    // Power buttons are 75 by 35 in two rows, each tagged with the level it writes (the same
    // levels powerButtons expects); TuneBtn has tag -1.
    const B power[] = {{"Button12", "10", 25, 0, 0},  {"Button13", "25", 64, 1, 0},   {"Button14", "50", 128, 2, 0},
                       {"Button15", "90", 230, 0, 1}, {"Button16", "100", 255, 1, 1}, {"TuneBtn", "Tune", -1, 2, 1}};
    for (const B& b : power)
        QTest::newRow(b.name) << b.name << "GridPanel2" << b.column << b.row << QSize(75, 35) << b.caption << b.tag;
}

// Columns are 33.3, 33.3 and 33.4 % of the grid, rows share its height equally.
void TestWindowForm::gridButtonsCentredInCells()
{
    QFETCH(QString, name);
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QSize, size);
    QFETCH(QString, caption);
    QFETCH(int, tag);

    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* b = w->findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->parentWidget()->objectName(), grid);
    QCOMPARE(b->size(), size);
    QCOMPARE(b->text(), caption);
    QCOMPARE(TCIVControl::Tag(b), tag);

    // The expected centre is computed from the grid's size at run time, so the check does not
    // depend on fixed grid sizes.
    const QSize g = b->parentWidget()->size();
    const double share[] = {0.333, 0.333, 0.334};
    // left sums the shares of the columns before this one; cx then adds half of this column's
    // share.
    double left = 0;
    for (int c = 0; c < column; ++c)
        left += share[c] * g.width();
    const double cx = left + share[column] * g.width() / 2;
    const int rows = grid == QLatin1String("GridPanel1") ? 4 : 2;
    // With GridPanel2 at 292 by 78, TuneBtn in column 2, row 1 is expected at x 0.666×292 +
    // 0.334×292/2 ≈ 243.2 and y 1.5×78/2 = 58.5, each within one pixel.
    const double cy = (row + 0.5) * g.height() / rows;
    const QPointF centre = QRectF(b->geometry()).center();
    QVERIFY2(
        qAbs(centre.x() - cx) <= 1.0 && qAbs(centre.y() - cy) <= 1.0,
        qPrintable(QStringLiteral("centre %1,%2, cell centre %3,%4").arg(centre.x()).arg(centre.y()).arg(cx).arg(cy)));
}

void TestWindowForm::fontsAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QColor>("colour");  // invalid: not checked

    // pixelSize is -1 for a font given in points, so each row also proves that its size was set in
    // pixels.
    QTest::newRow("PortComboBox") << "PortComboBox" << 11 << QColor();
    QTest::newRow("OpenBtn") << "OpenBtn" << 13 << QColor();
    QTest::newRow("ONButton") << "ONButton" << 11 << QColor();
    QTest::newRow("Label4") << "Label4" << 16 << kPurple;
    QTest::newRow("Label2") << "Label2" << 16 << kPurple;
    QTest::newRow("FrequencyLbl") << "FrequencyLbl" << 21 << kGreen;
    QTest::newRow("BandLbl") << "BandLbl" << 21 << kGreen;
    QTest::newRow("PowerLbl") << "PowerLbl" << 16 << kPurple;
    QTest::newRow("FreqDisplay") << "FreqDisplay" << 13 << QColor();
    QTest::newRow("ModeComboBox") << "ModeComboBox" << 13 << QColor();
    QTest::newRow("Button3") << "Button3" << 27 << QColor();
    QTest::newRow("Button16") << "Button16" << 13 << QColor();
    QTest::newRow("TuneBtn") << "TuneBtn" << 11 << QColor();
    QTest::newRow("TimerBtn") << "TimerBtn" << 11 << QColor();
    QTest::newRow("BitBtn1") << "BitBtn1" << 11 << QColor();
}

void TestWindowForm::fontsAndColours()
{
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(QColor, colour);

    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* c = w->findChild<QWidget*>(name);
    QVERIFY(c);
    QCOMPARE(c->font().pixelSize(), pixels);
    // Every control listed must use the family that WindowFontFamily returns.
    QCOMPARE(c->font().family(), WindowFontFamily());
    // The colour is the WindowText role of the control's palette, checked only in rows that give a
    // colour.
    if (colour.isValid())
        QCOMPARE(c->palette().color(QPalette::WindowText), colour);
}

void TestWindowForm::panelFollowsWindow()
{
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* panel = w->findChild<QWidget*>(QStringLiteral("Panel1"));
    // The panel fills the window exactly, and a pixel near its corner shows the cream background.
    QCOMPARE(panel->geometry(), QRect(0, 0, 684, 410));
    QCOMPARE(panel->grab().toImage().pixelColor(2, 2), kCream);

    w->resize(900, 560);
    // QTRY_COMPARE retries while processing events, which gives the resize time to reach the
    // panel.
    QTRY_COMPARE(panel->geometry(), QRect(0, 0, 900, 560));
    // A pixel near the new corner is also cream, so the background covers the grown area.
    QCOMPARE(panel->grab().toImage().pixelColor(890, 550), kCream);
    // Controls keep their places: the close button has not moved with the resize.
    QCOMPARE(w->findChild<QWidget*>(QStringLiteral("BitBtn1"))->geometry(), QRect(571, 330, 75, 35));
}

void TestWindowForm::tabOrder()
{
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The walk starts at the port combo and follows nextInFocusChain until it returns there; the
    // limit of 100 ends the loop if it never does.
    QWidget* first = w->findChild<QWidget*>(QStringLiteral("PortComboBox"));
    QStringList order;
    QWidget* c = first;
    do {
        // A closed panel's controls are no tab stops.
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(w.get()))
            order << c->objectName();
        c = c->nextInFocusChain();
    } while (c != first && order.size() < 100);

    // The order the eye follows: the left column, then the right, each row left to right.
    const QStringList expected{"PortComboBox", "OpenBtn",  "CloseBtn",  "StartBtn",     "ONButton",    "OFFButton",
                               "Button1",      "Button2",  "Button3",   "Button4",      "Button5",     "Button6",
                               "Button7",      "Button8",  "Button9",   "Button10",     "Button11",    "MoreBtn",
                               "FreqDisplay",  "FreqRead", "FreqWrite", "ModeComboBox", "ModeReadBtn", "ModeWriteBtn",
                               "Button12",     "Button13", "Button14",  "Button15",     "Button16",    "TuneBtn",
                               "TimerBtn",     "BitBtn1"};
    QCOMPARE(order, expected);
}

void TestWindowForm::closeButton()
{
    auto w = MakeWindow({}, std::make_shared<FakeMessageBoxes>());
    // The & in the caption gives the Alt+C shortcut tested below, and the button also carries an
    // icon.
    auto* close = w->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QVERIFY(!close->icon().isNull());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::mouseClick(close, Qt::LeftButton);
    // The click only hides the window, which is then shown again for the shortcut test.
    QVERIFY(!w->isVisible());

    // Alt+C is the button's shortcut.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The key is sent to the window, so the window must be active first; QTRY_VERIFY then waits
    // for it to hide.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!w->isVisible());
}

// QTEST_MAIN builds main for this class, and the moc include supplies its meta-object.
QTEST_MAIN(TestWindowForm)
#include "tst_window_form.moc"
