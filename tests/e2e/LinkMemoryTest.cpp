// SPDX-License-Identifier: GPL-3.0-or-later
// Memory channels over the real serial line against the simulator: read, write, clear,
// select, memory mode, memory to VFO and back, and records refused on either side.
#include "tests/e2e/PtyLinkFixture.h"

#include "rig/MemoryChannel.h"

namespace {

using civsim::Fault;
using rig::ChannelSide;
using rig::TMemoryChannel;
using rig::ToneType;

// A split channel whose two sides differ in everything but the mode, with select mark 2 and a
// name, so a round trip shows any field mixed up between the sides.
TMemoryChannel repeater(int number)
{
    TMemoryChannel c;
    c.number = number;
    c.blank = false;
    c.split = true;
    c.selectMark = 2;
    c.rx = ChannelSide{29'620'000, 0x05, 2, false, ToneType::Tsql, 885, 1230};
    c.tx = ChannelSide{29'520'000, 0x05, 1, true, ToneType::Tone, 670, 2541};
    c.name = QStringLiteral("10M RPT");
    return c;
}

// Encodes with the link's own encoder and copies the result into a QByteArray, either to compare
// with what the simulator stored or to corrupt one byte.
QByteArray recordBytes(const TMemoryChannel& c)
{
    const rig::ChannelRecord r = rig::EncodeChannelRecord(c);
    return QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size()));
}

// Channel numbers go out as four BCD digits after 1A 00, so channel 101 is 0101. An empty channel
// reads as a value marked blank, not as a failure.
TEST_F(PtyLinkTest, ReadsTheChannelsTheTransceiverStartsWith)
{
    const auto digi = port->ReadMemoryChannel(1);
    ASSERT_TRUE(digi) << port->LastChannelError().toStdString();
    EXPECT_FALSE(digi->blank);
    EXPECT_EQ(digi->name, "DIGI 40M");
    EXPECT_EQ(digi->rx, (ChannelSide{7'074'000, 0x01, 1, true, ToneType::None, 885, 885}));
    EXPECT_EQ(digi->tx, digi->rx);
    EXPECT_FALSE(digi->split);

    const auto rpt = port->ReadMemoryChannel(4);
    ASSERT_TRUE(rpt) << port->LastChannelError().toStdString();
    EXPECT_EQ(rpt->name, "10M RPT");
    EXPECT_TRUE(rpt->split);
    EXPECT_EQ(rpt->rx.frequencyHz, 29'620'000);
    EXPECT_EQ(rpt->tx, (ChannelSide{29'520'000, 0x05, 1, false, ToneType::Tone, 885, 885}));

    const auto blank = port->ReadMemoryChannel(101);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->blank);
    // Each read answered at the first attempt, the blank one too.
    EXPECT_EQ(sim->frameLog(), (QStringList{"FEFE94E01A000001FD", "FEFE94E01A000004FD", "FEFE94E01A000101FD"}));
}

// The stored bytes must equal the encoder's output. The write, the read, the clear and the second
// read take exactly one frame each, four in all.
TEST_F(PtyLinkTest, WritesAChannelReadsItBackAndClearsIt)
{
    const TMemoryChannel c = repeater(12);
    ASSERT_TRUE(port->WriteMemoryChannel(c));
    EXPECT_EQ(sim->memoryChannel(12).value_or(QByteArray()).toHex().toUpper(), recordBytes(c).toHex().toUpper());
    const auto back = port->ReadMemoryChannel(12);
    ASSERT_TRUE(back) << port->LastChannelError().toStdString();
    EXPECT_EQ(rig::ChannelDifferences(*back, c), QStringList());

    ASSERT_TRUE(port->ClearMemoryChannel(12));
    EXPECT_FALSE(sim->memoryChannel(12));
    const auto cleared = port->ReadMemoryChannel(12);
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->blank);
    EXPECT_EQ(sim->frameLog().size(), 4);
}

// Selecting sends 08 with the number, memory mode sends 08 alone, and memory to VFO sends 0A.
// Loading channel 4 leaves memory mode and puts its receive side on the VFO, with split on and the
// transmit side on the other VFO.
TEST_F(PtyLinkTest, SelectsAChannelAndLoadsItIntoTheVfo)
{
    ASSERT_TRUE(port->SelectMemoryChannel(4));
    EXPECT_EQ(sim->selectedChannel(), 4);
    ASSERT_TRUE(port->SelectMemoryMode());
    EXPECT_TRUE(sim->memoryMode());
    ASSERT_TRUE(port->MemoryToVFO());
    EXPECT_FALSE(sim->memoryMode());
    EXPECT_EQ(sim->frequencyHz(), 29'620'000);
    EXPECT_EQ(sim->mode(), 0x05);
    EXPECT_TRUE(sim->split());
    EXPECT_EQ(sim->unselectedFrequencyHz(), 29'520'000);
    ASSERT_TRUE(port->SelectMemoryMode());
    ASSERT_TRUE(port->SelectVFOA());
    EXPECT_FALSE(sim->memoryMode());
    EXPECT_EQ(sim->frameLog(),
              (QStringList{"FEFE94E0080004FD", "FEFE94E008FD", "FEFE94E00AFD", "FEFE94E008FD", "FEFE94E00700FD"}));
}

// VFO to memory stores the current VFO in channel 100. Once that channel is cleared, memory to VFO
// is refused.
TEST_F(PtyLinkTest, StoresTheVfoInTheSelectedChannelAndClearsIt)
{
    ASSERT_TRUE(port->SelectMemoryChannel(100));
    ASSERT_TRUE(port->VFOToMemory());
    const auto stored = port->ReadMemoryChannel(100);
    ASSERT_TRUE(stored) << port->LastChannelError().toStdString();
    EXPECT_FALSE(stored->blank);
    EXPECT_EQ(stored->rx.frequencyHz, sim->frequencyHz());
    EXPECT_EQ(stored->rx.mode, sim->mode());
    ASSERT_TRUE(port->ClearSelectedChannel());
    EXPECT_FALSE(sim->memoryChannel(100));
    // Nothing left to load.
    EXPECT_FALSE(port->MemoryToVFO());
    EXPECT_TRUE(port->LastReplyRefused());
}

// The transmit side at 50.313 MHz lies outside 1.8 to 30 MHz. The simulator refuses the single
// write frame and stores nothing.
TEST_F(PtyLinkTest, AChannelTheTransceiverCannotTuneIsRefused)
{
    sim->setFrequencyRange(1'800'000, 30'000'000);
    TMemoryChannel c = repeater(12);
    c.tx.frequencyHz = 50'313'000;
    EXPECT_FALSE(port->WriteMemoryChannel(c));
    EXPECT_TRUE(port->LastReplyRefused());
    EXPECT_FALSE(sim->memoryChannel(12));
    EXPECT_EQ(sim->frameLog().size(), 1);
}

// The simulator stores the bad bytes as given, and the link rejects the decoded record itself.
// LastReplyRefused therefore stays false, and the read is not retried.
TEST_F(PtyLinkTest, ARecordWithAFieldOutOfRangeIsNotTaken)
{
    QByteArray bad = recordBytes(repeater(7));
    bad[20] = char(0x06);  // the transmit side's mode
    ASSERT_TRUE(sim->setMemoryChannel(7, bad));
    EXPECT_FALSE(port->ReadMemoryChannel(7));
    EXPECT_FALSE(port->LastReplyRefused());
    EXPECT_EQ(port->LastChannelError(),
              "channel 7: reply refused: tx_mode 06 is not a mode (LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R)");
    EXPECT_EQ(sim->frameLog().size(), 1);
}

// With this fault the write is reported done, but the read back differs from what was sent only in
// the name.
TEST_F(PtyLinkTest, AWriteStoredWrongShowsInTheReadBack)
{
    sim->setFault(Fault::MemoryWriteCorrupt, true);
    const TMemoryChannel c = repeater(30);
    ASSERT_TRUE(port->WriteMemoryChannel(c));
    const auto back = port->ReadMemoryChannel(30);
    ASSERT_TRUE(back) << port->LastChannelError().toStdString();
    EXPECT_EQ(rig::ChannelDifferences(c, *back), QStringList{"name"});
}

}  // namespace
