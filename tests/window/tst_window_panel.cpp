// SPDX-License-Identifier: GPL-3.0-or-later
// The operating panel in the window, against the simulated transceiver: More opens and
// closes it and the window is as laid out again when it is closed; its reads go with the
// read-out only while it is open; the mode, the meters, split and data mode follow the
// transceiver; the operator's clicks on it reach the transceiver.
#include "tests/window/WindowTestSupport.h"

#include "window/MeterBar.h"
#include "window/MeterReadings.h"
#include "window/OperatingPanel.h"
#include "window/PanelControls.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSet>
#include <QPushButton>
#include <QTest>

namespace {

// The read of a group's setting as it goes out ("1602", "11", "1A03").
QString SettingCommand(const TRadio::SettingRead& r)
{
    using K = TRadio::SettingRead::Kind;
    // The filter-width and RIT kinds are given fixed command text before any lookup in the control
    // table, so only the other kinds need a row there.
    if (r.kind == K::FilterWidthIndex)
        return QStringLiteral("1A03");
    if (r.kind == K::RitOffsetHz)
        return QStringLiteral("2100");
    // Every other kind must name a control that has a row, because the row is dereferenced without
    // a check.
    const rig::ControlRow* row = rig::Transceiver().controls.row(r.control);
    // The command byte becomes two zero-padded hex digits, and a sub byte adds two more. For
    // example, command 0x1a with sub 0x03 gives "1a03", and toUpper turns it into "1A03" to match
    // the form Commands reports.
    QString c = QStringLiteral("%1").arg(row->command, 2, 16, QLatin1Char('0'));
    // A row with kNoSub keeps its two characters, which is why a read such as "11" is shorter than
    // "1602".
    if (row->sub != rig::kNoSub)
        c += QStringLiteral("%1").arg(row->sub, 2, 16, QLatin1Char('0'));
    return c.toUpper();
}

// An empty string comes back both when the widget has no accessible interface and when a meter
// shows no value; the meter tests rely on the latter to mean blank.
QString AccessibleValue(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Value) : QString();
}

}  // namespace

class TestWindowPanel : public QObject {
    Q_OBJECT

private:
    // The panel is found by object name, so renaming it breaks every test that uses panelOf.
    static TOperatingPanel* panelOf(const SimWindow& t) { return t.child<TOperatingPanel>("OperatingPanel"); }
    // Read-out ticks, as Auto runs them, until `done` holds.
    static bool tickUntil(SimWindow& t, const std::function<bool()>& done, int ticks = 40)
    {
        // Ticking stops as soon as done holds. done is checked once more after the loop, so a
        // condition met on the last allowed tick still counts. With ticks = 2 a change must show
        // within two read-out cycles.
        for (int i = 0; i < ticks && !done(); ++i)
            Finish(t.window->Timer1Timer());
        return done();
    }

private slots:
    void moreOpensAndClosesThePanel();
    void theShortcutOpensItToo();
    void closedTheReadOutSendsItsFramesAsBefore();
    void theModeFollowsABroadcastWithTheDataMode();
    void theMetersFollowTheTransceiverDuringTune();
    void splitAndTheVfoButtonsReachTheTransceiver();
    void theVfoButtonsSelectForTheSharedRadio_data();
    void theVfoButtonsSelectForTheSharedRadio();
    void dataModeClickReachesTheTransceiver();
    void disconnectedThePanelSendsNothing();
    void pttKeysAndReleasesTheTransceiver_data();
    void pttKeysAndReleasesTheTransceiver();
    void theLampFollowsAKeyAtTheTransceiver_data();
    void theLampFollowsAKeyAtTheTransceiver();
};

// Closed, the window is 684×410. Opened, it grows by exactly kHeight, the existing form keeps its
// geometry, and the panel's top sits at 410, directly below the form.
void TestWindowPanel::moreOpensAndClosesThePanel()
{
    SimWindow t;
    QVERIFY(t.started());
    t.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    auto* form = t.child<QWidget>("Panel1");
    const QRect formBefore = form->geometry();
    QCOMPARE(t.window->size(), QSize(684, 410));
    QPushButton* more = t.button("MoreBtn");
    QVERIFY(more);
    QCOMPARE(more->text(), QStringLiteral("More"));
    QVERIFY(!panelOf(t)->isVisible());

    // A second round shows that closing leaves the window in a state from which More opens the
    // panel again with the same layout.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(t.window->PanelOpen());
        QVERIFY(panelOf(t)->isVisible());
        // QTRY waits here because the resize and the form's layout settle through later events,
        // not within the click.
        QTRY_COMPARE(t.window->size(), QSize(684, 410 + TOperatingPanel::kHeight));
        QTRY_COMPARE(form->geometry(), formBefore);
        QCOMPARE(panelOf(t)->geometry().top(), 410);
        // A screen reader hears the button pressed while the panel is open.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(more);
        QVERIFY(a && a->state().checked);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Operating panel"));

        QTest::mouseClick(more, Qt::LeftButton);
        QVERIFY(!t.window->PanelOpen());
        QTRY_COMPARE(t.window->size(), QSize(684, 410));
        QCOMPARE(form->geometry(), formBefore);
        QVERIFY(!a->state().checked);
    }
}

// The window must be active, or the Ctrl+Shift+M key event would not reach its shortcut. A second
// press closes the panel again.
void TestWindowPanel::theShortcutOpensItToo()
{
    SimWindow t;
    QVERIFY(t.started());
    t.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
    t.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
    QTest::keyClick(t.window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(t.window->PanelOpen());
    QTest::keyClick(t.window.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!t.window->PanelOpen());
}

// With the panel closed, each tick sends just the frequency read "03" and the power read "140A",
// in that order.
void TestWindowPanel::closedTheReadOutSendsItsFramesAsBefore()
{
    SimWindow t;
    QVERIFY(t.connect());
    const QStringList asToday{QStringLiteral("03"), QStringLiteral("140A")};
    Finish(t.window->Timer1Timer());
    QCOMPARE(Commands(t.frames()), asToday);

    // Open: the S-meter every tick, the transmit state and one slower value every other
    // tick in turn, and on the ticks between the groups' settings, kPerTurn at a time.
    t.window->SetPanelOpen(true);
    // What the opening reads of the groups first.
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
    // Waiting out the opening reads and settling means the eight counted ticks start from the
    // first turn of the open cycle.
    QVERIFY(Settle(*t.window));
    QStringList open;
    QStringList settings;
    // Every tick starts with the two closed-panel frames and "1502". Even ticks add "1C00" and one
    // slower value, five frames in all. Odd ticks add kPerTurn settings, so i = 0 sends 5 frames
    // and i = 1 sends 3 + kPerTurn.
    for (int i = 0; i < 8; ++i) {
        t.sim.clearLog();
        Finish(t.window->Timer1Timer());
        const QStringList sent = Commands(t.frames());
        QCOMPARE(sent.mid(0, 2), asToday);
        QCOMPARE(sent.size(), i % 2 == 0 ? 5 : 3 + TPanelControls::kPerTurn);
        QCOMPARE(sent.at(2), QStringLiteral("1502"));
        if (i % 2 == 0) {
            QCOMPARE(sent.at(3), QStringLiteral("1C00"));
            open << sent.at(4);
        } else {
            settings << sent.mid(3);
        }
    }
    // Four even ticks give four slower reads but only three distinct commands, so the three values
    // take turns and the fourth read repeats the first.
    QCOMPARE(QSet<QString>(open.begin(), open.end()).size(), 3);
    for (const char* c : {"2600", "0F", "2501"})
        QVERIFY2(open.contains(QLatin1String(c)), c);
    // The groups' settings in their turn, each a read of its own command.
    QStringList expected;
    for (const TRadio::SettingRead& r : TPanelControls::Settings())
        expected << SettingCommand(r);
    // The four odd ticks must walk the settings list from its start in order, so the collected
    // reads are compared with the same-length prefix of the full list.
    QCOMPARE(settings, expected.mid(0, settings.size()));

    // Once the panel is closed, the very next tick is back to the two closed-panel frames and
    // nothing else.
    t.window->SetPanelOpen(false);
    t.sim.clearLog();
    Finish(t.window->Timer1Timer());
    QCOMPARE(Commands(t.frames()), asToday);
}

// The mode label is built from the broadcast mode, the data-mode flag and the filter width read by
// the panel.
void TestWindowPanel::theModeFollowsABroadcastWithTheDataMode()
{
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    auto* mode = t.child<QLabel>("ModeReadout");
    QVERIFY(mode);
    // Nothing read: the broadcast alone tells it.
    t.sim.setModeFromPanel(0x03, 0x01);
    // The filter's width follows once the panel has read it.
    QVERIFY2(WaitFor([&] { return mode->text().startsWith(QLatin1String("CW FIL1")); }), qPrintable(mode->text()));

    // The mode is switched to USB and then the data mode is set, so the label should read "USB-D"
    // with FIL1.
    t.sim.setModeFromPanel(0x01, 0x01);
    t.sim.setDataMode(0x01, 0x01);
    QVERIFY2(tickUntil(t, [&] { return mode->text().startsWith(QLatin1String("USB-D FIL1")); }),
             qPrintable(mode->text()));
    // The width arrives on a later read-out tick than the mode, so the full text "USB-D FIL1 3
    // kHz" is waited for separately from its prefix.
    QVERIFY2(tickUntil(t, [&] { return mode->text() == QLatin1String("USB-D FIL1 3 kHz"); }), qPrintable(mode->text()));
    QVERIFY(t.child<QCheckBox>("DataBox")->isChecked());
    QVERIFY2(mode->accessibleName().contains(QLatin1String("USB-D")), qPrintable(mode->accessibleName()));
}

// Receiving shows only the S-meter. During Tune while transmitting, SWR and power show and the
// S-meter is blank.
void TestWindowPanel::theMetersFollowTheTransceiverDuringTune()
{
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    auto* s = t.child<TMeterBar>("SMeter");
    auto* swr = t.child<TMeterBar>("SwrMeter");
    auto* po = t.child<TMeterBar>("PoMeter");
    QVERIFY(s && swr && po);
    // A raw S-meter reading of 120 is expected to read as "S9".
    t.sim.setSMeter(120);
    QVERIFY2(tickUntil(t, [&] { return AccessibleValue(s) == QLatin1String("S9"); }), qPrintable(AccessibleValue(s)));

    t.click("TuneBtn");
    QVERIFY(t.window->Tuning());
    t.sim.setSwrReading(100);  // 2.5: above 2.0, amber
    t.sim.setTransmitting(true);
    QVERIFY2(tickUntil(t, [&] { return AccessibleValue(swr) == QLatin1String("2.5"); }),
             qPrintable(AccessibleValue(swr)));
    QVERIFY(!AccessibleValue(po).isEmpty());
    // The S-meter's value must be empty while the transceiver transmits.
    QVERIFY2(AccessibleValue(s).isEmpty(), "no S-meter while transmitting");
    QCOMPARE(swr->barColor(), MeterWarningColor());

    t.sim.setSwrReading(160);  // above 3.0, red
    QVERIFY(tickUntil(t, [&] { return swr->barColor() == MeterAlarmColor(); }));

    // Transmitting is dropped before Tune is switched off, so the return to the receive meters is
    // what is checked.
    t.sim.setTransmitting(false);
    t.click("TuneBtn");
    QVERIFY(!t.window->Tuning());
    QVERIFY2(tickUntil(t, [&] { return AccessibleValue(s) == QLatin1String("S9"); }), qPrintable(AccessibleValue(s)));
    // The SWR meter goes blank again once receiving.
    QVERIFY(AccessibleValue(swr).isEmpty());
}

void TestWindowPanel::splitAndTheVfoButtonsReachTheTransceiver()
{
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    // The unselected VFO's frequency is shown as the transmit frequency in dotted groups, so
    // 14,076,123 Hz reads "14.076.123".
    t.sim.setUnselectedFrequencyHz(14'076'123);
    auto* tx = t.child<QLabel>("TxFrequency");
    QVERIFY2(tickUntil(t, [&] { return tx->text() == QLatin1String("14.076.123"); }), qPrintable(tx->text()));

    auto* split = t.child<QCheckBox>("SplitBox");
    // Settle after each click lets the command reach the simulator before its split state is
    // checked.
    QTest::mouseClick(split, Qt::LeftButton);
    QVERIFY(Settle(*t.window));
    QVERIFY(t.sim.split());
    QVERIFY(split->isChecked());
    QTest::mouseClick(split, Qt::LeftButton);
    QVERIFY(Settle(*t.window));
    QVERIFY(!t.sim.split());
    QVERIFY(!split->isChecked());

    // Split switched at the transceiver shows with the read-out.
    t.sim.setSplit(true);
    // Split set at the transceiver reaches the box only through read-out ticks.
    QVERIFY(tickUntil(t, [&] { return split->isChecked(); }));

    // A swap exchanges the two VFOs. The transmit label updates from the swap itself, with no tick
    // in between, and shows the formerly selected frequency.
    const qint64 selected = t.sim.frequencyHz();
    t.click("SwapBtn");
    QCOMPARE(t.sim.frequencyHz(), 14'076'123);
    QCOMPARE(t.sim.unselectedFrequencyHz(), selected);
    QCOMPARE(tx->text(), TxFrequencyText(selected));
    t.click("VfoBBtn");
    QVERIFY(t.sim.vfoBSelected());
    t.click("VfoABtn");
    QVERIFY(!t.sim.vfoBSelected());
    // None of these clicks may raise a message box.
    QVERIFY(t.boxes->none());
}

// Each row names the buttons clicked in order, the selection the radio then records, and whether
// VFO B is selected at the transceiver.
void TestWindowPanel::theVfoButtonsSelectForTheSharedRadio_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("selected");  // TVfoSelection, as the radio tracks it
    QTest::addColumn<bool>("vfoB");     // at the transceiver

    QTest::newRow("A then B") << QStringList{"VfoABtn", "VfoBBtn"} << int(TVfoSelection::B) << true;
    QTest::newRow("B then A") << QStringList{"VfoBBtn", "VfoABtn"} << int(TVfoSelection::A) << false;
    // A swap exchanges the contents and keeps the selection.
    QTest::newRow("B then A/B") << QStringList{"VfoBBtn", "SwapBtn"} << int(TVfoSelection::B) << true;
    // A swap alone changes no selection, so the radio's record stays Unknown and the transceiver
    // stays on A.
    QTest::newRow("A/B alone selects nothing") << QStringList{"SwapBtn"} << int(TVfoSelection::Unknown) << false;
}

// A and B go through the radio's selection, so the server sharing the window's radio
// reaches the VFO the operator chose.
void TestWindowPanel::theVfoButtonsSelectForTheSharedRadio()
{
    QFETCH(QStringList, buttons);
    QFETCH(int, selected);
    QFETCH(bool, vfoB);

    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    const TRadio& radio = *t.window->Radio();
    // Connecting and opening the panel do not set a selection by themselves.
    QCOMPARE(radio.SelectedVfo(), TVfoSelection::Unknown);
    for (const QString& b : buttons)
        t.click(b.toLatin1().constData());
    QCOMPARE(int(radio.SelectedVfo()), selected);
    QCOMPARE(t.sim.vfoBSelected(), vfoB);
    QVERIFY(t.boxes->none());
}

// Each click toggles the data mode at the transceiver between 0x01 and 0x00, and the box follows
// the transceiver's state.
void TestWindowPanel::dataModeClickReachesTheTransceiver()
{
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    auto* data = t.child<QCheckBox>("DataBox");
    QTest::mouseClick(data, Qt::LeftButton);
    QVERIFY(Settle(*t.window));
    QCOMPARE(t.sim.dataMode(), quint8(0x01));
    QVERIFY(data->isChecked());
    QTest::mouseClick(data, Qt::LeftButton);
    QVERIFY(Settle(*t.window));
    QCOMPARE(t.sim.dataMode(), quint8(0x00));
    QVERIFY(!data->isChecked());
    QVERIFY(t.boxes->none());
}

// PTT is exercised both by a mouse click and by a screen reader's press action, which must behave
// the same way.
void TestWindowPanel::pttKeysAndReleasesTheTransceiver_data()
{
    QTest::addColumn<bool>("byScreenReader");
    QTest::newRow("mouse") << false;
    QTest::newRow("screen reader's Press") << true;
}

void TestWindowPanel::pttKeysAndReleasesTheTransceiver()
{
    QFETCH(bool, byScreenReader);
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    auto* ptt = t.child<QPushButton>("PttBtn");
    auto* lamp = t.child<QLabel>("TxLamp");
    QVERIFY(ptt && lamp);
    QVERIFY(ptt->isEnabled());
    QCOMPARE(lamp->accessibleName(), QStringLiteral("Receiving"));
    // For a screen reader, the press action goes through the button's accessible action interface
    // rather than a mouse event.
    auto press = [&] {
        if (byScreenReader) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ptt);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            QTest::mouseClick(ptt, Qt::LeftButton);
        }
    };
    press();
    // WaitFor runs no read-out ticks, so both the transmit state and the lamp must follow from the
    // key itself.
    QVERIFY(WaitFor([&] { return t.sim.isTransmitting(); }));
    // This program's key: the lamp and the transmit meters with no read-out tick between.
    QVERIFY(WaitFor([&] { return lamp->accessibleName() == QLatin1String("Transmitting"); }));
    QVERIFY(ptt->isChecked());
    // While transmitting, the power meter is active and the S-meter is not.
    QVERIFY(t.child<TMeterBar>("PoMeter")->isActive());
    QVERIFY(!t.child<TMeterBar>("SMeter")->isActive());
    press();
    QVERIFY(WaitFor([&] { return !t.sim.isTransmitting(); }));
    QVERIFY(WaitFor([&] { return lamp->accessibleName() == QLatin1String("Receiving"); }));
    QVERIFY(!ptt->isChecked());
    QVERIFY(t.child<TMeterBar>("SMeter")->isActive());
    // Settling before checking for message boxes lets any late reply or error from the release be
    // seen.
    QVERIFY(Settle(*t.window));
    QVERIFY(t.boxes->none());
}

void TestWindowPanel::theLampFollowsAKeyAtTheTransceiver_data()
{
    // The number of ticks run before the key decides which kind of tick comes next. Five ticks go
    // past a whole turn.
    QTest::addColumn<int>("ticksBefore");
    // The read-out's turns alternate: the key may come before either kind of tick.
    QTest::newRow("before a tick of the slower values") << 0;
    QTest::newRow("before a tick of the groups' settings") << 1;
    QTest::newRow("a full turn later") << 5;
}

// A key made at the transceiver shows within two read-out cycles, a release too.
void TestWindowPanel::theLampFollowsAKeyAtTheTransceiver()
{
    QFETCH(int, ticksBefore);
    SimWindow t;
    QVERIFY(t.connect());
    t.window->SetPanelOpen(true);
    // Waiting until the radio is no longer busy keeps the opening reads out of the counted ticks.
    QVERIFY(WaitFor([&] { return !t.window->Radio()->Busy(); }));
    for (int i = 0; i < ticksBefore; ++i)
        Finish(t.window->Timer1Timer());
    auto* lamp = t.child<QLabel>("TxLamp");
    QCOMPARE(lamp->accessibleName(), QStringLiteral("Receiving"));
    t.sim.setTransmitting(true);
    // At most two ticks are allowed, so a key at the transceiver must show within two read-out
    // cycles wherever in the turn it falls.
    QVERIFY2(tickUntil(
                 t, [&] { return lamp->accessibleName() == QLatin1String("Transmitting"); }, 2),
             qPrintable(lamp->accessibleName()));
    // The lamp's visible text changes with its accessible name: "TX" while transmitting and "RX"
    // while receiving.
    QCOMPARE(lamp->text(), QStringLiteral("TX"));
    t.sim.setTransmitting(false);
    QVERIFY2(tickUntil(
                 t, [&] { return lamp->accessibleName() == QLatin1String("Receiving"); }, 2),
             qPrintable(lamp->accessibleName()));
    QCOMPARE(lamp->text(), QStringLiteral("RX"));
}

void TestWindowPanel::disconnectedThePanelSendsNothing()
{
    SimWindow t;
    QVERIFY(t.started());
    // The panel is opened before connecting. Split is then disabled, but the settings button stays
    // enabled.
    t.window->SetPanelOpen(true);
    TOperatingPanel* panel = panelOf(t);
    QVERIFY(!t.child<QCheckBox>("SplitBox")->isEnabled());
    QVERIFY(t.child<QPushButton>("SettingsBtn")->isEnabled());
    QVERIFY(t.connect());
    QVERIFY(t.child<QCheckBox>("SplitBox")->isEnabled());
    t.click("CloseBtn");
    QVERIFY(!t.window->IAmConnected());
    QVERIFY(!t.child<QCheckBox>("SplitBox")->isEnabled());
    t.sim.clearLog();
    // The signal is emitted directly, bypassing the disabled box, so this checks that a
    // disconnected window still sends no frame for it.
    emit panel->swapRequested();  // as a click that came in just before the box was disabled
    QVERIFY(Settle(*t.window));
    QVERIFY(t.frames().isEmpty());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestWindowPanel)
#include "tst_window_panel.moc"
