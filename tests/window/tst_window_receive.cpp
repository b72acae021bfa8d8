// SPDX-License-Identifier: GPL-3.0-or-later
// The operating panel's Receive and Transmit groups in the window, against the simulated
// transceiver: what they show is what the transceiver holds (read on opening, after a
// change of band or mode), what an operator's change sends, by mouse, wheel and screen
// reader, and what a refusal tells.
#include "tests/window/ScreenReader.h"
#include "tests/window/WindowTestSupport.h"

#include "radio/TransmitGuard.h"
#include "window/OperatingPanel.h"
#include "window/PanelControls.h"
#include "window/ReceiveGroup.h"
#include "window/TransmitControls.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace {

// A widget's state as a screen reader or the eye finds it: checked, the current text, the value.
QString Shown(QWidget* w)
{
    // Each kind of widget is tried in turn. A check box reads as "on" or "off", which matches the
    // "on" rows of the data tables and the text a toggle row expects once it has been read back.
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    // A combo box gives its current text, so a list with no current item reads as an empty string.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    // A spin box gives its value in decimal: an RIT offset of -1230 reads as "-1230".
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return QString::number(s->value());
    // Any other kind of widget reads as empty. So does a null pointer, because qobject_cast of
    // null gives null at each of the three tries above; a control that cannot be found therefore
    // only fails the comparison.
    return {};
}

// A sim control: command, sub-command (0 for the attenuator), value.
struct SimControl {
    quint8 command;
    quint8 sub;
    int value;
};

}  // namespace

// Registers QList<int> as a metatype so the simControl column of aChangeSendsItsFrame_data can
// hold it and QFETCH can take it back out.
Q_DECLARE_METATYPE(QList<int>)

class TestWindowReceive : public QObject {
    Q_OBJECT

private:
    // Opens the operating panel and waits until the radio has no work in flight and the window has
    // settled. Opening is what starts the reads that fill the groups, so every test calls this
    // before it looks at a control.
    static void openIdle(SimWindow& t)
    {
        t.window->SetPanelOpen(true);
        // WaitFor polls the condition. Busy stays true while the reads started by opening are
        // still going out or coming back.
        QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
        QVERIFY(Settle(*t.window));
        // The last read's result on its way to the window.
        QCoreApplication::processEvents();
    }
    // Searches the whole window by object name. The result is null when nothing has that name;
    // callers check it with QVERIFY2, or pass it to Shown, which reads null as empty.
    static QWidget* control(const SimWindow& t, const QString& name) { return t.window->findChild<QWidget*>(name); }

private slots:
    // QtTest runs each private slot as a test in the order declared. initTestCase runs once before
    // all of them, and each _data slot fills the table that its same-named test then runs once per
    // row.
    void initTestCase();
    void showsWhatTheTransceiverHoldsOnOpening_data();
    void showsWhatTheTransceiverHoldsOnOpening();
    void aChangeSendsItsFrame_data();
    void aChangeSendsItsFrame();
    void theWheelOverTheOffsetTunesIt();
    void startTuningGoesThroughTheGuardOnce();
    void aRefusalSaysWhatHappened();
    void readAgainAfterABandOrModeChange_data();
    void readAgainAfterABandOrModeChange();
    void theReadOutFollowsAChangeAtTheTransceiver();
    void namedAndInReadingOrder();
    void theSettersAreSilent();
};

// Starts listening as a screen reader once for the whole run, with a handler that ignores every
// event. The tests that press or toggle through QAccessible action interfaces come after this and
// need it to have succeeded.
void TestWindowReceive::initTestCase()
{
    QVERIFY(ListenAsAScreenReader([](QAccessibleEvent*) {}));
}

void TestWindowReceive::showsWhatTheTransceiverHoldsOnOpening_data()
{
    // Each row gives one setting as command, sub-command and the value the simulator holds before
    // the window opens, then the widget that should show it and the text Shown must read from that
    // widget.
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    // A preamp value of 2 shows as the list's "P.AMP2" item, not as a number.
    QTest::newRow("preamp 2") << 0x16 << 0x02 << 2 << "PreampBox"
                              << "P.AMP2";
    // The attenuator uses sub-command 0, and its value is shown with the unit, so 20 reads as "20
    // dB".
    QTest::newRow("attenuator 20 dB") << 0x11 << 0x00 << 20 << "AttBox"
                                      << "20 dB";
    QTest::newRow("AGC slow") << 0x16 << 0x12 << 3 << "AgcBox"
                              << "SLOW";
    // On/off settings hold 1 for on, and the check box then reads as "on".
    QTest::newRow("noise blanker on") << 0x16 << 0x22 << 1 << "NbBox"
                                      << "on";
    // Level settings show the held number unchanged in a spin box, so 77 reads as "77".
    QTest::newRow("NB level") << 0x14 << 0x12 << 77 << "NbLevelBox"
                              << "77";
    QTest::newRow("NR on") << 0x16 << 0x40 << 1 << "NrBox"
                           << "on";
    QTest::newRow("PBT inner") << 0x14 << 0x07 << 100 << "PbtInnerBox"
                               << "100";
    QTest::newRow("PBT outer") << 0x14 << 0x08 << 150 << "PbtOuterBox"
                               << "150";
    // The automatic and manual notch are two sub-commands shown by the one NotchBox, so each of
    // these rows sets only one of them and expects its item.
    QTest::newRow("auto notch") << 0x16 << 0x41 << 1 << "NotchBox"
                                << "Auto";
    QTest::newRow("manual notch") << 0x16 << 0x48 << 1 << "NotchBox"
                                  << "Manual";
    QTest::newRow("notch position") << 0x14 << 0x0D << 200 << "NotchPositionBox"
                                    << "200";
    QTest::newRow("RIT on") << 0x21 << 0x01 << 1 << "RitBox"
                            << "on";
    QTest::newRow("delta TX on") << 0x21 << 0x02 << 1 << "XitBox"
                                 << "on";
    QTest::newRow("tuner on") << 0x1C << 0x01 << 1 << "TunerBox"
                              << "on";
    QTest::newRow("compressor on") << 0x16 << 0x44 << 1 << "CompBox"
                                   << "on";
    QTest::newRow("compression level") << 0x14 << 0x0E << 90 << "CompLevelBox"
                                       << "90";
    QTest::newRow("VOX on") << 0x16 << 0x46 << 1 << "VoxBox"
                            << "on";
}

void TestWindowReceive::showsWhatTheTransceiverHoldsOnOpening()
{
    QFETCH(int, command);
    QFETCH(int, sub);
    QFETCH(int, value);
    QFETCH(QString, widget);
    QFETCH(QString, shown);

    // A fresh window and simulator for each row, so a setting made in one row cannot carry over
    // into the next.
    SimWindow t;
    QVERIFY(t.connect());
    // Set in the simulator before the panel opens, so only the read made on opening can bring the
    // value to the widget.
    t.sim.setControl(quint8(command), quint8(sub), value);
    // Every row also sets a non-zero RIT offset. The offset check below therefore proves, in each
    // row, that the offset is read on opening too.
    t.sim.setRitOffsetHz(-1230);
    openIdle(t);
    QWidget* w = control(t, widget);
    QVERIFY2(w, qPrintable(widget));
    // Polls, because the last reads may still be arriving after openIdle returns. On failure, the
    // message shows what the widget held instead.
    QVERIFY2(WaitFor([&] { return Shown(w) == shown; }), qPrintable(Shown(w)));
    QVERIFY(WaitFor([&] { return Shown(control(t, "RitOffsetBox")) == QLatin1String("-1230"); }));
    // USB FIL1 as the simulator starts: its filter and width.
    QCOMPARE(Shown(control(t, "FilterBox")), QStringLiteral("FIL1"));
    // FilterWidthText gives a width in the window's own format; 3000 Hz is the width the simulator
    // starts with on its first filter.
    QVERIFY(WaitFor([&] { return Shown(control(t, "WidthBox")) == FilterWidthText(3000); }));
    // No message box may have appeared: the reads made on opening must end without any error shown
    // to the operator.
    QVERIFY(t.boxes->none());
}

void TestWindowReceive::aChangeSendsItsFrame_data()
{
    QTest::addColumn<QString>("widget");
    // A check box's Toggle (as a screen reader does it), a list's item, a number.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("sent");       // the sets among the frames, in order
    QTest::addColumn<QList<int>>("simControl");  // command, sub, value afterwards

    using L = QList<int>;
    // Each expected command string is the command, the sub-command and the value written as hex
    // pairs. For example, noise blanker 0x16, 0x22, 1 gives "162201".
    QTest::newRow("noise blanker") << "NbBox"
                                   << "toggle" << QStringList{"162201"} << L{0x16, 0x22, 1};
    QTest::newRow("noise reduction") << "NrBox"
                                     << "toggle" << QStringList{"164001"} << L{0x16, 0x40, 1};
    QTest::newRow("RIT") << "RitBox"
                         << "toggle" << QStringList{"210101"} << L{0x21, 0x01, 1};
    QTest::newRow("delta TX") << "XitBox"
                              << "toggle" << QStringList{"210201"} << L{0x21, 0x02, 1};
    QTest::newRow("preamp 1") << "PreampBox"
                              << "P.AMP1" << QStringList{"160201"} << L{0x16, 0x02, 1};
    // The attenuator frame has no sub-command: command 11, then 20, gives "1120".
    QTest::newRow("attenuator") << "AttBox"
                                << "20 dB" << QStringList{"1120"} << L{0x11, 0x00, 20};
    QTest::newRow("AGC fast") << "AgcBox"
                              << "FAST" << QStringList{"161201"} << L{0x16, 0x12, 1};
    // Levels go out as four decimal digits after the command and sub-command, so 100 becomes
    // "0100" in "14070100", and 255 becomes "0255".
    QTest::newRow("PBT inner") << "PbtInnerBox"
                               << "100" << QStringList{"14070100"} << L{0x14, 0x07, 100};
    QTest::newRow("NR level") << "NrLevelBox"
                              << "255" << QStringList{"14060255"} << L{0x14, 0x06, 255};
    // Choosing Manual first turns the automatic notch off and then the manual one on; Auto does
    // the reverse. The order matters, because the test compares the frames in the order they were
    // sent.
    QTest::newRow("manual notch") << "NotchBox"
                                  << "Manual" << QStringList{"164100", "164801"} << L{0x16, 0x48, 1};
    QTest::newRow("auto notch") << "NotchBox"
                                << "Auto" << QStringList{"164800", "164101"} << L{0x16, 0x41, 1};
    QTest::newRow("tuner on") << "TunerBox"
                              << "toggle" << QStringList{"1C0101"} << L{0x1C, 0x01, 1};
    QTest::newRow("compressor") << "CompBox"
                                << "toggle" << QStringList{"164401"} << L{0x16, 0x44, 1};
    QTest::newRow("compression level") << "CompLevelBox"
                                       << "200" << QStringList{"140E0200"} << L{0x14, 0x0E, 200};
    QTest::newRow("VOX") << "VoxBox"
                         << "toggle" << QStringList{"164601"} << L{0x16, 0x46, 1};
    // The offset's four digits, low pair first, and its sign.
    QTest::newRow("RIT offset below zero") << "RitOffsetBox"
                                           << "-250" << QStringList{"2100500201"} << L{};
    // The width's index in the mode: 500 Hz is the 10th of SSB's.
    QTest::newRow("filter width") << "WidthBox"
                                  << "500 Hz" << QStringList{"1A0309"} << L{};
    // FIL2 with the mode, as 06 carries them.
    QTest::newRow("filter") << "FilterBox"
                            << "FIL2" << QStringList{"060102"} << L{};
}

void TestWindowReceive::aChangeSendsItsFrame()
{
    QFETCH(QString, widget);
    QFETCH(QString, choice);
    QFETCH(QStringList, sent);
    QFETCH(QList<int>, simControl);

    // A fresh window for each row, so that each change starts from the simulator's starting state.
    SimWindow t;
    QVERIFY(t.connect());
    openIdle(t);
    // Cleared once opening has settled, so that the frames compared below are only the ones the
    // change caused.
    t.sim.clearLog();
    QWidget* w = control(t, widget);
    // A disabled control would send nothing. Checking here makes the row fail at its real cause
    // rather than at the frame comparison.
    QVERIFY2(w && w->isEnabled(), qPrintable(widget));
    // Toggled through the accessibility action, the way a screen reader does it, not by a mouse
    // click.
    if (choice == QLatin1String("toggle")) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int index = c->findText(choice);
        QVERIFY2(index >= 0, qPrintable(choice));
        // setCurrentIndex alone does not emit activated, because Qt emits that only for a user's
        // choice. The test therefore emits it next, and only activated should reach the
        // transceiver.
        c->setCurrentIndex(index);
        emit c->activated(index);  // as the operator's choice in the list
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        // setValue emits valueChanged by itself, so no extra signal is needed for a spin box.
        s->setValue(choice.toInt());
    }
    QVERIFY(Settle(*t.window));
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
    // Keeps only the expected commands from all the frames, in the order sent, so reads that go
    // out in between do not count. Any expected command sent twice, or in the wrong order, fails
    // the comparison.
    QStringList sets;
    for (const QString& c : Commands(t.frames()))
        if (sent.contains(c))
            sets << c;
    QCOMPARE(sets, sent);
    // Rows with an empty simControl list carry no single setting to look up. Their result is
    // checked against the simulator's own state in the widget-specific checks that follow.
    if (simControl.size() == 3)
        QCOMPARE(t.sim.control(quint8(simControl[0]), quint8(simControl[1])), simControl[2]);
    if (widget == QLatin1String("RitOffsetBox"))
        QCOMPARE(t.sim.ritOffsetHz(), -250);
    if (widget == QLatin1String("WidthBox"))
        QCOMPARE(t.sim.filterWidthIndex(0x01, 0x01), 9);
    if (widget == QLatin1String("FilterBox"))
        QCOMPARE(t.sim.filter(), quint8(2));
    // Read back: the widget shows what the transceiver took.
    const QString expected = choice == QLatin1String("toggle") ? QStringLiteral("on") : choice;
    QVERIFY2(WaitFor([&] { return Shown(w) == expected; }), qPrintable(Shown(w)));
    // On failure, every message box text is shown, one per line.
    QVERIFY2(t.boxes->none(), qPrintable(t.boxes->all().join(u'\n')));
}

void TestWindowReceive::theWheelOverTheOffsetTunesIt()
{
    SimWindow t;
    QVERIFY(t.connect());
    // The window is shown and exposed before a wheel event is sent to one of its widgets.
    t.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    openIdle(t);
    auto* offset = qobject_cast<QSpinBox*>(control(t, "RitOffsetBox"));
    QVERIFY(offset);
    // The offset box has no focus, so the wheel must tune it without the operator clicking into it
    // first.
    QVERIFY(!offset->hasFocus());
    const QPointF at = offset->rect().center();
    for (int notch = 0; notch < 3; ++notch) {
        // An angle delta of 120 is one notch of a standard mouse wheel (eighths of a degree, 15
        // degrees a notch). Positive y turns it up.
        QWheelEvent up(at, offset->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so all three notches reach the spin box before Settle
        // starts.
        QApplication::sendEvent(offset, &up);
    }
    QVERIFY(Settle(*t.window));
    // Three notches up, 10 Hz each: a run of changes ends at the newest value.
    QVERIFY(WaitFor([&] { return t.sim.ritOffsetHz() == 30; }));
    // Following the offset row's rule of low pair, high pair, then sign, 30 Hz goes out as 30, 00,
    // 00 after "2100". Other frames may come before it in the list.
    QVERIFY(Commands(t.frames()).contains(QStringLiteral("2100300000")));
    QVERIFY(t.boxes->none());
}

void TestWindowReceive::startTuningGoesThroughTheGuardOnce()
{
    SimWindow t;
    QVERIFY(t.connect());
    openIdle(t);
    t.sim.clearLog();
    auto* start = qobject_cast<QPushButton*>(control(t, "StartTuningBtn"));
    QVERIFY(start && start->isEnabled());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(start);
    QVERIFY(a && a->actionInterface());
    // Pressed through the accessibility action, as a screen reader does it.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(WaitFor([&] { return t.sim.tuning(); }));
    // The carrier shows on the lamp, keyed through the guard.
    QVERIFY(WaitFor([&] { return t.child<QLabel>("TxLamp")->accessibleName() == QLatin1String("Transmitting"); }));
    // The simulator ends the tune by itself, so these waits get 10 seconds. The transmitter must
    // then also report that it may no longer be transmitting.
    QVERIFY(WaitFor([&] { return !t.sim.tuning(); }, 10000));
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Transmitter().MayBeTransmitting(); }, 10000));
    // The tuning start command is sent exactly once, even though the press goes through the
    // transmit guard.
    QCOMPARE(Commands(t.frames()).count(QStringLiteral("1C0102")), 1);
    QVERIFY(t.boxes->none());
}

void TestWindowReceive::aRefusalSaysWhatHappened()
{
    SimWindow t;
    QVERIFY(t.connect());
    openIdle(t);
    // From here on, the simulator refuses every command it is sent.
    t.sim.setFault(civsim::Fault::RefuseAll, true);
    auto* preamp = qobject_cast<QComboBox*>(control(t, "PreampBox"));
    // Index 2 is the list's third item. It is chosen as the operator would, by an index change
    // followed by activated.
    preamp->setCurrentIndex(2);
    emit preamp->activated(2);
    QVERIFY(Settle(*t.window));
    // Exactly one error box, naming the control and giving the refusal's standard text.
    QCOMPARE(t.boxes->errorBoxes.size(), 1);
    QCOMPARE(t.boxes->errorBoxes.first(),
             QStringLiteral("Preamp did not change: %1").arg(RadioFailureText(TRadioFailure::Refused)));
    // The preamp in the simulator is still 0: the refused command changed nothing.
    QCOMPARE(t.sim.control(0x16, 0x02), 0);
}

void TestWindowReceive::readAgainAfterABandOrModeChange_data()
{
    QTest::addColumn<bool>("band");
    QTest::newRow("mode changed at the transceiver") << false;
    QTest::newRow("band changed at the transceiver") << true;
}

void TestWindowReceive::readAgainAfterABandOrModeChange()
{
    QFETCH(bool, band);
    SimWindow t;
    QVERIFY(t.connect());
    // No read-out running: what goes out is the groups' reading alone.
    QVERIFY(!t.timerOn());
    openIdle(t);
    // Nothing read again within a band and mode.
    t.sim.clearLog();
    // A new frequency in the same band must not make the groups read again. The preamp read
    // command "1602" is the one the test looks for.
    t.sim.setFrequencyFromPanel(14'075'000);
    // The wait gives any read that the frequency change would start time to go out before the log
    // is checked.
    QTest::qWait(200);
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
    QVERIFY2(!Commands(t.frames()).contains(QStringLiteral("1602")), qPrintable(Commands(t.frames()).join(u' ')));

    // The preamp is changed behind the window's back, so only a fresh read can make the list show
    // P.AMP1.
    t.sim.setControl(0x16, 0x02, 1);
    t.sim.clearLog();
    // Each row reports a change as if it had been made on the transceiver's own panel: a frequency
    // in another band, or another mode.
    if (band)
        t.sim.setFrequencyFromPanel(7'074'000);
    else
        t.sim.setModeFromPanel(0x03, 0x02);
    // Polls until the re-read preamp value shows; on failure, the message shows what the list held
    // instead.
    QVERIFY2(WaitFor([&] { return Shown(control(t, "PreampBox")) == QLatin1String("P.AMP1"); }),
             qPrintable(Shown(control(t, "PreampBox"))));
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
    const QStringList sent = Commands(t.frames());
    // Every setting, once.
    for (const char* c : {"1A03", "1407", "1408", "2100", "2101", "2102", "1602", "11",   "1612", "1622",
                          "1412", "1640", "1406", "1641", "1648", "140D", "1C01", "1644", "140E", "1646"})
        QVERIFY2(sent.count(QLatin1String(c)) == 1, c);
    // After a change of mode, the filter and width shown follow the new mode: here FIL2 and 500
    // Hz.
    if (!band) {
        QCOMPARE(Shown(control(t, "FilterBox")), QStringLiteral("FIL2"));
        QCOMPARE(Shown(control(t, "WidthBox")), FilterWidthText(500));
    }
}

// A change at the transceiver shows with the read-out's turn, the panel left open.
void TestWindowReceive::theReadOutFollowsAChangeAtTheTransceiver()
{
    SimWindow t;
    QVERIFY(t.connect());
    openIdle(t);
    t.sim.setControl(0x16, 0x46, 1);  // VOX
    t.sim.setRitOffsetHz(440);
    auto* vox = control(t, "VoxBox");
    auto* offset = control(t, "RitOffsetBox");
    // The loop's limit is twice Settings().size() divided by kPerTurn, plus two. With 20 settings
    // and a kPerTurn of 4, that is 2*20/4+2 = 12 ticks. The multiplication comes before the
    // integer division, so only one remainder is dropped.
    const int turn = 2 * int(TPanelControls::Settings().size()) / TPanelControls::kPerTurn + 2;
    // The loop stops as soon as both widgets show the new values, so a passing run takes only the
    // ticks it needs.
    for (int i = 0; i < turn && (Shown(vox) != QLatin1String("on") || Shown(offset) != QLatin1String("440")); ++i)
        Finish(t.window->Timer1Timer());
    QCOMPARE(Shown(vox), QStringLiteral("on"));
    QCOMPARE(Shown(offset), QStringLiteral("440"));
}

void TestWindowReceive::namedAndInReadingOrder()
{
    // A bare panel that has never been connected.
    TOperatingPanel panel;
    QList<QWidget*> order = panel.receiveGroup()->tabOrder() + panel.transmitControls()->tabOrder();
    // Both groups together have 21 controls in tab order. Adding or removing a control changes
    // this count.
    QCOMPARE(order.size(), 21);
    QSet<QString> names;
    for (QWidget* w : order) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
        // Accessible names must be unique, so a screen reader can tell one control from another.
        QVERIFY2(!names.contains(w->accessibleName()), qPrintable(w->accessibleName()));
        names.insert(w->accessibleName());
        // Below the meters' rows, inside the panel.
        const QRect r(w->mapTo(&panel, QPoint(0, 0)), w->size());
        QVERIFY2(r.top() >= TOperatingPanel::kMetersHeight && panel.rect().contains(r), qPrintable(w->objectName()));
    }
    // Tab goes on from the PTT through the groups in reading order.
    QWidget* w = panel.findChild<QWidget*>(QStringLiteral("PttBtn"));
    for (QWidget* next : order) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !order.contains(w))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), next->objectName());
    }
    // Disconnected, none of them sends anything.
    for (QWidget* c : order)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
}

// What the transceiver holds is shown without a word back to it.
void TestWindowReceive::theSettersAreSilent()
{
    TOperatingPanel panel;
    // Connected, so the controls are enabled, and any signal they emitted would be a real send.
    panel.setConnected(true);
    TReceiveGroup* receive = panel.receiveGroup();
    TTransmitControls* transmit = panel.transmitControls();
    // One spy for every signal through which either group asks the radio for something.
    QSignalSpy rc(receive, &TReceiveGroup::controlChosen), filter(receive, &TReceiveGroup::filterChosen),
        width(receive, &TReceiveGroup::widthChosen), offset(receive, &TReceiveGroup::ritOffsetChosen),
        notch(receive, &TReceiveGroup::notchChosen), tc(transmit, &TTransmitControls::controlChosen),
        tuning(transmit, &TTransmitControls::tuningRequested);
    // Every control row at its highest value is given to both groups, whichever of them owns it.
    for (const rig::ControlRow& row : rig::Transceiver().controls.rows) {
        receive->showControl(row.id, row.highest);
        transmit->showControl(row.id, row.highest);
    }
    receive->showModeCode(0x02);
    receive->showFilter(3);
    receive->showWidthHz(10000);
    receive->showRitOffsetHz(-9999);
    // No spy may have seen even one signal: showing a value never sends it back.
    for (const QSignalSpy* spy : {&rc, &filter, &width, &offset, &notch, &tc, &tuning})
        QCOMPARE(spy->count(), 0);
    // And shown: AM's widest width, the offset's end, the manual notch over the automatic one.
    auto* w = panel.findChild<QWidget*>(QStringLiteral("WidthBox"));
    QCOMPARE(Shown(w), FilterWidthText(10000));
    QCOMPARE(Shown(panel.findChild<QWidget*>(QStringLiteral("RitOffsetBox"))), QStringLiteral("-9999"));
    QCOMPARE(Shown(panel.findChild<QWidget*>(QStringLiteral("NotchBox"))), QStringLiteral("Manual"));
    QCOMPARE(Shown(panel.findChild<QWidget*>(QStringLiteral("FilterBox"))), QStringLiteral("FIL3"));
    // FM's widths are fixed: none to choose.
    receive->showModeCode(0x05);
    QVERIFY(!w->isEnabled());
    // While the mode has no widths to choose, the box shows no text.
    QCOMPARE(Shown(w), QString());
}

QTEST_MAIN(TestWindowReceive)
#include "tst_window_receive.moc"
