// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's path through the demo: the window on the system's widgets, the
// simulated transceiver at 9600 bits per second listed first, every step clicked.
#include "window/CIVSelect.h"
#include "platform/serial/PortRegistry.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/FakeMessageBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives the demo window through one operator session against a simulated transceiver, recreated
// fresh for each test function.
class DemoPath : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        civsim::Options o;
        o.bitsPerSecond = 9600;
        sim = std::make_unique<civsim::SimulatedTransceiver>(o);
        QVERIFY(sim->start());
        boxes = std::make_shared<FakeMessageBoxes>();
        TCIVControlServices services;
        services.registry = std::make_shared<ListPortRegistry>(QStringList{sim->portPath(), "/dev/ttyS0"});
        // The fake boxes record every message the window would show, so the end of the path can
        // assert that none appeared.
        services.boxes = boxes;
        window = std::make_unique<TCIVControl>(nullptr, services);
        window->show();
        // Clicks are only sent once the window is exposed on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window goes first, while the simulated transceiver it is talking to still exists.
        window.reset();
        sim.reset();
    }

    void operatorPath()
    {
        auto button = [this](const char* name) {
            auto* b = window->findChild<QPushButton*>(name);
            // qFatal aborts the whole run with the button's name instead of clicking through a
            // null pointer.
            if (!b)
                qFatal("no button %s", name);
            return b;
        };
        auto label = [this](const char* name) { return window->findChild<QLabel*>(name)->text(); };
        // A click returns at once; its handler runs on until its exchanges are done.
        auto click = [&](const char* name) {
            QTest::mouseClick(button(name), Qt::LeftButton);
            // Waits up to 20 seconds for the window to report its exchanges finished before the
            // next assertion reads its state.
            QTRY_VERIFY_WITH_TIMEOUT(!window->Working(), 20000);
        };

        QCOMPARE(window->findChild<QComboBox*>("PortComboBox")->currentText(), sim->portPath());

        click("OpenBtn");
        QVERIFY(window->IAmConnected());
        click("StartBtn");
        // The start-up frequency of 14074000 Hz reads as MHz, kHz and tens of hertz.
        QCOMPARE(label("FrequencyLbl"), QStringLiteral("14.074.00"));
        QCOMPARE(label("BandLbl"), QStringLiteral("20M"));
        QCOMPARE(label("PowerLbl"), QStringLiteral("100"));
        QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is ON"));

        // The dial turns; the automatic read-out follows.
        sim->setFrequencyHz(14100000);
        // The window's automatic polling has up to 3 seconds to notice the new frequency.
        QTRY_COMPARE_WITH_TIMEOUT(label("FrequencyLbl"), QStringLiteral("14.100.00"), 3000);

        // To 40 m and back: 20 m comes back where it was left.
        const civsim::BandRegister forty = sim->bandRegister(3, 1);
        click("Button3");
        QCOMPARE(sim->frequencyHz(), forty.frequencyHz);
        QCOMPARE(label("BandLbl"), QStringLiteral("40M"));
        // Leaving 20 m wrote the current 14.1 MHz into its band register 5, so returning restores
        // it.
        QCOMPARE(sim->bandRegister(5, 1).frequencyHz, 14100000);
        click("Button5");
        QCOMPARE(sim->frequencyHz(), 14100000);
        QCOMPARE(label("FrequencyLbl"), QStringLiteral("14.100.00"));
        QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is ON"));

        click("Button14");  // "50"
        // The button reads "50", but the transceiver receives the raw level 128.
        QCOMPARE(sim->power(), 128);
        QCOMPARE(label("PowerLbl"), QStringLiteral("50"));

        click("TuneBtn");
        // Tuning sets a low power and a different mode; the second click must restore the saved
        // power, mode and filter exactly.
        QCOMPARE(sim->power(), 38);
        QCOMPARE(sim->mode(), quint8(0x05));
        QCOMPARE(button("TuneBtn")->text(), QStringLiteral("Tuning"));
        click("TuneBtn");
        QCOMPARE(sim->power(), 128);
        QCOMPARE(sim->mode(), quint8(0x01));
        QCOMPARE(sim->filter(), quint8(0x01));
        QCOMPARE(button("TuneBtn")->text(), QStringLiteral("Tune"));

        click("OFFButton");
        QVERIFY(!sim->isOn());
        // Switching off also drops the connection and stops the automatic read-out.
        QVERIFY(!window->IAmConnected());
        QCOMPARE(button("TimerBtn")->text(), QStringLiteral("Auto is OFF"));

        click("ONButton");
        QVERIFY(sim->isOn());
        QVERIFY(window->IAmConnected());

        // The whole path must have passed without a single message box.
        QCOMPARE(boxes->all(), QStringList());
    }

private:
    std::unique_ptr<civsim::SimulatedTransceiver> sim;
    std::shared_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<TCIVControl> window;
};

QTEST_MAIN(DemoPath)
#include "tst_demo_path.moc"
