// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channels through the radio against the simulated transceiver: a channel is
// checked before a frame goes, read back after it, and an edit changes only what it
// names; a batch backs up first and stops at its first failure, saying what it did.
#include "radio/ChannelBatch.h"

#include "rig/ChannelCsv.h"
#include "tests/radio/SimRadioFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <set>

using civsim::Fault;

namespace {
using civtest::PrintTo;
using civtest::settled;
using civtest::SimRadioTest;
using civtest::waitUntil;

// A filled channel the table takes.
rig::TMemoryChannel filled(int number, const QString& name = QStringLiteral("TEST"))
{
    // One channel that passes the table's checks: not blank, 7.1 MHz in mode 0x03 (written as CW
    // in the channel CSV), and the transmit side a copy of the receive side.
    rig::TMemoryChannel c;
    c.number = number;
    c.blank = false;
    c.rx.frequencyHz = 7'100'000;
    c.rx.mode = 0x03;
    c.tx = c.rx;
    c.name = name;
    return c;
}

class RadioChannelsTest : public SimRadioTest {
protected:
    // The writes and clears of channel records among them.
    QStringList recordWrites() const
    {
        // Commands of eight characters or fewer are not counted, so only those carrying more than
        // "1A00" and four further characters are returned.
        QStringList out;
        for (const QString& c : commands())
            if (c.startsWith(QStringLiteral("1A00")) && c.size() > 8)
                out << c;
        return out;
    }
};

// ---- A channel the table refuses: nothing sent ----

struct BadField {
    // `spoil` breaks one field of a good channel; `field` is the text the failure detail must
    // contain.
    const char* name;
    std::function<void(rig::TMemoryChannel&)> spoil;
    const char* field;
};

class WriteRefusedTest : public RadioChannelsTest, public testing::WithParamInterface<BadField> {};

TEST_P(WriteRefusedTest, NothingIsSentAndTheFieldIsNamed)
{
    // Channel 12 starts empty on the simulator, so if it is still empty after the call, nothing
    // was stored, not even partly.
    rig::TMemoryChannel c = filled(12);
    GetParam().spoil(c);
    const TRadioOutcome o = settled(radio->WriteChannel(c));
    EXPECT_EQ(o.failure, TRadioFailure::Invalid);
    EXPECT_TRUE(o.detail.contains(QLatin1String(GetParam().field))) << o.detail.toStdString();
    EXPECT_TRUE(commands().isEmpty()) << commands().join(u' ').toStdString();
    EXPECT_FALSE(sim->memoryChannel(12).has_value());
}

// Rows: mode 0x06, filter 4, select mark 4, a name of eleven characters, a name with a non-ASCII
// letter, and channel 102.
INSTANTIATE_TEST_SUITE_P(
    Radio, WriteRefusedTest,
    testing::Values(
        BadField{"no_mode", [](rig::TMemoryChannel& c) { c.rx.mode = 0x06; }, "rx_mode"},
        BadField{"filter_4", [](rig::TMemoryChannel& c) { c.tx.filter = 4; }, "tx_filter"},
        BadField{"select_mark_4", [](rig::TMemoryChannel& c) { c.selectMark = 4; }, "select"},
        BadField{"name_too_long", [](rig::TMemoryChannel& c) { c.name = QStringLiteral("ELEVEN CHRS"); }, "name"},
        BadField{"name_not_ascii", [](rig::TMemoryChannel& c) { c.name = QStringLiteral("CAF\u00c9"); }, "name"},
        BadField{"no_channel", [](rig::TMemoryChannel& c) { c.number = 102; }, "channel"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- A read-back that differs ----

struct Corrupted {
    // `write` starts one write or edit on the radio; `detail` is the exact failure text expected.
    const char* name;
    std::function<TRadioFuture<TRadioOutcome>(TRadio&)> write;
    const char* detail;
};

class ReadBackTest : public RadioChannelsTest, public testing::WithParamInterface<Corrupted> {};

TEST_P(ReadBackTest, ADifferenceIsAFailureNamingChannelAndField)
{
    // With MemoryWriteCorrupt the simulator keeps each record it is given wrongly, so every
    // read-back after a write differs.
    sim->setFault(Fault::MemoryWriteCorrupt, true);
    const TRadioOutcome o = settled(GetParam().write(*radio));
    EXPECT_EQ(o.failure, TRadioFailure::Mismatch);
    EXPECT_EQ(o.detail, QLatin1String(GetParam().detail));
}

// Channel 101 is named "P2" in the detail, so the text uses the channel's label rather than its
// number; the edit changes a frequency yet the first difference reported is still the name.
INSTANTIATE_TEST_SUITE_P(
    Radio, ReadBackTest,
    testing::Values(Corrupted{"write", [](TRadio& r) { return r.WriteChannel(filled(12)); },
                              "channel 12: name differs after writing"},
                    Corrupted{"write_scan_edge", [](TRadio& r) { return r.WriteChannel(filled(101)); },
                              "channel P2: name differs after writing"},
                    Corrupted{"edit",
                              [](TRadio& r) {
                                  return r.EditChannel(1, [](rig::TMemoryChannel& c) { c.rx.frequencyHz = 7'075'000; });
                              },
                              "channel 1: name differs after writing"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RadioChannelsTest, AGoodWriteReadsBackAsWritten)
{
    const rig::TMemoryChannel c = filled(12, QStringLiteral("CW 40"));
    // The written channel must come back with no field differing, as `ChannelDifferences` reports
    // none.
    ASSERT_TRUE(settled(radio->WriteChannel(c)).ok());
    const TRadioResult<rig::TMemoryChannel> back = settled(radio->ReadChannel(12));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(rig::ChannelDifferences(c, back.value).isEmpty());
    // Written once, read back once.
    EXPECT_EQ(recordWrites().size(), 1);
}

TEST_F(RadioChannelsTest, ClearLeavesTheChannelBlank)
{
    // Channel 2 holds a record on the simulator before the clear, so the test sees a real change.
    ASSERT_TRUE(sim->memoryChannel(2).has_value());
    ASSERT_TRUE(settled(radio->ClearChannel(2)).ok());
    EXPECT_FALSE(sim->memoryChannel(2).has_value());
    const TRadioResult<rig::TMemoryChannel> back = settled(radio->ReadChannel(2));
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.value.blank);
}

TEST_F(RadioChannelsTest, NoChannelIsInvalidWithNothingSent)
{
    // Channel 0 and channel 102 lie outside the table, and each call is refused before any command
    // is sent.
    const TRadioResult<rig::TMemoryChannel> r = settled(radio->ReadChannel(0));
    EXPECT_EQ(r.failure, TRadioFailure::Invalid);
    EXPECT_EQ(settled(radio->ClearChannel(102)).failure, TRadioFailure::Invalid);
    EXPECT_EQ(settled(radio->SelectChannel(0)).failure, TRadioFailure::Invalid);
    EXPECT_TRUE(commands().isEmpty());
}

// ---- An edit changes what it names, and no other byte ----

struct Edit {
    const char* name;
    int channel;
    std::function<void(rig::TMemoryChannel&)> edit;
    // Indexes into the channel record that this edit is allowed to change.
    std::set<int> bytes;  // the record's bytes it may change
};

class EditTest : public RadioChannelsTest, public testing::WithParamInterface<Edit> {};

TEST_P(EditTest, EveryOtherByteIsWrittenBackAsRead)
{
    const Edit& e = GetParam();
    const std::optional<QByteArray> before = sim->memoryChannel(e.channel);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(settled(radio->EditChannel(e.channel, e.edit)).ok());
    const std::optional<QByteArray> after = sim->memoryChannel(e.channel);
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->size(), before->size());
    // Every byte outside the allowed set must match the one read before, and at least one inside
    // it must differ, so an edit that changed nothing would fail too.
    bool changed = false;
    for (int i = 0; i < before->size(); ++i) {
        if (e.bytes.count(i))
            changed = changed || before->at(i) != after->at(i);
        else
            EXPECT_EQ(before->at(i), after->at(i)) << "byte " << i;
    }
    EXPECT_TRUE(changed);
}

// The transmit tone lies at 23..25, inside the transmit block 15..28; split and select mark share
// byte 0.
INSTANTIATE_TEST_SUITE_P(
    Radio, EditTest,
    testing::Values(
        // Record bytes: 0 split/select, 1..14 receive, 15..28 transmit, 29..38 name.
        Edit{"receive_frequency", 4, [](rig::TMemoryChannel& c) { c.rx.frequencyHz = 29'640'000; }, {1, 2, 3, 4, 5}},
        Edit{"name",
             4,
             [](rig::TMemoryChannel& c) { c.name = QStringLiteral("RPT 2"); },
             {29, 30, 31, 32, 33, 34, 35, 36, 37, 38}},
        Edit{"split_off", 4, [](rig::TMemoryChannel& c) { c.split = false; }, {0}},
        Edit{"transmit_tone", 4, [](rig::TMemoryChannel& c) { c.tx.repeaterToneDeciHz = 1000; }, {23, 24, 25}},
        Edit{"select_mark", 1, [](rig::TMemoryChannel& c) { c.selectMark = 2; }, {0}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RadioChannelsTest, AnEditThatChangesNothingWritesNothing)
{
    // A no-op edit must end without any record being written.
    ASSERT_TRUE(settled(radio->EditChannel(4, [](rig::TMemoryChannel&) {})).ok());
    EXPECT_TRUE(recordWrites().isEmpty()) << recordWrites().join(u' ').toStdString();
}

TEST_F(RadioChannelsTest, AnEditThatMovesTheChannelIsInvalid)
{
    // Changing the channel number inside an edit is refused, and no record is written.
    const TRadioOutcome o = settled(radio->EditChannel(4, [](rig::TMemoryChannel& c) { c.number = 5; }));
    EXPECT_EQ(o.failure, TRadioFailure::Invalid);
    EXPECT_TRUE(recordWrites().isEmpty());
}

// ---- Batches ----

class ChannelBatchTest : public RadioChannelsTest {
protected:
    // Both handlers are connected before `Start`, so no report or progress is missed; with no
    // report in time an empty report is returned and the wait's failure is already recorded.
    TChannelBatchReport run(TChannelBatch& batch, const std::function<void(int)>& onProgress = {})
    {
        std::optional<TChannelBatchReport> report;
        QObject::connect(&batch, &TChannelBatch::finished, [&](const TChannelBatchReport& r) { report = r; });
        if (onProgress)
            QObject::connect(&batch, &TChannelBatch::progress, [&](int done, int) { onProgress(done); });
        // Backups go into a folder under the test's temporary directory, which the batch has to
        // create.
        batch.SetBackupFolder(backups.path() + QStringLiteral("/backups"));
        batch.Start();
        EXPECT_TRUE(waitUntil([&] { return report.has_value(); }));
        return report.value_or(TChannelBatchReport{});
    }

    QTemporaryDir backups;
};

TEST_F(ChannelBatchTest, ABadRowWritesNothing)
{
    // Filter 0 makes channel 11 invalid; the whole batch is refused before any frame, and all
    // three channels are listed as not written, in their order.
    rig::TMemoryChannel bad = filled(11);
    bad.rx.filter = 0;
    TChannelBatch batch(*radio, {filled(10), bad, filled(12)});
    const TChannelBatchReport r = run(batch);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("rx_filter"))) << r.error.toStdString();
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_EQ(r.notWritten, (QStringList{"10", "11", "12"}));
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(ChannelBatchTest, ACsvWithOneBadRowIsNoImport)
{
    QString csv = rig::ChannelsToCsv(std::vector<rig::TMemoryChannel>{filled(10), filled(11)});
    // Only channel 11's mode is replaced with "XYZ"; the import refuses the whole file, even the
    // good row for channel 10.
    csv.replace(QStringLiteral("\n11,TEST,7100000,CW,1"), QStringLiteral("\n11,TEST,7100000,XYZ,1"));
    const rig::ChannelCsvImport parsed = rig::ChannelsFromCsv(csv);
    EXPECT_FALSE(parsed.ok());
    EXPECT_TRUE(parsed.channels.empty());
}

TEST_F(ChannelBatchTest, AFailureHalfWayNamesWhatWasWritten)
{
    TChannelBatch batch(*radio, {filled(10), filled(11, QStringLiteral("B")), filled(12)});
    // Three backup reads, then the first write: then the transceiver starts keeping
    // what it is given wrongly.
    const TChannelBatchReport r = run(batch, [&](int done) {
        // With three channels, done reaches 4 after the write of channel 10; from then on 11 fails
        // its read-back and 12 is never tried.
        if (done == 4)
            sim->setFault(Fault::MemoryWriteCorrupt, true);
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.written, QStringList{"10"});
    EXPECT_EQ(r.notWritten, (QStringList{"11", "12"}));
    EXPECT_EQ(r.error, QStringLiteral("channel 11: name differs after writing"));
    EXPECT_FALSE(sim->memoryChannel(12).has_value());
}

TEST_F(ChannelBatchTest, TheBackupHoldsWhatTheChannelsHeld)
{
    // The channels are read before the clearing so the backup can be compared field by field with
    // what they held.
    std::vector<rig::TMemoryChannel> before;
    for (int n : {1, 4, 30})
        before.push_back(settled(radio->ReadChannel(n)).value);
    TChannelBatch batch(*radio, TChannelBatch::Clearing({1, 4, 30}));
    const TChannelBatchReport r = run(batch);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.written, (QStringList{"1", "4", "30"}));
    EXPECT_FALSE(sim->memoryChannel(1).has_value());
    EXPECT_FALSE(sim->memoryChannel(4).has_value());
    QFile file(r.backupPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << r.backupPath.toStdString();
    const rig::ChannelCsvImport saved = rig::ChannelsFromCsv(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    ASSERT_EQ(saved.channels.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(rig::ChannelDifferences(before[i], saved.channels[i]).isEmpty()) << i;
    // The backup file is named with the "channels-" prefix in the backup folder.
    EXPECT_TRUE(QFileInfo(r.backupPath).fileName().startsWith(QStringLiteral("channels-")));
}

TEST_F(ChannelBatchTest, NoBackupNoWrite)
{
    // A file where the folder would be.
    QFile blocker(backups.path() + QStringLiteral("/backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TChannelBatch batch(*radio, {filled(10)});
    const TChannelBatchReport r = run(batch);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("no backup, so nothing was written"))) << r.error.toStdString();
    EXPECT_TRUE(r.backupPath.isEmpty());
    EXPECT_TRUE(recordWrites().isEmpty());
    EXPECT_FALSE(sim->memoryChannel(10).has_value());
}

}  // namespace
