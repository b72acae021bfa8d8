// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channels' table model alone: what a row shows and says, and which edits it
// hands on and which it refuses.
#include "window/ChannelTableModel.h"

#include <QSignalSpy>
#include <QTest>

// Registered so that rows of test data and QSignalSpy arguments can carry a whole channel.
Q_DECLARE_METATYPE(rig::TMemoryChannel)

namespace {
// Mode code the rows expect to be shown as "USB". The mode-edit row expects "lsb" to become 0.
constexpr quint8 kUsb = 0x01;
constexpr quint8 kFm = 0x05;

// Receive and transmit halves are identical, so the channel is not split unless the caller changes
// it.
rig::TMemoryChannel Filled(int number, qint64 hz, quint8 mode, bool data, const QString& name)
{
    rig::TMemoryChannel c;
    c.number = number;
    c.blank = false;
    c.rx.frequencyHz = c.tx.frequencyHz = hz;
    c.rx.mode = c.tx.mode = mode;
    c.rx.data = c.tx.data = data;
    c.name = name;
    return c;
}

// A split channel: receive stays at 29.620.000 while transmit moves to 29.520.000 with a tone. The
// row expects the TX and tone columns filled, and "split" in the spoken text.
rig::TMemoryChannel Repeater()
{
    rig::TMemoryChannel c = Filled(4, 29'620'000, kFm, false, QStringLiteral("10M RPT"));
    c.split = true;
    c.tx.frequencyHz = 29'520'000;
    c.tx.tone = rig::ToneType::Tone;
    return c;
}

// Only the number is set; the rest keeps its defaults. Passed to SetChannel, the row reads as
// "blank" rather than "not read".
rig::TMemoryChannel Blank(int number)
{
    rig::TMemoryChannel c;
    c.number = number;
    return c;
}
}  // namespace

class TestChannelTableModel : public QObject {
    Q_OBJECT
private slots:
    void rowsShowAndSpeak_data();
    void rowsShowAndSpeak();
    void editsHandedOn_data();
    void editsHandedOn();
    void editsRefused_data();
    void editsRefused();
    void onlyFilledChannelsEdit();
};

void TestChannelTableModel::rowsShowAndSpeak_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("read");
    QTest::addColumn<rig::TMemoryChannel>("channel");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("spoken");

    // The seven cells are number, name, frequency dotted in groups of three, mode, data on or off,
    // transmit frequency and tone. The last two stay empty when the channel is not split.
    QTest::newRow("data channel") << 2 << true << Filled(2, 14'074'000, kUsb, true, QStringLiteral("DIGI 20M"))
                                  << QStringList{"2", "DIGI 20M", "14.074.000", "USB", "on", "", ""}
                                  << "Channel 2, DIGI 20M, 14.074.000, USB, data on";
    QTest::newRow("split repeater") << 4 << true << Repeater()
                                    << QStringList{"4",   "10M RPT",       "29.620.000",  "FM",
                                                   "off", "TX 29.520.000", "Tone 88.5 Hz"}
                                    << "Channel 4, 10M RPT, 29.620.000, FM, data off, split, transmit 29.520.000, "
                                       "Tone 88.5 Hz";
    // A blank channel that was read shows only its number and speaks as "blank".
    QTest::newRow("blank") << 5 << true << Blank(5) << QStringList{"5", "", "", "", "", "", ""} << "Channel 5, blank";
    // Never passed to SetChannel, so the row speaks "not read" and the table labels channel 100
    // "P1".
    QTest::newRow("not read") << 100 << false << Blank(100) << QStringList{"P1", "", "", "", "", "", ""}
                              << "Channel P1, not read";
}

void TestChannelTableModel::rowsShowAndSpeak()
{
    QFETCH(int, number);
    QFETCH(bool, read);
    QFETCH(rig::TMemoryChannel, channel);
    QFETCH(QStringList, cells);
    QFETCH(QString, spoken);
    TChannelTableModel model;
    // The model has 101 rows whether or not any channel has been read.
    QCOMPARE(model.rowCount(), 101);
    QCOMPARE(model.columnCount(), TChannelTableModel::kColumns);
    // Only rows marked read reach the model. The "not read" row tests the row as the model starts
    // out.
    if (read)
        model.SetChannel(channel);
    QCOMPARE(model.IsRead(number), read);
    QCOMPARE(model.ReadCount(), read ? 1 : 0);
    // Rows are looked up through RowOf rather than by channel number, since the mapping belongs to
    // the model.
    const int row = TChannelTableModel::RowOf(number);
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column)
        shown << model.index(row, column).data().toString();
    QCOMPARE(shown, cells);
    // The whole row's sentence is the accessible text of the number column and the accessible
    // description of the mode column.
    QCOMPARE(model.index(row, 0).data(Qt::AccessibleTextRole).toString(), spoken);
    QCOMPARE(model.index(row, 3).data(Qt::AccessibleDescriptionRole).toString(), spoken);
    // The name column speaks as "Name " plus what it shows, which is "Name " alone for an empty
    // cell.
    QCOMPARE(model.index(row, 1).data(Qt::AccessibleTextRole).toString(), "Name " + cells[1]);
}

void TestChannelTableModel::editsHandedOn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("rxHz");
    QTest::addColumn<qint64>("txHz");
    QTest::addColumn<int>("mode");

    // Exactly ten characters are accepted, while the eleven-character row in editsRefused is
    // refused.
    QTest::newRow("name of ten") << int(TChannelTableModel::NameColumn) << "FT8 20M ab"
                                 << "FT8 20M ab" << qint64(14'074'000) << qint64(14'074'000) << int(kUsb);
    QTest::newRow("frequency with dots") << int(TChannelTableModel::FrequencyColumn) << "14.075.500"
                                         << "DIGI 20M" << qint64(14'075'500) << qint64(14'075'500) << int(kUsb);
    QTest::newRow("frequency plain") << int(TChannelTableModel::FrequencyColumn) << "7074000"
                                     << "DIGI 20M" << qint64(7'074'000) << qint64(7'074'000) << int(kUsb);
    // Lower case is accepted. Mode 0 is expected for LSB, while name and frequency stay as they
    // were.
    QTest::newRow("mode any case") << int(TChannelTableModel::ModeColumn) << "lsb"
                                   << "DIGI 20M" << qint64(14'074'000) << qint64(14'074'000) << 0;
}

void TestChannelTableModel::editsHandedOn()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    TChannelTableModel model;
    model.SetChannel(Filled(2, 14'074'000, kUsb, true, QStringLiteral("DIGI 20M")));
    QSignalSpy requested(&model, &TChannelTableModel::editRequested);
    QSignalSpy refused(&model, &TChannelTableModel::editRefused);
    const QModelIndex cell = model.index(TChannelTableModel::RowOf(2), column);
    QVERIFY(model.flags(cell) & Qt::ItemIsEditable);
    // The row waits for the channel read back: setData itself changes nothing.
    QVERIFY(!model.setData(cell, text));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(requested.count(), 1);
    const auto edited = requested.at(0).at(0).value<rig::TMemoryChannel>();
    QTEST(edited.name, "name");
    QTEST(edited.rx.frequencyHz, "rxHz");
    QTEST(edited.tx.frequencyHz, "txHz");
    QTEST(int(edited.rx.mode), "mode");
    // The data flag is kept from the stored channel whichever column was edited.
    QCOMPARE(edited.rx.data, true);
    QCOMPARE(model.Channel(2)->name, QStringLiteral("DIGI 20M"));
}

void TestChannelTableModel::editsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("name of eleven") << int(TChannelTableModel::NameColumn) << "ABCDEFGHIJK"
                                    << "Not written: channel 2: name 'ABCDEFGHIJK' is longer than 10 characters.";
    // The é is the fourth character, so the message reports position 4 (counted from 1).
    QTest::newRow("name not ASCII") << int(TChannelTableModel::NameColumn) << QString::fromUtf8("Caf\u00e9")
                                    << "Not written: channel 2: name has a character that is not printable ASCII "
                                       "at 4.";
    QTest::newRow("frequency word") << int(TChannelTableModel::FrequencyColumn) << "fourteen"
                                    << "'fourteen' is not a frequency: give it in hertz, as 14.074.000 or 14074000.";
    // Dots are read as group separators, so "14.074" becomes 14074 Hz, below the lower limit of
    // 30000.
    QTest::newRow("frequency out of range") << int(TChannelTableModel::FrequencyColumn) << "14.074"
                                            << "Not written: channel 2: rx_hz 14074 is outside 30000..74800000 Hz.";
    QTest::newRow("mode unknown") << int(TChannelTableModel::ModeColumn) << "XYZ"
                                  << "'XYZ' is not a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R).";
}

void TestChannelTableModel::editsRefused()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    TChannelTableModel model;
    model.SetChannel(Filled(2, 14'074'000, kUsb, true, QStringLiteral("DIGI 20M")));
    QSignalSpy requested(&model, &TChannelTableModel::editRequested);
    QSignalSpy refused(&model, &TChannelTableModel::editRefused);
    QVERIFY(!model.setData(model.index(TChannelTableModel::RowOf(2), column), text));
    QCOMPARE(requested.count(), 0);
    QCOMPARE(refused.count(), 1);
    // The refusal message is the signal's first argument.
    QTEST(refused.at(0).at(0).toString(), "message");
    // Refused whole, never cut to fit.
    QCOMPARE(model.Channel(2)->name, QStringLiteral("DIGI 20M"));
}

void TestChannelTableModel::onlyFilledChannelsEdit()
{
    TChannelTableModel model;
    model.SetChannel(Blank(5));
    // Channel 5, read as blank, and channel 6, never read, refuse edits in every column.
    for (int number : {5, 6})
        for (int column = 0; column < TChannelTableModel::kColumns; ++column)
            QVERIFY(!(model.flags(model.index(TChannelTableModel::RowOf(number), column)) & Qt::ItemIsEditable));
    QString why;
    // Edited gives the reason that setData only reports through the editRefused signal.
    QVERIFY(!model.Edited(5, TChannelTableModel::NameColumn, QStringLiteral("X"), &why));
    QCOMPARE(why, QStringLiteral("Channel 5 is blank or not read: store into it first."));
    model.SetChannel(Filled(6, 7'074'000, kUsb, true, QStringLiteral("DIGI 40M")));
    // The blank channel 5 counts as read, so reading 6 makes the count 2.
    QCOMPARE(model.ReadCount(), 2);
    QCOMPARE(model.ReadChannels().back().number, 6);
    // Forget drops every read channel, blank ones included.
    model.Forget();
    QCOMPARE(model.ReadCount(), 0);
}

// Supplies main with the Qt application object that the model and QSignalSpy need.
QTEST_MAIN(TestChannelTableModel)
#include "tst_channel_table_model.moc"
