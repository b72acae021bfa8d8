// SPDX-License-Identifier: GPL-3.0-or-later
// The band buttons: what each click sends, what the registers hold afterwards, and that a
// register that cannot be updated keeps the transceiver where it was.
#include "link/CIVPort.h"
#include "tests/window/WindowTestSupport.h"

#include <QTest>

using civsim::BandRegister;

namespace {
// Further bytes used to seed registers. Their first byte has a nonzero high half, so a store
// rewrites it and the register then holds kStoredFurther.
constexpr std::array<quint8, 7> kFurther{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
// As a store writes them: the data mode in use (off) in the high half of the first.
constexpr std::array<quint8, 7> kStoredFurther{0x01, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
// The same seven bytes as kStoredFurther, written as hex, as Store appends them to each expected
// register write.
const char* const kStoredFurtherHex = "01223344556677";

// Registers 01 of the bands the cases visit, with contents the defaults do not have.
void SetRegisters(civsim::SimulatedTransceiver& sim)
{
    // Registers 01 of bands 1, 3, 5 and 11 differ from one another in frequency, mode and filter,
    // so a recall shows up in all three on the simulator.
    sim.setBandRegister(1, 1, BandRegister{1840000, 0x03, 0x01, kFurther});
    sim.setBandRegister(3, 1, BandRegister{7074000, 0x00, 0x02, kFurther});
    sim.setBandRegister(5, 1, BandRegister{14200000, 0x01, 0x03, kFurther});
    sim.setBandRegister(11, 1, BandRegister{9500000, 0x02, 0x01, kFurther});
}

// Builds the expected register write: 1A01, band and register, the frequency field, mode then
// filter, then the further bytes. The frequency field holds packed-decimal pairs, lowest first:
// 14074000 Hz is 00 40 07 14 00, giving "0040071400".
QString Store(const char* bandAndRegister, const char* freqField, const char* mode)
{
    // QLatin1String keeps the char literals as they are, so the frame text is a plain
    // concatenation in this order.
    return Frame(QStringLiteral("1A01") + QLatin1String(bandAndRegister) + QLatin1String(freqField) +
                 QLatin1String(mode) + QLatin1String(kStoredFurtherHex));
}
}  // namespace

class TestWindowBands : public QObject {
    Q_OBJECT

private slots:
    void bandButton_data();
    void bandButton();
    void roundTripReturnsToTheSameFrequencyAndMode();
    void timerStateKept_data();
    void timerStateKept();
    void failedRegisterUpdateKeepsTheBand_data();
    void failedRegisterUpdateKeepsTheBand();
    void aBandChangeIsASetOfFrequencyAndMode();
    void theRegistersWholeFrequencyIsSet_data();
    void theRegistersWholeFrequencyIsSet();
};

void TestWindowBands::bandButton_data()
{
    // One row is one click: the transceiver's state before it, the button pressed, every frame
    // sent, and what the simulator and the band label hold afterwards.
    QTest::addColumn<qint64>("hz");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("storedBand");  // 0: no register written
    QTest::addColumn<qint64>("hzAfter");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<QString>("bandLbl");

    // After a band change the window rereads frequency and then power, as a timer tick does.
    const QStringList refresh{Frame("03"), Frame("140A")};
    // 14.074 MHz is already in band 5, so pressing its button costs only the frequency read that
    // found the band. The label keeps its initial text.
    QTest::newRow("same band sends only the frequency read")
        << qint64(14074000) << 0x01 << "Button5" << QStringList{Frame("03")} << 0 << qint64(14074000) << 0x01 << "Band";
    // Read frequency, mode and data mode, then read register 05 01 and write it back with the
    // current state. Next read register 03 01 and set its frequency, mode/filter and data mode:
    // 7074000 gives 00 40 07 07 00 after command 05.
    QTest::newRow("14.074 USB to 7: store 05, recall 03")
        << qint64(14074000) << 0x01 << "Button3"
        << (QStringList{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A010501"), Store("0501", "0040071400", "0101"),
                        Frame("1A010301"), Frame("050040070700"), Frame("060002"), Frame("1A060102")} +
            refresh)
        << 5 << qint64(7074000) << 0x00 << "40M";
    // 5 MHz belongs to band 11, so that register is stored. The recall of band 1 sets 1840000 Hz,
    // which is 00 00 84 01 00, and mode 03 with filter 01.
    QTest::newRow("5.000 AM to 1.8: store 11, recall 01")
        << qint64(5000000) << 0x02 << "Button1"
        << (QStringList{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A011101"), Store("1101", "0000000500", "0201"),
                        Frame("1A010101"), Frame("050000840100"), Frame("060301"), Frame("1A060101")} +
            refresh)
        << 11 << qint64(1840000) << 0x03 << "160M";
    QTest::newRow("7.074 LSB to GEN: store 03, recall 11")
        << qint64(7074000) << 0x00 << "Button11"
        << (QStringList{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A010301"), Store("0301", "0040070700", "0001"),
                        Frame("1A011101"), Frame("050000500900"), Frame("060201"), Frame("1A060101")} +
            refresh)
        << 3 << qint64(9500000) << 0x02 << "BC";
    // 5 MHz is already in band 11, as the 1.8 row shows, so pressing GEN changes nothing.
    QTest::newRow("5.000 to GEN sends only the frequency read")
        << qint64(5000000) << 0x02 << "Button11" << QStringList{Frame("03")} << 0 << qint64(5000000) << 0x02 << "Band";
}

void TestWindowBands::bandButton()
{
    QFETCH(qint64, hz);
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QStringList, frames);
    QFETCH(int, storedBand);
    QFETCH(qint64, hzAfter);
    QFETCH(int, modeAfter);
    QFETCH(QString, bandLbl);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    // The registers are seeded before connecting, so the first read of any register already sees
    // the seeded contents.
    SetRegisters(t.sim);
    t.sim.setFrequencyHz(hz);
    t.sim.setMode(quint8(mode), 0x01);
    QVERIFY(t.connect());

    // The click returns only after its frames have gone out, so the frame log can be compared at
    // once.
    t.click(button.toLatin1().constData());
    QCOMPARE(t.frames(), frames);
    QCOMPARE(t.sim.frequencyHz(), hzAfter);
    QCOMPARE(int(t.sim.mode()), modeAfter);
    QCOMPARE(t.text("BandLbl"), bandLbl);
    // The stored register takes the pre-click frequency and mode, filter 01, and the further bytes
    // rewritten as kStoredFurther.
    if (storedBand != 0)
        QCOMPARE(t.sim.bandRegister(storedBand, 1), (BandRegister{hz, quint8(mode), 0x01, kStoredFurther}));
    // No path of a band change, including a no-op, may raise a message box.
    QVERIFY(t.boxes->none());
}

void TestWindowBands::roundTripReturnsToTheSameFrequencyAndMode()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    SetRegisters(t.sim);
    t.sim.setFrequencyHz(14074000);
    t.sim.setMode(0x01, 0x01);
    QVERIFY(t.connect());

    // Leaving 20 m stores register 05 with 14074000 Hz, mode 01 and filter 01. Register 03's
    // seeded contents are then recalled.
    t.click("Button3");
    QCOMPARE(t.sim.frequencyHz(), qint64(7074000));
    // The operator moves within 40 m before going back.
    t.sim.setFrequencyHz(7023500);
    t.sim.setMode(0x03, 0x02);

    // Leaving 40 m now stores the operator's 7023500 Hz, mode 03 and filter 02 into register 03
    // before band 5 is recalled.
    t.click("Button5");
    QCOMPARE(t.sim.frequencyHz(), qint64(14074000));
    QCOMPARE(int(t.sim.mode()), 0x01);
    QCOMPARE(int(t.sim.filter()), 0x01);
    // The label shows the frequency to 10 Hz, in MHz.kHz.tens-and-hundreds groups.
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("14.074.00"));

    // The second visit to 40 m recalls what the last press stored, not the seeded register.
    t.click("Button3");
    QCOMPARE(t.sim.frequencyHz(), qint64(7023500));
    QCOMPARE(int(t.sim.mode()), 0x03);
    QCOMPARE(int(t.sim.filter()), 0x02);
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("7.023.50"));
    QCOMPARE(t.text("BandLbl"), QStringLiteral("40M"));
    QVERIFY(t.boxes->none());
}

void TestWindowBands::timerStateKept_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("running stays running") << true;
    QTest::newRow("off stays off") << false;
}

void TestWindowBands::timerStateKept()
{
    QFETCH(bool, running);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    QVERIFY(t.connect());
    // The timer state is set before the click, so the check shows that the band change leaves it
    // as it found it.
    t.window->SetTimer(running);
    t.click("Button3");
    // No registers are seeded here, so 7074000 Hz comes from the simulator's own register for band
    // 3.
    QCOMPARE(t.sim.frequencyHz(), qint64(7074000));
    QCOMPARE(t.timerOn(), running);
    QCOMPARE(t.text("TimerBtn"), running ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
}

void TestWindowBands::failedRegisterUpdateKeepsTheBand_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QStringList>("frames");

    // The order fixes the values 0, 1 and 2 that the test compares 'how' against.
    enum { ShortRegisterReply, FailedModeRead, ModeNotDecimal };
    // The register read gets a reply too short to use, so nothing is stored or recalled after it.
    QTest::newRow("short register reply")
        << int(ShortRegisterReply) << QStringList{Frame("03"), Frame("04"), Frame("1A06"), Frame("1A010501")};
    // The transceiver answers the frequency read and then falls silent. The mode read goes out
    // three times in all before the change is given up.
    QTest::newRow("failed mode read") << int(FailedModeRead)
                                      << QStringList{Frame("03"), Frame("04"), Frame("04"), Frame("04")};
    // A mode byte of 0x0A is rejected as soon as it is read, so no further frame goes out.
    QTest::newRow("mode that is not packed decimal") << int(ModeNotDecimal) << QStringList{Frame("03"), Frame("04")};
}

void TestWindowBands::failedRegisterUpdateKeepsTheBand()
{
    QFETCH(int, how);
    QFETCH(QStringList, frames);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    SetRegisters(t.sim);
    t.sim.setFrequencyHz(14074000);
    t.sim.setMode(0x01, 0x01);
    QVERIFY(t.connect());
    // The timer is switched on so the test can show that a failed change leaves it running.
    t.window->SetTimer(true);

    std::unique_ptr<SilenceAfter> silence;
    // 0: the simulator shortens its register replies.
    if (how == 0)
        t.sim.setFault(civsim::Fault::ShortRegisterReply, true);
    if (how == 1) {
        // A 250 ms wait keeps the three unanswered mode reads short. The wait is set on the
        // window's own port.
        OnRadio(*t.window, [](TQVCIVPort& p) { p.setReadWaitTime(250); });
        silence = std::make_unique<SilenceAfter>(t.sim, 1);
    }
    // 2: a mode byte that is not packed decimal.
    if (how == 2)
        t.sim.setMode(0x0A, 0x01);

    t.click("Button3");
    // Released right after the click, so the silence covers only the band change.
    silence.reset();
    QCOMPARE(t.frames(), frames);
    QCOMPARE(t.sim.frequencyHz(), qint64(14074000));
    // Register 05 still holds what SetRegisters put there, so nothing was stored.
    QCOMPARE(t.sim.bandRegister(5, 1), (BandRegister{14200000, 0x01, 0x03, kFurther}));
    // The label keeps its initial text: a failed change triggers no refresh.
    QCOMPARE(t.text("FrequencyLbl"), QStringLiteral("Frequency"));
    QVERIFY(t.timerOn());
    QVERIFY(t.boxes->none());
}

// The recall goes through the radio as a set of what it changes; storing the register
// before it changes nothing the transceiver shows.
void TestWindowBands::aBandChangeIsASetOfFrequencyAndMode()
{
    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    SetRegisters(t.sim);
    t.sim.setFrequencyHz(14074000);
    QVERIFY(t.connect());
    t.click("Button3");
    QCOMPARE(t.sim.frequencyHz(), qint64(7074000));
    const TRadio& radio = *t.window->Radio();
    using V = TRadio::Value;
    // Frequency, mode and data mode are each set once, by the recall. The reads and the register
    // store that come before it count as no sets.
    for (const V v : {V::Frequency, V::Mode, V::DataMode})
        QCOMPARE(radio.SetsAsked(v), 1u);
    // A band change never sets power, transmit or the S-meter.
    for (const V v : {V::Power, V::Transmit, V::SMeter})
        QCOMPARE(radio.SetsAsked(v), 0u);
}

void TestWindowBands::theRegistersWholeFrequencyIsSet_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<qint64>("registerHz");
    QTest::addColumn<qint64>("fromHz");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("setFrame");
    QTest::addColumn<QString>("shown");

    // Band 5's register holds 14074253 Hz. Every digit is sent, so the set frame carries 53 42 07
    // 14 00, while the label, at 10 Hz, shows 14.074.25.
    QTest::newRow("1 Hz digit") << 5 << qint64(14074253) << qint64(7074000) << "Button5" << Frame("055342071400")
                                << "14.074.25";
    // 7000001 Hz is sent as 01 00 00 07 00. The lone 1 Hz lies below what the label shows, so it
    // reads 7.000.00.
    QTest::newRow("1 Hz alone past the tens")
        << 3 << qint64(7000001) << qint64(14074000) << "Button3" << Frame("050100000700") << "7.000.00";
}

// A band button recalls the register's frequency to the hertz, as the register holds it.
void TestWindowBands::theRegistersWholeFrequencyIsSet()
{
    QFETCH(int, band);
    QFETCH(qint64, registerHz);
    QFETCH(qint64, fromHz);
    QFETCH(QString, button);
    QFETCH(QString, setFrame);
    QFETCH(QString, shown);

    SimWindow t;
    QVERIFY2(t.started(), qPrintable(t.sim.errorString()));
    SetRegisters(t.sim);
    // The band's register is overwritten after SetRegisters, so only this register's frequency is
    // new.
    t.sim.setBandRegister(band, 1, BandRegister{registerHz, 0x01, 0x01, kFurther});
    t.sim.setFrequencyHz(fromHz);
    QVERIFY(t.connect());
    t.click(button.toLatin1().constData());
    QCOMPARE(t.sim.frequencyHz(), registerHz);
    // On failure the whole frame log is printed, so the missing set frame can be found.
    QVERIFY2(t.frames().contains(setFrame), qPrintable(t.frames().join(u' ')));
    QCOMPARE(t.text("FrequencyLbl"), shown);
    QVERIFY(t.boxes->none());
}

QTEST_MAIN(TestWindowBands)
#include "tst_window_bands.moc"
