// SPDX-License-Identifier: GPL-3.0-or-later
// The memories window against the simulated transceiver: the table read from it, recall,
// store with its question, edits checked and taken, clear with its question, an import's
// preview before anything is written, and what a screen reader is told.
#include "tests/window/WindowTestSupport.h"

#include "rig/ChannelCsv.h"
#include "window/ChannelImportPreview.h"
#include "window/MemoriesWindow.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Polls every 10 ms, with events processed between checks, for up to 30 s by default, and returns
// the last result of done.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}

// The channel as the simulator holds it now.
std::optional<rig::TMemoryChannel> SimChannel(const civsim::SimulatedTransceiver& sim, int number)
{
    // A number with no record gives a blank channel carrying only its number. Otherwise the raw
    // record is decoded, and that decoding may itself give no channel.
    const std::optional<QByteArray> record = sim.memoryChannel(number);
    if (!record) {
        rig::TMemoryChannel blank;
        blank.number = number;
        return blank;
    }
    // The record's bytes are viewed as unsigned, with its size, for DecodeChannelRecord.
    const auto* bytes = reinterpret_cast<const quint8*>(record->constData());
    return rig::DecodeChannelRecord(number, std::span<const quint8>(bytes, std::size_t(record->size())));
}

// The display text of each column on the row RowOf gives for the channel number.
QStringList RowCells(const TChannelTableModel& model, int number)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(TChannelTableModel::RowOf(number), column).data().toString();
    return cells;
}

// A connected window with the memories window open and every channel read.
struct Memories {
    SimWindow t;
    TMemoriesWindow* window = nullptr;
    bool ready = false;

    Memories()
    {
        // Connecting first lets the window start reading as soon as it opens.
        if (!t.started() || !t.connect())
            return;
        // Ctrl+Shift+E, as the shortcut's own test presses it.
        t.window->show();
        // The shortcut reaches the window only once it is shown and active.
        if (!QTest::qWaitForWindowExposed(t.window.get()))
            return;
        t.window->activateWindow();
        if (!QTest::qWaitForWindowActive(t.window.get()))
            return;
        QTest::keyClick(t.window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        window = t.window->MemoriesWindow();
        // Ready means the memories window opened from the shortcut, its read finished with all 101
        // channels counted, and the main window settled.
        ready = window && window->isVisible() &&
                waitFor([this] { return !window->Reading() && window->Model()->ReadCount() == 101; }) &&
                Settle(*t.window);
    }
    // This dereferences window, so it is valid only when ready.
    TChannelTableModel& model() const { return *window->Model(); }
    void select(int number) const { window->SetCurrentNumber(number); }
};
}  // namespace

class TestMemoriesWindow : public QObject {
    Q_OBJECT
private slots:
    void tableFilledFromTheTransceiver_data();
    void tableFilledFromTheTransceiver();
    void panelButtonOpensIt();
    void stopAndReadAgain();
    void enterRecalls();
    void storeAsksBeforeOverwriting_data();
    void storeAsksBeforeOverwriting();
    void nameEdits_data();
    void nameEdits();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void importPreviewsBeforeWriting_data();
    void importPreviewsBeforeWriting();
    void importRefusesABadFile();
    void exportWritesWhatWasRead();
    void everyControlIsNamed();
    void screenshot();
};

void TestMemoriesWindow::tableFilledFromTheTransceiver_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("spoken");

    // The columns in order: number, name, frequency, mode, data, transmit frequency and tone.
    // spoken is the row's accessible text.
    QTest::newRow("1") << 1 << QStringList{"1", "DIGI 40M", "7.074.000", "USB", "on", "", ""}
                       << "Channel 1, DIGI 40M, 7.074.000, USB, data on";
    QTest::newRow("2") << 2 << QStringList{"2", "DIGI 20M", "14.074.000", "USB", "on", "", ""}
                       << "Channel 2, DIGI 20M, 14.074.000, USB, data on";
    QTest::newRow("3") << 3 << QStringList{"3", "10M SSB", "28.400.000", "USB", "off", "", ""}
                       << "Channel 3, 10M SSB, 28.400.000, USB, data off";
    // Only a split channel fills the transmit column, and only a channel with a tone fills the
    // last one; both also appear in the spoken text.
    QTest::newRow("4") << 4 << QStringList{"4", "10M RPT", "29.620.000", "FM", "off", "TX 29.520.000", "Tone 88.5 Hz"}
                       << "Channel 4, 10M RPT, 29.620.000, FM, data off, split, transmit 29.520.000, Tone 88.5 Hz";
    QTest::newRow("5 blank") << 5 << QStringList{"5", "", "", "", "", "", ""} << "Channel 5, blank";
    // Channel 101, the last one read, is labelled P2 in the table.
    QTest::newRow("P2 blank") << 101 << QStringList{"P2", "", "", "", "", "", ""} << "Channel P2, blank";
}

void TestMemoriesWindow::tableFilledFromTheTransceiver()
{
    QFETCH(int, number);
    Memories m;
    QVERIFY(m.ready);
    QTEST(RowCells(m.model(), number), "cells");
    QTEST(m.model().index(TChannelTableModel::RowOf(number), 0).data(Qt::AccessibleTextRole).toString(), "spoken");
    auto* progress = m.window->findChild<QProgressBar*>("ReadProgress");
    // A finished read leaves the progress bar at 101, Stop disabled and no message box raised.
    QCOMPARE(progress->value(), 101);
    QVERIFY(!m.window->findChild<QAbstractButton*>("StopReadingBtn")->isEnabled());
    QVERIFY(m.t.boxes->none());
}

void TestMemoriesWindow::panelButtonOpensIt()
{
    SimWindow t;
    QVERIFY(t.started());
    // Not connected here; the panel must be open for MemoriesBtn to be reached.
    t.window->SetPanelOpen(true);
    QVERIFY(!t.window->MemoriesWindow());
    auto* button = t.button("MemoriesBtn");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(t.window->MemoriesWindow());
    QVERIFY(t.window->MemoriesWindow()->isVisible());
    QVERIFY(t.window->MemoriesWindow()->isWindow());
    // Not connected: nothing is read, and the window says why.
    QVERIFY(!t.window->MemoriesWindow()->Reading());
    // Opening without a connection starts no read, so nothing is counted.
    QCOMPARE(t.window->MemoriesWindow()->Model()->ReadCount(), 0);
}

void TestMemoriesWindow::stopAndReadAgain()
{
    SimWindow t;
    QVERIFY(t.started());
    QVERIFY(t.connect());
    // Opened directly, and connected, so a read begins at once with Stop enabled and Read
    // disabled.
    t.window->OpenMemoriesWindow();
    TMemoriesWindow* w = t.window->MemoriesWindow();
    QVERIFY(w);
    QVERIFY(w->Reading());
    auto* stop = w->findChild<QAbstractButton*>("StopReadingBtn");
    auto* read = w->findChild<QAbstractButton*>("ReadChannelsBtn");
    QVERIFY(stop->isEnabled());
    QVERIFY(!read->isEnabled());
    // Before the first reply is in: what comes after the stop is not shown.
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(!w->Reading());
    QTest::qWait(100);
    QCOMPARE(w->Model()->ReadCount(), 0);
    QVERIFY(read->isEnabled());
    QVERIFY(!stop->isEnabled());
    // A second read runs through to all 101 channels with no message box.
    QTest::mouseClick(read, Qt::LeftButton);
    QVERIFY(w->Reading());
    QVERIFY(waitFor([w] { return !w->Reading(); }));
    QCOMPARE(w->Model()->ReadCount(), 101);
    QVERIFY(t.boxes->none());
}

void TestMemoriesWindow::enterRecalls()
{
    Memories m;
    QVERIFY(m.ready);
    // The simulator's VFO starts at 14.074 MHz; pressing Return on channel 3 recalls its 28.400
    // MHz and selects channel 3.
    QCOMPARE(m.t.sim.frequencyHz(), qint64(14'074'000));
    m.select(3);
    QTest::keyClick(m.window->Table(), Qt::Key_Return);
    QVERIFY(Settle(*m.t.window));
    QCOMPARE(m.t.sim.frequencyHz(), qint64(28'400'000));
    QCOMPARE(m.t.sim.selectedChannel(), 3);
    QVERIFY(m.t.boxes->none());
}

void TestMemoriesWindow::storeAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");

    // Channel 3 is filled ("10M SSB"), so storing asks first. Channel 7 is blank and is written
    // with no question.
    QTest::newRow("filled, no") << 3 << false << true << false;
    QTest::newRow("filled, yes") << 3 << true << true << true;
    QTest::newRow("blank, no question") << 7 << false << false << true;
}

void TestMemoriesWindow::storeAsksBeforeOverwriting()
{
    QFETCH(int, number);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    Memories m;
    QVERIFY(m.ready);
    const auto before = SimChannel(m.t.sim, number);
    QVERIFY(before);
    // The queued reply to the next yes/no question the window asks.
    m.t.boxes->answers = {answer};
    m.select(number);
    QTest::mouseClick(m.window->findChild<QAbstractButton*>("StoreBtn"), Qt::LeftButton);
    QVERIFY(Settle(*m.t.window));
    QCOMPARE(m.t.boxes->questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(m.t.boxes->questions.first().contains(QStringLiteral("10M SSB")),
                 qPrintable(m.t.boxes->questions.first()));
    const auto after = SimChannel(m.t.sim, number);
    QVERIFY(after);
    // The channel changed exactly when a store was expected. A written channel holds the VFO
    // frequency, and the model shows what the simulator now has.
    QCOMPARE(*after != *before, written);
    if (written) {
        QCOMPARE(after->rx.frequencyHz, m.t.sim.frequencyHz());
        QCOMPARE(m.model().Channel(number), after);
    }
    QVERIFY(m.t.boxes->errorBoxes.isEmpty());
}

void TestMemoriesWindow::nameEdits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");

    // Eleven characters and a non-ASCII name are refused; ten ASCII characters are taken.
    QTest::newRow("eleven characters") << "ABCDEFGHIJK" << false;
    QTest::newRow("not ASCII") << QString::fromUtf8("DIGI 20M \u00e9") << false;
    QTest::newRow("ten characters") << "FT8 20M ab" << true;
}

void TestMemoriesWindow::nameEdits()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    Memories m;
    QVERIFY(m.ready);
    const QModelIndex cell = m.model().index(TChannelTableModel::RowOf(2), TChannelTableModel::NameColumn);
    // As the table's editor hands it in.
    m.window->Table()->model()->setData(cell, name);
    QVERIFY(Settle(*m.t.window));
    const auto after = SimChannel(m.t.sim, 2);
    QVERIFY(after);
    // A refused name leaves "DIGI 20M" in the simulator and the model, with one error box that
    // mentions the name.
    QCOMPARE(after->name, taken ? name : QStringLiteral("DIGI 20M"));
    QCOMPARE(m.model().Channel(2)->name, after->name);
    QCOMPARE(m.t.boxes->errorBoxes.size(), taken ? 0 : 1);
    if (!taken)
        QVERIFY2(m.t.boxes->errorBoxes.first().contains(QStringLiteral("name")),
                 qPrintable(m.t.boxes->errorBoxes.first()));
    // The rest of the channel as it was.
    QCOMPARE(after->rx.frequencyHz, qint64(14'074'000));
}

void TestMemoriesWindow::clearAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestMemoriesWindow::clearAsksFirst()
{
    QFETCH(bool, answer);
    Memories m;
    QVERIFY(m.ready);
    m.t.boxes->answers = {answer};
    m.select(1);
    QTest::mouseClick(m.window->findChild<QAbstractButton*>("ClearChannelBtn"), Qt::LeftButton);
    QVERIFY(Settle(*m.t.window));
    // Channel 1 is filled, so a question naming it is always asked. Yes removes its record from
    // the simulator and leaves the model's row blank.
    QCOMPARE(m.t.boxes->questions.size(), 1);
    QVERIFY(m.t.boxes->questions.first().contains(QStringLiteral("DIGI 40M")));
    QCOMPARE(!m.t.sim.memoryChannel(1).has_value(), answer);
    QCOMPARE(m.model().Channel(1)->blank, answer);
}

void TestMemoriesWindow::importPreviewsBeforeWriting_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancelled") << false;
    QTest::newRow("written") << true;
}

void TestMemoriesWindow::importPreviewsBeforeWriting()
{
    QFETCH(bool, ok);
    Memories m;
    QVERIFY(m.ready);
    QTemporaryDir dir;
    // Backups go under the temporary folder, so the report can name that path.
    m.window->SetBackupFolder(dir.filePath(QStringLiteral("backups")));
    // Channel 2 renamed, channel 5 filled, channel 3 as it is.
    std::vector<rig::TMemoryChannel> file{*m.model().Channel(2), *m.model().Channel(3), *m.model().Channel(1)};
    file[0].name = QStringLiteral("FT8 20M");
    file[2].number = 5;
    const QString path = dir.filePath(QStringLiteral("import.csv"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(rig::ChannelsToCsv(file).toUtf8());
    out.close();
    const QStringList framesBefore = m.t.frames();
    m.t.boxes->fileNames = {path};
    QTest::mouseClick(m.window->findChild<QAbstractButton*>("ImportBtn"), Qt::LeftButton);
    TChannelImportPreview* preview = m.window->ImportPreview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    const auto& changes = preview->Changes();
    // Only changed channels are listed: 2 with its name, and 5 with "blank" since it goes from
    // empty to filled.
    QCOMPARE(changes.size(), std::size_t(2));
    QCOMPARE(changes[0].number, 2);
    QCOMPARE(changes[0].fields, QStringList{"name"});
    QCOMPARE(changes[0].before, QStringLiteral("Channel 2, DIGI 20M, 14.074.000, USB, data on"));
    QCOMPARE(changes[0].after, QStringLiteral("Channel 2, FT8 20M, 14.074.000, USB, data on"));
    QCOMPARE(changes[1].number, 5);
    QCOMPARE(changes[1].fields, QStringList{"blank"});
    QCOMPARE(preview->Table()->rowCount(), 2);
    // Column 3 of a preview row is the channel's spoken text after the import.
    QCOMPARE(preview->Table()->item(0, 3)->text(), changes[0].after);
    // Nothing sent while the preview is up.
    QTest::qWait(50);
    // No frame containing "1A00" may be sent since before the click, and the simulator's channels
    // stay as they were.
    QCOMPARE(m.t.frames().mid(framesBefore.size()).filter(QStringLiteral("1A00")), QStringList{});
    QCOMPARE(SimChannel(m.t.sim, 2)->name, QStringLiteral("DIGI 20M"));
    QVERIFY(!m.t.sim.memoryChannel(5));
    if (!ok) {
        // Cancelling writes nothing and shows no report.
        preview->reject();
        QVERIFY(Settle(*m.t.window));
        QCOMPARE(SimChannel(m.t.sim, 2)->name, QStringLiteral("DIGI 20M"));
        QVERIFY(m.t.boxes->infoBoxes.isEmpty());
        return;
    }
    preview->accept();
    // Accepting writes the changes and may read again, so the wait covers both importing and
    // reading.
    QVERIFY(waitFor([&] { return !m.window->Importing() && !m.window->Reading(); }));
    QCOMPARE(m.t.boxes->errorBoxes, QStringList{});
    QCOMPARE(m.t.boxes->infoBoxes.size(), 1);
    const QString report = m.t.boxes->infoBoxes.first();
    // The report lists the channels written and the backup folder.
    QVERIFY2(report.contains(QStringLiteral("Written: 2, 5.")), qPrintable(report));
    QVERIFY2(report.contains(dir.filePath(QStringLiteral("backups"))), qPrintable(report));
    QCOMPARE(SimChannel(m.t.sim, 2)->name, QStringLiteral("FT8 20M"));
    QCOMPARE(SimChannel(m.t.sim, 5)->name, QStringLiteral("DIGI 40M"));
    QCOMPARE(m.model().Channel(5)->name, QStringLiteral("DIGI 40M"));
}

void TestMemoriesWindow::importRefusesABadFile()
{
    Memories m;
    QVERIFY(m.ready);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("channel,name\n1,X\n");
    out.close();
    m.t.boxes->fileNames = {path};
    QTest::mouseClick(m.window->findChild<QAbstractButton*>("ImportBtn"), Qt::LeftButton);
    QVERIFY(!m.window->ImportPreview());
    QCOMPARE(m.t.boxes->errorBoxes.size(), 1);
    QVERIFY2(m.t.boxes->errorBoxes.first().contains(QStringLiteral("is not imported, no channel of it: line 1")),
             qPrintable(m.t.boxes->errorBoxes.first()));
}

void TestMemoriesWindow::exportWritesWhatWasRead()
{
    Memories m;
    QVERIFY(m.ready);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    m.t.boxes->fileNames = {path};
    QTest::mouseClick(m.window->findChild<QAbstractButton*>("ExportBtn"), Qt::LeftButton);
    // Exactly one file dialog, titled "Export channels", answered with path.
    QCOMPARE(m.t.boxes->fileDialogs, QStringList{"Export channels"});
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const rig::ChannelCsvImport back = rig::ChannelsFromCsv(QString::fromUtf8(in.readAll()));
    QVERIFY2(back.ok(), qPrintable(back.error));
    // The exported file reads back as all 101 channels, each equal to the simulator's record.
    QCOMPARE(back.channels.size(), std::size_t(101));
    for (const rig::TMemoryChannel& c : back.channels)
        QCOMPARE(std::optional<rig::TMemoryChannel>(c), SimChannel(m.t.sim, c.number));
    QVERIFY(m.t.boxes->errorBoxes.isEmpty());
}

void TestMemoriesWindow::everyControlIsNamed()
{
    Memories m;
    QVERIFY(m.ready);
    QSet<QString> names;
    // Every control must exist and have an accessible name, and no two of the nine may share one.
    for (const char* objectName : {"ChannelTable", "ReadProgress", "ReadChannelsBtn", "StopReadingBtn", "RecallBtn",
                                   "StoreBtn", "ClearChannelBtn", "ExportBtn", "ImportBtn"}) {
        auto* w = m.window->findChild<QWidget*>(QString::fromLatin1(objectName));
        QVERIFY2(w, objectName);
        QVERIFY2(!w->accessibleName().isEmpty(), objectName);
        QVERIFY2(!names.contains(w->accessibleName()), objectName);
        names.insert(w->accessibleName());
    }
    QCOMPARE(m.window->findChild<QWidget*>("StoreBtn")->accessibleName(), QStringLiteral("Store VFO in channel"));
    // Each cell tells its row, for a reader that speaks the description.
    QCOMPARE(m.model().index(TChannelTableModel::RowOf(2), 2).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Channel 2, DIGI 20M, 14.074.000, USB, data on"));
}

// The picture for the documentation, taken when CIV_MEMORIES_SHOT names where it goes.
void TestMemoriesWindow::screenshot()
{
    // Skipped unless the variable names a file. Channel 2 is selected, the window resized, and 50
    // ms given for repainting before the grab is saved.
    const QString path = qEnvironmentVariable("CIV_MEMORIES_SHOT");
    if (path.isEmpty())
        QSKIP("CIV_MEMORIES_SHOT is not set");
    Memories m;
    QVERIFY(m.ready);
    m.select(2);
    m.window->resize(820, 520);
    QTest::qWait(50);
    QVERIFY(m.window->grab().save(path));
}

QTEST_MAIN(TestMemoriesWindow)
#include "tst_memories_window.moc"
