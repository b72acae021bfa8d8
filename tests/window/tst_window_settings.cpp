// SPDX-License-Identifier: GPL-3.0-or-later
// The settings: the dialog's fields and its refusals, the settings it applies through
// the radio, what the window remembers from one run to the next, and the port list
// that asks the registry again when it opens.
#include "link/CIVPort.h"
#include "platform/serial/PortRegistry.h"
#include "tests/support/BorrowedLine.h"
#include "tests/support/FakeSerialLine.h"
#include "tests/window/WindowTestSupport.h"
#include "window/OperatingPanel.h"
#include "window/PortComboBox.h"
#include "window/RememberedSettings.h"
#include "window/SettingsDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using civtest::BorrowedLine;
using civtest::FakeSerialLine;

namespace {

// Ports that come and go while the window runs; asked from the radio's thread too.
class ChangingRegistry : public IPortRegistry {
public:
    // Holds the ports that the window will see until set changes them.
    explicit ChangingRegistry(QStringList ports) : fPorts(std::move(ports)) {}
    // Returns a copy made under the lock, so a caller on the radio's thread never sees the list
    // while set is replacing it.
    QStringList ports() const override
    {
        QMutexLocker lock(&fMutex);
        return fPorts;
    }
    // Replaces the whole list at once, as if adapters had been plugged in or pulled out.
    void set(QStringList ports)
    {
        QMutexLocker lock(&fMutex);
        fPorts = std::move(ports);
    }

private:
    // mutable so that the const ports() can take the lock.
    mutable QMutex fMutex;
    QStringList fPorts;
};

// The text of every item, in list order; an empty combo box gives an empty list.
QStringList Entries(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Finds a field by object name; the result is null when no field has that name.
template <class T>
T* Field(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// The OK button of the first button box found in the dialog.
QPushButton* OkButton(const TSettingsDialog* dialog)
{
    return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Where the window stands on a first start: centred on the primary screen.
QPoint Centred(const QWidget& w)
{
    // Only the window's size matters, not where it is now.
    QRect frame(QPoint(0, 0), w.size());
    // For example, a 684x410 window on a 1920x1040 available area centred at (959, 519) gets its
    // top left at (618, 315).
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return frame.topLeft();
}

// Counts the warnings that say a save failed, for as long as it lives.
class SaveWarnings {
public:
    // Installs its handler and keeps the one it replaces, so the destructor can put that one back.
    SaveWarnings() { fPrevious = qInstallMessageHandler(&SaveWarnings::Handle); }
    ~SaveWarnings() { qInstallMessageHandler(fPrevious); }
    SaveWarnings(const SaveWarnings&) = delete;
    SaveWarnings& operator=(const SaveWarnings&) = delete;
    // A function-local static, so the list outlives every SaveWarnings object. Each test clears it
    // before it starts counting.
    static QStringList& Seen()
    {
        static QStringList seen;
        return seen;
    }

private:
    // Only warnings that start with "Settings not saved" are kept, and they are not passed on.
    // Every other message goes to the handler that was installed before.
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.startsWith(QStringLiteral("Settings not saved")))
            Seen() << message;
        else if (fPrevious)
            fPrevious(type, context, message);
    }
    // static because a Qt message handler is a plain function and can hold no object of its own.
    static inline QtMessageHandler fPrevious = nullptr;
};

}  // namespace

class TestWindowSettings : public QObject {
    Q_OBJECT

    // A store of its own in a folder of its own for each test.
    std::unique_ptr<QTemporaryDir> fDir;
    // The store file inside the test's own temporary folder.
    QString storePath() const { return fDir->filePath(QStringLiteral("civcontrol.conf")); }
    // Each call makes a new TRememberedSettings on the same file. A later store() therefore reads
    // what an earlier window wrote, as a restart would.
    std::shared_ptr<TRememberedSettings> store() const { return std::make_shared<TRememberedSettings>(storePath()); }
    // Builds the window with the given registry and this test's message boxes. A null store, empty
    // settings text or empty line factory are passed on as they are.
    std::unique_ptr<TCIVControl> makeWindow(std::shared_ptr<const IPortRegistry> registry,
                                            std::shared_ptr<TRememberedSettings> remembered,
                                            const QString& settings = {},
                                            std::function<std::unique_ptr<ISerialLine>()> makeLine = {})
    {
        TCIVControlServices services{std::move(registry), boxes, std::move(makeLine)};
        services.remembered = std::move(remembered);
        services.settingsText = settings;
        return std::make_unique<TCIVControl>(nullptr, std::move(services));
    }
    // Opens the dialog, lets `fill` set its fields, presses OK and waits for what it applies.
    bool applyThroughDialog(TCIVControl& w, const std::function<void(TSettingsDialog&)>& fill)
    {
        w.OpenSettingsDialog();
        TSettingsDialog* dialog = w.SettingsDialog();
        // No dialog opened, so there is nothing to fill or press.
        if (!dialog)
            return false;
        fill(*dialog);
        OkButton(dialog)->click();
        // Delivers the events from the click before waiting for what it started.
        QCoreApplication::processEvents();
        // True only if the work settled and the window no longer holds a dialog, that is, OK was
        // accepted.
        return Settle(w) && !w.SettingsDialog();
    }

    // Replaced for each test in init. Records message boxes instead of showing them, for the
    // none() and all() checks.
    std::shared_ptr<FakeMessageBoxes> boxes;

private slots:
    void init();
    void cleanup();

    void dialogRoundTrip_data();
    void dialogRoundTrip();
    void dialogFieldsMakeTheText();
    void dialogRefusesWhatTheLinkRefuses_data();
    void dialogRefusesWhatTheLinkRefuses();
    void dialogRefusesWhatConnectRefuses_data();
    void dialogRefusesWhatConnectRefuses();
    void dialogFieldsAreNamedAndInOrder();
    void cancelChangesNothing();
    void theDialogShowsThePortChosenInTheList();
    void shortcutOpensTheDialog();
    void thePanelsButtonOpensTheDialog();
    void thePanelIsRememberedOpenOrClosed();

    void firstStartWithAnEmptyStore();
    void rememberedSettingsSurviveARestart();
    void givenSettingsWinForThisRunOnly();
    void badRememberedTextIsNotUsed();
    void aPlaceOffEveryScreenIsNotUsed_data();
    void aPlaceOffEveryScreenIsNotUsed();
    void aGoneRememberedPortLeavesTheFirst();
    void aFailedSaveIsToldOnceAndTheWindowGoesOn();
    void aFailedSaveShowsInTheStatusLineOnce_data();
    void aFailedSaveShowsInTheStatusLineOnce();
    void theAddressReachesTheTransceiver();
    void aLineThatCannotTakeTheNewSettingsIsClosed();

    void theListAsksTheRegistryWhenItOpens();
};

void TestWindowSettings::init()
{
    // A new, empty folder for each test, so no store carries over from one test to the next.
    fDir = std::make_unique<QTemporaryDir>();
    QVERIFY(fDir->isValid());
    boxes = std::make_shared<FakeMessageBoxes>();
}

void TestWindowSettings::cleanup()
{
    // Removes the folder and any store written into it.
    fDir.reset();
}

void TestWindowSettings::dialogRoundTrip_data()
{
    // Each row gives the input text, the text that should come back out, and what each field
    // should show.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("lineFormat");

    // Fields come in this order: port, rate, data bits, parity, stop bits, read wait in ms, then
    // an optional address. With no address, the field shows 94 and the text stays at six fields.
    QTest::newRow("built in") << "COM3;9600;8;0;0;25"
                              << "COM3;9600;8;0;0;25"
                              << "COM3"
                              << "9600" << 25 << "94"
                              << "8 data bits, parity none, stop bits 1";
    QTest::newRow("every field") << "/dev/ttyUSB1;19200;7;2;2;40;98"
                                 << "/dev/ttyUSB1;19200;7;2;2;40;98"
                                 << "/dev/ttyUSB1"
                                 << "19200" << 40 << "98"
                                 << "7 data bits, parity even, stop bits 2";
    // An address written out as 94 stays in the text. By contrast, typing 94 into the field drops
    // it from the text (see dialogFieldsMakeTheText).
    QTest::newRow("address 94 given stays given") << "COM3;9600;8;0;0;25;94"
                                                  << "COM3;9600;8;0;0;25;94"
                                                  << "COM3"
                                                  << "9600" << 25 << "94"
                                                  << "8 data bits, parity none, stop bits 1";
    // The quotes stay in the text, but the port field shows the bare path with its blank.
    QTest::newRow("quoted port") << "\"/dev/serial/by-id/usb-My Radio\";4800;8;0;0;25"
                                 << "\"/dev/serial/by-id/usb-My Radio\";4800;8;0;0;25"
                                 << "/dev/serial/by-id/usb-My Radio"
                                 << "4800" << 25 << "94"
                                 << "8 data bits, parity none, stop bits 1";
    // Fields that are missing are filled from the built-in settings.
    QTest::newRow("short text filled from the built-in") << "COM7;4800"
                                                         << "COM7;4800;8;0;0;25"
                                                         << "COM7"
                                                         << "4800" << 25 << "94"
                                                         << "8 data bits, parity none, stop bits 1";
    // Anything after the seventh field is dropped, and the address is kept as written.
    QTest::newRow("fields after the address dropped") << "COM3;9600;8;0;0;25;A2;junk"
                                                      << "COM3;9600;8;0;0;25;A2"
                                                      << "COM3"
                                                      << "9600" << 25 << "A2"
                                                      << "8 data bits, parity none, stop bits 1";
}

void TestWindowSettings::dialogRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, port);
    QFETCH(QString, rate);
    QFETCH(int, waitMs);
    QFETCH(QString, address);
    QFETCH(QString, lineFormat);

    // The text must come out of the dialog normalised, whatever form it went in.
    TSettingsDialog dialog;
    dialog.setSettingsText(text);
    QCOMPARE(dialog.settingsText(), expected);
    QCOMPARE(Field<QComboBox>(&dialog, "SettingsPort")->currentText(), port);
    QCOMPARE(Field<QComboBox>(&dialog, "SettingsBitRate")->currentText(), rate);
    QCOMPARE(Field<QSpinBox>(&dialog, "SettingsReadWait")->value(), waitMs);
    QCOMPARE(Field<QLineEdit>(&dialog, "SettingsAddress")->text(), address);
    QCOMPARE(Field<QLabel>(&dialog, "SettingsLineFormat")->text(), lineFormat);
    // What comes out goes in again unchanged.
    TSettingsDialog again;
    again.setSettingsText(dialog.settingsText());
    QCOMPARE(again.settingsText(), expected);
}

void TestWindowSettings::dialogFieldsMakeTheText()
{
    TSettingsDialog dialog;
    // The list offers only these two ports.
    dialog.setPorts({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")});
    dialog.setSettingsText(QStringLiteral("COM3;9600;8;0;0;25"));
    auto* port = Field<QComboBox>(&dialog, "SettingsPort");
    QCOMPARE(Entries(port), (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")}));
    // The text's port stays, though the system does not offer it.
    QCOMPARE(port->currentText(), QStringLiteral("COM3"));
    // The system's second port replaces the text's COM3.
    port->setCurrentIndex(1);
    auto* rates = Field<QComboBox>(&dialog, "SettingsBitRate");
    QStringList expectedRates;
    // The rate list is exactly the link's BitRates, in the same order.
    for (int r : TQVCIVPort::BitRates())
        expectedRates << QString::number(r);
    QCOMPARE(Entries(rates), expectedRates);
    rates->setCurrentText(QStringLiteral("19200"));
    auto* wait = Field<QSpinBox>(&dialog, "SettingsReadWait");
    QCOMPARE(wait->minimum(), 0);
    QCOMPARE(wait->maximum(), TQVCIVPort::kMaxReadWaitMs);
    wait->setValue(40);
    // Still six fields: no address has been typed yet.
    QCOMPARE(dialog.settingsText(), QStringLiteral("/dev/ttyS0;19200;8;0;0;40"));
    auto* address = Field<QLineEdit>(&dialog, "SettingsAddress");
    address->selectAll();
    // selectAll first, so the typed keys replace the field's text instead of being added to it.
    QTest::keyClicks(address, QStringLiteral("98"));
    QCOMPARE(dialog.settingsText(), QStringLiteral("/dev/ttyS0;19200;8;0;0;40;98"));
    // Typed back to the usual address, the text has none again.
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("94"));
    QCOMPARE(dialog.settingsText(), QStringLiteral("/dev/ttyS0;19200;8;0;0;40"));
    // Set straight back to 98 for the quoting check, without typing.
    address->setText(QStringLiteral("98"));
    // A typed path with a blank is quoted, so the link reads it back whole.
    port->setEditText(QStringLiteral("/dev/serial/by-id/My Radio"));
    QCOMPARE(dialog.settingsText(), QStringLiteral("\"/dev/serial/by-id/My Radio\";19200;8;0;0;40;98"));
    // An empty error means the link accepts the text exactly as the dialog wrote it.
    QCOMPARE(TQVCIVPort::SettingsError(dialog.settingsText()), QString());
}

void TestWindowSettings::dialogRefusesWhatTheLinkRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");  // typed over the text's, unless empty

    // The link's own check refuses each of these rows. The expected message is taken from
    // TQVCIVPort::SettingsError, not written out here.
    QTest::newRow("read wait too long") << "COM3;9600;8;0;0;5000"
                                        << "";
    QTest::newRow("read wait not a number") << "COM3;9600;8;0;0;soon"
                                            << "";
    QTest::newRow("a rate the line lacks") << "COM3;9601;8;0;0;25"
                                           << "";
    // The parity value 7 is kept as given, not clamped by the dialog, so it reaches the link's
    // check.
    QTest::newRow("parity kept as given") << "COM3;9600;8;7;0;25"
                                          << "";
    // Addresses the link refuses: each row types one of them over the text's address.
    QTest::newRow("address of the controller") << "COM3;9600;8;0;0;25"
                                               << "E0";
    QTest::newRow("address of every device") << "COM3;9600;8;0;0;25"
                                             << "00";
    QTest::newRow("address not hex") << "COM3;9600;8;0;0;25"
                                     << "G1";
    QTest::newRow("address one digit") << "COM3;9600;8;0;0;25"
                                       << "9";
    QTest::newRow("address in the text") << "COM3;9600;8;0;0;25;1234"
                                         << "";
}

void TestWindowSettings::dialogRefusesWhatTheLinkRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, address);

    TSettingsDialog dialog;
    dialog.setSettingsText(text);
    if (!address.isEmpty())
        Field<QLineEdit>(&dialog, "SettingsAddress")->setText(address);
    dialog.show();
    // Asked of the link directly, and the row must really be refused.
    const QString expected = TQVCIVPort::SettingsError(dialog.settingsText());
    QVERIFY(!expected.isEmpty());
    OkButton(&dialog)->click();
    // Still open, the link's own words shown in it.
    QVERIFY(dialog.isVisible());
    // Rejected, because nothing was accepted, even though the dialog is still open.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.errorText(), expected);
    auto* shown = Field<QLabel>(&dialog, "SettingsError");
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), expected);

    // Put right, OK takes it and the message goes.
    Field<QSpinBox>(&dialog, "SettingsReadWait")->setValue(30);
    Field<QComboBox>(&dialog, "SettingsBitRate")->setCurrentText(QStringLiteral("9600"));
    Field<QLineEdit>(&dialog, "SettingsAddress")->setText(QStringLiteral("98"));
    if (text.contains(u";7;"))
        dialog.setSettingsText(QStringLiteral("COM3;9600;8;0;0;30;98"));
    // The error clears as soon as the fields are right, before OK is pressed again.
    QCOMPARE(dialog.errorText(), QString());
    OkButton(&dialog)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.settingsText(), QStringLiteral("COM3;9600;8;0;0;30;98"));
}

void TestWindowSettings::dialogRefusesWhatConnectRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");  // typed over the text's, unless empty
    QTest::addColumn<QString>("expected");

    // The link's check passes these, but the connection refuses them. The expected column is the
    // text the dialog shows.
    QTest::newRow("no port") << ";9600;8;0;0;25"
                             << ""
                             << "Com File Open Error";
    // "98;1" typed as the address adds an eighth field to the text.
    QTest::newRow("a field after the address") << "COM3;9600;8;0;0;25"
                                               << "98;1"
                                               << "Settings text has fields after the address (7 at most)";
    QTest::newRow("one and a half stop bits, eight data bits") << "COM3;9600;8;0;1;25"
                                                               << ""
                                                               << "Serial Port Setup Error";
    QTest::newRow("two stop bits, five data bits") << "COM3;9600;5;0;2;25"
                                                   << ""
                                                   << "Serial Port Setup Error";
}

void TestWindowSettings::dialogRefusesWhatConnectRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, expected);

    TSettingsDialog dialog;
    dialog.setSettingsText(text);
    if (!address.isEmpty())
        Field<QLineEdit>(&dialog, "SettingsAddress")->setText(address);
    dialog.show();
    // The link takes every field: only the connection would refuse the text.
    QCOMPARE(TQVCIVPort::SettingsError(dialog.settingsText()), QString());
    OkButton(&dialog)->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.errorText(), expected);

    // Five data bits with 1.5 stop bits is taken, unlike eight data bits with 1.5, or five with
    // two.
    dialog.setSettingsText(QStringLiteral("COM3;9600;5;0;1;25"));
    OkButton(&dialog)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestWindowSettings::dialogFieldsAreNamedAndInOrder()
{
    TSettingsDialog dialog;
    dialog.show();
    // The dialog must be active for focus and Tab to work in it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const char* const order[] = {"SettingsPort", "SettingsBitRate", "SettingsReadWait", "SettingsAddress"};
    for (const char* name : order) {
        auto* field = Field<QWidget>(&dialog, name);
        QVERIFY2(field, name);
        QVERIFY2(!field->accessibleName().isEmpty(), name);
        QVERIFY2(!field->toolTip().isEmpty(), name);
    }
    QVERIFY(!OkButton(&dialog)->toolTip().isEmpty());
    // Tab goes through the fields in their order, then to OK.
    Field<QWidget>(&dialog, "SettingsPort")->setFocus();
    // The port box's editor can hold the focus inside the field, so either the field itself or one
    // of its children counts.
    QTRY_VERIFY(Field<QWidget>(&dialog, "SettingsPort")->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == Field<QWidget>(&dialog, "SettingsPort"));
    // Three Tabs lead from the port through the next three fields, one at a time.
    for (int i = 1; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* expected = Field<QWidget>(&dialog, order[i]);
        QVERIFY2(QApplication::focusWidget() == expected || expected->isAncestorOf(QApplication::focusWidget()),
                 order[i]);
    }
    // A fourth Tab moves from the address straight to OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), OkButton(&dialog));
}

void TestWindowSettings::cancelChangesNothing()
{
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), store());
    w->OpenSettingsDialog();
    TSettingsDialog* dialog = w->SettingsDialog();
    QVERIFY(dialog);
    // A changed read wait that Cancel must throw away.
    Field<QSpinBox>(dialog, "SettingsReadWait")->setValue(99);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(Settle(*w));
    QTRY_VERIFY(!w->SettingsDialog());
    // The link still has its built-in read wait of 25.
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.ReadWaitTime(); }), 25);
    QCOMPARE(w->SettingsText(), QString::fromLatin1(TQVCIVPort::kDefaultSettings));
    // store() reads the file afresh. Nothing was written, so the text is empty.
    QCOMPARE(store()->SettingsText(), QString());
}

void TestWindowSettings::theDialogShowsThePortChosenInTheList()
{
    auto w = makeWindow(
        std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("/dev/ttyA"), QStringLiteral("/dev/ttyB")}),
        store());
    auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
    // The second port is chosen in the window's own list, not in the dialog.
    list->setCurrentIndex(1);
    w->OpenSettingsDialog();
    TSettingsDialog* dialog = w->SettingsDialog();
    QVERIFY(dialog);
    QCOMPARE(Field<QComboBox>(dialog, "SettingsPort")->currentText(), QStringLiteral("/dev/ttyB"));
    // The dialog's text starts from the built-in settings with that chosen port.
    QVERIFY(dialog->settingsText().startsWith(QLatin1String("/dev/ttyB;9600;")));
    dialog->reject();
}

void TestWindowSettings::shortcutOpensTheDialog()
{
    // No store, and given settings text that must appear in the dialog.
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), nullptr,
                        QStringLiteral("COM1;4800;8;0;0;30;98"));
    auto* shortcut = w->findChild<QShortcut*>(QStringLiteral("SettingsShortcut"));
    QVERIFY(shortcut);
    // Ctrl+, opens the settings.
    QCOMPARE(shortcut->key(), QKeySequence(QStringLiteral("Ctrl+,")));
    // No other shortcut of the window has the key.
    for (const QShortcut* other : w->findChildren<QShortcut*>())
        if (other != shortcut)
            QVERIFY(other->key() != shortcut->key());
    w->show();
    // The window must be active for its shortcut to fire.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+,")));
    TSettingsDialog* dialog = w->SettingsDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Either flag is enough to show that the dialog blocks the window.
    QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    QCOMPARE(dialog->settingsText(), QStringLiteral("COM1;4800;8;0;0;30;98"));
    // A second time brings the same dialog forward.
    w->OpenSettingsDialog();
    QCOMPARE(w->SettingsDialog(), dialog);
    // Only one dialog exists among the window's children.
    QCOMPARE(w->findChildren<TSettingsDialog*>().size(), 1);
}

void TestWindowSettings::thePanelsButtonOpensTheDialog()
{
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), nullptr);
    w->SetPanelOpen(true);
    auto* button = w->findChild<QPushButton*>(QStringLiteral("SettingsBtn"));
    QVERIFY(button);
    // Not connected, and still it opens.
    QVERIFY(!w->IAmConnected());
    // The Settings button opens the dialog even while disconnected.
    button->click();
    QVERIFY(w->SettingsDialog());
    // The built-in settings, with the port chosen in the list.
    QCOMPARE(w->SettingsDialog()->settingsText(), QStringLiteral("COM1;9600;8;0;0;25"));
}

void TestWindowSettings::thePanelIsRememberedOpenOrClosed()
{
    const auto registry = std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")});
    QSize openSize;
    {
        // Each block's window is destroyed at the block's end, so the next makeWindow reads the
        // store as a restart would.
        auto w = makeWindow(registry, store());
        QVERIFY(!w->PanelOpen());
        // Clicking the More button opens the panel.
        w->findChild<QPushButton*>(QStringLiteral("MoreBtn"))->click();
        QVERIFY(w->PanelOpen());
        openSize = w->size();
        // Written at once.
        QVERIFY(store()->PanelOpen());
    }
    {
        auto w = makeWindow(registry, store());
        QVERIFY(w->PanelOpen());
        // The size with the panel open comes back too.
        QCOMPARE(w->size(), openSize);
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("MoreBtn"))->isChecked());
        w->SetPanelOpen(false);
        QVERIFY(!store()->PanelOpen());
    }
    auto w = makeWindow(registry, store());
    QVERIFY(!w->PanelOpen());
    // Closed, the window is back to 684x410, the same size as on a first start.
    QCOMPARE(w->size(), QSize(684, 410));
}

void TestWindowSettings::firstStartWithAnEmptyStore()
{
    const QStringList ports{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS0")};
    auto w = makeWindow(std::make_shared<ListPortRegistry>(ports), store());
    // A window with no store at all must start the same way as one with an empty store.
    auto bare = MakeWindow(ports, boxes);
    for (const TCIVControl* window : {w.get(), bare.get()}) {
        QCOMPARE(window->SettingsText(), QString::fromLatin1(TQVCIVPort::kDefaultSettings));
        // The built-in port is COM3, which the registry does not offer, while the list shows its
        // first entry.
        QCOMPARE(window->ComPort(), QStringLiteral("COM3"));
        QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("PortComboBox"))->currentIndex(), 0);
        QCOMPARE(window->pos(), Centred(*window));
        QCOMPARE(window->size(), QSize(684, 410));
        QVERIFY(!window->PanelOpen());
        QCOMPARE(OnRadio(*window, [](TQVCIVPort& p) { return p.BaudRate(); }), 9600);
        QCOMPARE(OnRadio(*window, [](TQVCIVPort& p) { return p.ReadWaitTime(); }), 25);
        // With no address in the built-in text, the link uses 0x94.
        QCOMPARE(OnRadio(*window, [](TQVCIVPort& p) { return int(p.RadioAddress()); }), 0x94);
    }
    QVERIFY(boxes->none());
    // Nothing is written before there is something to remember.
    QVERIFY(!QFileInfo::exists(storePath()));
    QVERIFY(!store()->PanelOpen());
}

void TestWindowSettings::rememberedSettingsSurviveARestart()
{
    civsim::SimulatedTransceiver sim;
    QVERIFY(sim.start());
    // /dev/null comes first, so index 1 in the list is the simulator's port.
    const QStringList ports{QStringLiteral("/dev/null"), sim.portPath()};
    // What the dialog below should produce and apply: the simulator's port at 19200, with a read
    // wait of 40.
    const QString applied = QStringLiteral("%1;19200;8;0;0;40").arg(sim.portPath());
    {
        auto w = makeWindow(std::make_shared<ListPortRegistry>(ports), store());
        auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
        list->setCurrentIndex(1);
        // Connects on the chosen port.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
        QVERIFY(Settle(*w));
        QVERIFY(w->IAmConnected());
        // Remembered at once, not only at the end.
        QCOMPARE(store()->Port(), sim.portPath());

        // The dialog's port list follows the registry, so index 1 there is the simulator too.
        QVERIFY(applyThroughDialog(*w, [](TSettingsDialog& d) {
            Field<QComboBox>(&d, "SettingsBitRate")->setCurrentText(QStringLiteral("19200"));
            Field<QSpinBox>(&d, "SettingsReadWait")->setValue(40);
            Field<QComboBox>(&d, "SettingsPort")->setCurrentIndex(1);
        }));
        QCOMPARE(w->SettingsText(), applied);
        QCOMPARE(store()->SettingsText(), applied);
        // The open line took the new rate at once, and still answers.
        QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.ListComLines().at(1); }), QStringLiteral("Baud Rate 19200"));
        QVERIFY(w->IAmConnected());
        // A frequency read on the link with its new settings.
        QCOMPARE(Finish(w->GetFrequency()), QStringLiteral("1407400"));
        // The window is moved before it is destroyed at the end of the block.
        w->move(40, 30);
    }
    // The window's place is in the store once the window has gone.
    QCOMPARE(store()->Position(), std::optional<QPoint>(QPoint(40, 30)));

    // A new window on the same store, as on the next run.
    auto again = makeWindow(std::make_shared<ListPortRegistry>(ports), store());
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("PortComboBox"))->currentText(), sim.portPath());
    QCOMPARE(again->SettingsText(), applied);
    QCOMPARE(OnRadio(*again, [](TQVCIVPort& p) { return p.BaudRate(); }), 19200);
    QCOMPARE(OnRadio(*again, [](TQVCIVPort& p) { return p.ReadWaitTime(); }), 40);
    QCOMPARE(OnRadio(*again, [](TQVCIVPort& p) { return p.DefaultComPort(); }), sim.portPath());
    QCOMPARE(again->pos(), QPoint(40, 30));
    // Nothing connects by itself at start-up, even with a remembered port.
    QVERIFY(!again->IAmConnected());
    QVERIFY(boxes->none());

    // The file is where the keys say, readable by anyone's INI reader.
    QSettings file(storePath(), QSettings::IniFormat);
    QCOMPARE(file.value(QLatin1String(TRememberedSettings::kPortKey)).toString(), sim.portPath());
    QCOMPARE(file.value(QLatin1String(TRememberedSettings::kSettingsKey)).toString(), applied);
    // The window is released before the simulator it used is stopped.
    again.reset();
    sim.stop();
}

void TestWindowSettings::givenSettingsWinForThisRunOnly()
{
    auto remembered = store();
    // The remembered text, which the given text must override.
    remembered->SetSettingsText(QStringLiteral("COM1;19200;8;0;0;40"));
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), remembered,
                        QStringLiteral("COM1;4800;8;0;0;30;98"));
    // The link takes the given text: 4800, 30 ms and address 0x98.
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.BaudRate(); }), 4800);
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.ReadWaitTime(); }), 30);
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return int(p.RadioAddress()); }), 0x98);
    QCOMPARE(w->SettingsText(), QStringLiteral("COM1;4800;8;0;0;30;98"));
    w.reset();
    // The store still holds the remembered text: the given one was never written.
    QCOMPARE(store()->SettingsText(), QStringLiteral("COM1;19200;8;0;0;40"));
    QVERIFY(boxes->none());
}

void TestWindowSettings::badRememberedTextIsNotUsed()
{
    auto remembered = store();
    remembered->SetSettingsText(QStringLiteral("COM1;19200;8;0;0;40;E0"));
    // The warning must come, or the test fails, and matching it keeps it out of the test log.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("civcontrol.conf: remembered settings not used: Settings "
                                                           "text: address 'E0' out of range")));
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), remembered);
    // As on a first start, and no box in the way.
    QCOMPARE(w->SettingsText(), QString::fromLatin1(TQVCIVPort::kDefaultSettings));
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.BaudRate(); }), 9600);
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return int(p.RadioAddress()); }), 0x94);
    QVERIFY(boxes->none());
}

void TestWindowSettings::aPlaceOffEveryScreenIsNotUsed_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<bool>("used");
    // The rows are built from the primary screen's available area on the machine running the test.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("on the screen") << QPoint(screen.left() + 10, screen.top() + 20) << true;
    QTest::newRow("far up and left") << QPoint(-5000, -5000) << false;
    // A 684-wide window at right minus 20 would run off the screen.
    QTest::newRow("past the right edge") << QPoint(screen.right() - 20, screen.top() + 10) << false;
    // At right minus 300, a 684-wide window ends 383 pixels past the right edge.
    QTest::newRow("partly past the right edge") << QPoint(screen.right() - 300, screen.top() + 10) << false;
    // The first row below the available area.
    QTest::newRow("below the bottom") << QPoint(screen.left(), screen.bottom() + 1) << false;
    QTest::newRow("title bar above the top") << QPoint(screen.left(), screen.top() - 30) << false;
    // Adding the window's size to a coordinate this large goes past 2147483647. A check that adds
    // the size must not wrap round into the screen.
    QTest::newRow("near the integer limit") << QPoint(2147483600, screen.top() + 10) << false;
    QTest::newRow("below the integer limit") << QPoint(screen.left() + 10, 2147483600) << false;
}

void TestWindowSettings::aPlaceOffEveryScreenIsNotUsed()
{
    QFETCH(QPoint, stored);
    QFETCH(bool, used);
    auto remembered = store();
    remembered->SetPosition(stored);
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), remembered);
    // A place that is used is taken as stored; a place that is refused gives the centred place of
    // a first start.
    QCOMPARE(w->pos(), used ? stored : Centred(*w));
}

void TestWindowSettings::aFailedSaveIsToldOnceAndTheWindowGoesOn()
{
    // A folder that cannot be made, whoever runs the test: a file stands where it would go.
    const QString blocker = fDir->filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocker);
        // An empty file where the store's folder would have to be made.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The store file lies under that file, so it can never be written.
    auto remembered = std::make_shared<TRememberedSettings>(blocker + QStringLiteral("/civcontrol.conf"));
    QStringList told;
    // Collects every notice sent to the window's side.
    remembered->SetSaveFailureNotice([&told](const QString& message) { told << message; });
    const QString expected = QStringLiteral("Settings not saved: %1/civcontrol.conf cannot be written").arg(blocker);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
    // Two saves fail here, and the notice comes only once.
    remembered->SetPort(QStringLiteral("COM1"));
    remembered->SetPanelOpen(true);
    QCOMPARE(told, QStringList{expected});
    // Still what this run was told.
    QCOMPARE(remembered->Port(), QStringLiteral("COM1"));
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), remembered);
    // The window is still built with a store that cannot save.
    QVERIFY(w->isWindow());
}

void TestWindowSettings::aFailedSaveShowsInTheStatusLineOnce_data()
{
    QTest::addColumn<bool>("failsFirst");
    QTest::newRow("failed before the window") << true;
    QTest::newRow("fails while the window runs") << false;
}

void TestWindowSettings::aFailedSaveShowsInTheStatusLineOnce()
{
    QFETCH(bool, failsFirst);
    // A folder that cannot be made, whoever runs the test: a file stands where it would go.
    const QString blocker = fDir->filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString expected = QStringLiteral("Settings not saved: %1/civcontrol.conf cannot be written").arg(blocker);
    // Seen is static and shared by every row, so it is cleared before this row counts.
    SaveWarnings::Seen().clear();
    // Installed before any save, so it catches the first warning.
    SaveWarnings warnings;
    auto remembered = std::make_shared<TRememberedSettings>(blocker + QStringLiteral("/civcontrol.conf"));
    // In the first row, the save fails before the window exists.
    if (failsFirst)
        remembered->SetPort(QStringLiteral("COM1"));
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("COM1")}), remembered);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* line = w->findChild<QLabel*>(QStringLiteral("StatusLine"));
    QVERIFY(line);
    auto* form = w->findChild<QWidget*>(QStringLiteral("Panel1"));
    if (!failsFirst) {
        // Nothing to say yet: the window is as laid out.
        QVERIFY(w->StatusText().isEmpty());
        QVERIFY(!line->isVisible());
        QCOMPARE(w->size(), QSize(684, 410));
        // Opening the panel remembers it open, which cannot be saved: the line shows below
        // the panel, and neither the form nor the panel grows.
        w->SetPanelOpen(true);
        // The status line appears only once the failure has happened.
        QVERIFY(line->isVisible());
        // The line sits below the panel: 410 plus the panel's height.
        QTRY_COMPARE(line->geometry().top(), 410 + TOperatingPanel::kHeight);
        QCOMPARE(form->geometry(), QRect(0, 0, 684, 410));
        // The window grows by exactly the line's height.
        QCOMPARE(w->height(), 410 + TOperatingPanel::kHeight + line->height());
        w->SetPanelOpen(false);
    }
    // In both rows, the line gives the same message.
    QCOMPARE(w->StatusText(), expected);
    QVERIFY(line->isVisible());
    QCOMPARE(line->accessibleName(), QStringLiteral("Status: %1").arg(expected));
    // Below the form, which keeps its place and size.
    QTRY_COMPARE(form->geometry(), QRect(0, 0, 684, 410));
    // With the panel closed, the line sits directly below the 410-pixel form.
    QCOMPARE(line->geometry().top(), 410);
    QCOMPARE(w->height(), 410 + line->height());
    // Every later change fails alike and says nothing more.
    remembered->SetSettingsText(QString::fromLatin1(TQVCIVPort::kDefaultSettings));
    w->SetPanelOpen(true);
    QTRY_COMPARE(line->geometry().top(), 410 + TOperatingPanel::kHeight);
    QCOMPARE(w->height(), 410 + TOperatingPanel::kHeight + line->height());
    // Only one warning, however many saves failed after it.
    QCOMPARE(SaveWarnings::Seen(), QStringList{expected});
    QCOMPARE(w->StatusText(), expected);
    QVERIFY(boxes->none());
}

void TestWindowSettings::aGoneRememberedPortLeavesTheFirst()
{
    auto remembered = store();
    // A port that the registry does not offer.
    remembered->SetPort(QStringLiteral("/dev/ttyUSB7"));
    auto w = makeWindow(
        std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}),
        remembered);
    auto* list = w->findChild<QComboBox*>(QStringLiteral("PortComboBox"));
    // The list falls back to its first entry.
    QCOMPARE(list->currentText(), QStringLiteral("/dev/ttyS0"));
    // Kept for when the adapter is back.
    QCOMPARE(store()->Port(), QStringLiteral("/dev/ttyUSB7"));
}

void TestWindowSettings::theAddressReachesTheTransceiver()
{
    civsim::Options options;
    // A simulator answering at 0x98 rather than at the built-in address.
    options.address = 0x98;
    civsim::SimulatedTransceiver sim(options);
    QVERIFY(sim.start());
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{sim.portPath()}), store());
    // Only the address field is changed; OK applies it.
    QVERIFY(applyThroughDialog(
        *w, [](TSettingsDialog& d) { Field<QLineEdit>(&d, "SettingsAddress")->setText(QStringLiteral("98")); }));
    QCOMPARE(w->SettingsText(), sim.portPath() + QStringLiteral(";9600;8;0;0;25;98"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    QVERIFY(w->IAmConnected());
    sim.clearLog();
    // Reads the frequency with the new address.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("FreqRead")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    // The answer is shown in the display's own format.
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("FreqDisplay"))->text(), QStringLiteral("14.074.00"));
    // Exactly one frame, carrying 98 where the frames elsewhere in these tests carry 94.
    QCOMPARE(sim.frameLog(), QStringList{QStringLiteral("FEFE98E003FD")});
    QVERIFY2(boxes->none(), qPrintable(boxes->all().join(u'\n')));
    // The window goes before the simulator is stopped.
    w.reset();
    sim.stop();
}

void TestWindowSettings::aLineThatCannotTakeTheNewSettingsIsClosed()
{
    // The fake stays owned here. The window gets a BorrowedLine over it, so it can still be
    // reached after the window has taken the line.
    auto line = std::make_unique<FakeSerialLine>();
    FakeSerialLine* fake = line.get();
    auto w = makeWindow(std::make_shared<ListPortRegistry>(QStringList{QStringLiteral("/dev/ttyUSB0")}), store(), {},
                        [fake] { return std::make_unique<BorrowedLine>(*fake); });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    QVERIFY(w->IAmConnected());
    // The fake line's next state-setting step will fail.
    OnRadio(*w, [fake](TQVCIVPort&) { fake->failStep(FakeSerialLine::Step::SetState); });
    QVERIFY(applyThroughDialog(*w, [](TSettingsDialog& d) {
        Field<QComboBox>(&d, "SettingsBitRate")->setCurrentText(QStringLiteral("4800"));
    }));
    // The line that could not take the new rate is closed, and the window shows it as
    // disconnected.
    QVERIFY(!w->IAmConnected());
    QVERIFY(!OnRadio(*w, [](TQVCIVPort& p) { return p.IsOpen(); }));
    // Exactly one box, which names the port and asks for a new connection.
    QCOMPARE(boxes->all(), QStringList{QStringLiteral("The port /dev/ttyUSB0 could not be set up with the new "
                                                      "settings and is closed. Connect again.")});
    // The link has the settings, and they are remembered: the next Connect uses them.
    QCOMPARE(OnRadio(*w, [](TQVCIVPort& p) { return p.BaudRate(); }), 4800);
    // The store holds the new rate with the port that was open.
    QCOMPARE(store()->SettingsText(), QStringLiteral("/dev/ttyUSB0;4800;8;0;0;25"));
    w.reset();
}

void TestWindowSettings::theListAsksTheRegistryWhenItOpens()
{
    auto registry =
        std::make_shared<ChangingRegistry>(QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
    // No store: only the registry feeds the list.
    auto w = makeWindow(registry, nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* list = qobject_cast<TPortComboBox*>(w->findChild<QComboBox*>(QStringLiteral("PortComboBox")));
    QVERIFY(list);
    list->setCurrentIndex(1);
    // Each entry's tooltip is its full path.
    QCOMPARE(list->toolTip(), QStringLiteral("/dev/ttyUSB0"));

    // An adapter plugged in since start-up shows, in the registry's order; the selection stays.
    const QString byId = QStringLiteral("/dev/serial/by-id/usb-USB_Serial_Bridge_0123456789abcdef-if00-port0");
    registry->set({byId, QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
    // Opening the popup asks the registry again.
    list->showPopup();
    QCOMPARE(Entries(list), (QStringList{byId, QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
    QCOMPARE(list->currentText(), QStringLiteral("/dev/ttyUSB0"));
    // The popup is wide enough for the long path.
    QVERIFY(list->view()->minimumWidth() >= list->fontMetrics().horizontalAdvance(byId));
    QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), byId);
    // The list keeps its own width of 135 however long the entries are.
    QCOMPARE(list->width(), 135);
    list->hidePopup();
    // The window's own list follows: the dialog offers the new port too.
    w->OpenSettingsDialog();
    QVERIFY(w->SettingsDialog());
    QCOMPARE(Entries(Field<QComboBox>(w->SettingsDialog(), "SettingsPort")),
             (QStringList{byId, QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}));
    w->SettingsDialog()->reject();
    QTRY_VERIFY(!w->SettingsDialog());

    // The chosen port gone: the first entry; every port gone: the list says so.
    list->setCurrentIndex(2);
    registry->set({QStringLiteral("/dev/ttyS0")});
    list->showPopup();
    QCOMPARE(Entries(list), QStringList{QStringLiteral("/dev/ttyS0")});
    // The chosen port has gone, so the list falls back to the first entry.
    QCOMPARE(list->currentIndex(), 0);
    list->hidePopup();
    registry->set({});
    list->showPopup();
    // With no ports at all, the list shows only kNoPorts.
    QCOMPARE(Entries(list), QStringList{QString::fromLatin1(TCIVControl::kNoPorts)});
    list->hidePopup();
    // Connect with no port offered asks nothing of the link and says nothing.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("OpenBtn")), Qt::LeftButton);
    QVERIFY(Settle(*w));
    QVERIFY(!w->IAmConnected());
    QVERIFY(boxes->none());
}

int main(int argc, char** argv)
{
    // Nothing a test does reaches the user's own configuration folder.
    QStandardPaths::setTestModeEnabled(true);
    // Lives until main returns, so the folder outlives every test.
    QTemporaryDir config;
    // Set before QApplication is made, so that everything that looks up the configuration folder
    // finds this temporary one.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowSettings test;
    // A main of its own instead of QTEST_MAIN, so that the settings above come before the
    // application and the tests.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_settings.moc"
