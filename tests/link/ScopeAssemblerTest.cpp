// SPDX-License-Identifier: GPL-3.0-or-later
// The scope's waveform frames put back together: whole sweeps in each mode, edges below
// 0 Hz, clamped amplitudes, and the sweeps it must drop, each for its reason.
#include "link/ScopeAssembler.h"
#include "tests/link/ScopeFrames.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace civtest {
namespace {
using civtest::PrintTo;

using Drop = ScopeAssembler::Drop;

// A row's name as GoogleTest takes it: letters, digits and underscores.
template <class Row>
std::string rowName(const ::testing::TestParamInfo<Row>& row)
{
    // GoogleTest rejects other characters in a test name, so each one becomes an underscore:
    // "scroll-centre is sent as edges" turns into "scroll_centre_is_sent_as_edges". The cast to
    // unsigned char keeps std::isalnum defined for bytes above 127. Two rows whose names differ
    // only in punctuation would get the same name, so row names must stay distinct past that.
    std::string n = row.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// What the last sweep handed on must carry. The clamped field is the count of amplitudes the
// assembler lowered to the maximum in that sweep, not a flag.
struct Expected {
    rig::ScopeMode mode;
    qint64 lowHz;
    qint64 highHz;
    bool outOfRange;
    int clamped;
};

// The frames are built by a function, so each row makes its own fresh list when the test runs. The
// drops vector holds one reason per dropped sweep, and its length is the total drop count.
struct Case {
    std::string name;
    std::function<QList<QByteArray>()> frames;
    int assembled;
    std::vector<Drop> drops;       // one per dropped sweep, by reason
    std::optional<Expected> last;  // the last sweep handed on
};

// The sweep is taken by value, so the list a row gets from scopeSweep() is changed only in its
// copy. The rows pass list index i for division i + 1, so index 1 holds division 02.
QList<QByteArray> withDivision(QList<QByteArray> sweep, int index, const QByteArray& frame)
{
    sweep[index] = frame;
    return sweep;
}

// Also works on a copy. Removing index 10 takes away the last division; removing index 0 takes
// away the first one, which holds the mode and the edges.
QList<QByteArray> without(QList<QByteArray> sweep, int index)
{
    sweep.removeAt(index);
    return sweep;
}

// Division 02 of the usual sweep with one more or one fewer point.
QByteArray division2WithPoints(int points, int divisions = 11)
{
    // Every point has the value 20. The rows pass 49 and 51, one either side of the usual 50, to
    // change only the sweep's total.
    return scopeFrame(2, QByteArray(points, char(20)), divisions);
}

// These are the edges of the default sweep: a centre of 14,074,000 Hz and a half width of 25,000
// Hz give 14,074,000 − 25,000 = 14,049,000 and 14,074,000 + 25,000 = 14,099,000. "centre mode near
// 0 Hz" works the same way: 100,000 ± 500,000 gives −400,000 to 600,000, with outOfRange set.
const Expected kCentre{rig::ScopeMode::Centre, 14'049'000, 14'099'000, false, 0};

const std::vector<Case> kCases = {
    {"whole centre sweep", [] { return scopeSweep(); }, 1, {}, kCentre},
    {"whole sweep to the controller", [] { return scopeSweep(14'074'000, 25'000, 0xE0); }, 1, {}, kCentre},
    {"two sweeps back to back",
     [] { return scopeSweep() + scopeSweep(7'100'000, 2'500); },
     2,
     {},
     Expected{rig::ScopeMode::Centre, 7'097'500, 7'102'500, false, 0}},
    {"fixed edges",
     [] { return QList<QByteArray>{scopeFirst(0x01, 14'000'000, 14'350'000, false)} + scopeAmplitudeFrames(); },
     1,
     {},
     Expected{rig::ScopeMode::Fixed, 14'000'000, 14'350'000, false, 0}},
    {"scroll-centre is sent as edges",
     [] { return QList<QByteArray>{scopeFirst(0x02, 7'000'000, 7'100'000)} + scopeAmplitudeFrames(); },
     1,
     {},
     Expected{rig::ScopeMode::ScrollCentre, 7'000'000, 7'100'000, false, 0}},
    {"lower edge below 0 Hz, F digit",
     [] { return QList<QByteArray>{scopeFirst(0x02, -400'000, 600'000, true)} + scopeAmplitudeFrames(); },
     1,
     {},
     Expected{rig::ScopeMode::ScrollCentre, -400'000, 600'000, true, 0}},
    {"centre mode near 0 Hz",
     [] { return QList<QByteArray>{scopeFirst(0x00, 100'000, 500'000, true)} + scopeAmplitudeFrames(); },
     1,
     {},
     Expected{rig::ScopeMode::Centre, -400'000, 600'000, true, 0}},
    {"amplitudes above 160 clamped",
     [] {
         // 0xA1 is 161 and 0xFC is 252, both above 160, so exactly two points are lowered and the
         // row expects a clamped count of 2.
         QList<QByteArray> s = scopeSweep();
         s[3][9] = char(0xA1);
         s[3][10] = char(0xFC);
         return s;
     },
     1,
     {},
     Expected{rig::ScopeMode::Centre, 14'049'000, 14'099'000, false, 2}},
    {"a reply and a broadcast between two divisions do not count",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Both frames go in after division 05. The sweep must still be whole with no drop, which
         // shows that frames which are not waveform data neither break nor restart the sweep being
         // built.
         s.insert(5, QByteArray::fromHex("FEFEE09403004007140000FD"));
         s.insert(6, QByteArray::fromHex("FEFE0094010101FD"));
         return s;
     },
     1,
     {},
     kCentre},
    {"missing division", [] { return without(scopeSweep(), 4); }, 0, {Drop::Missing}, {}},
    {"missing last division, next sweep whole",
     [] { return without(scopeSweep(), 10) + scopeSweep(); },
     1,
     {Drop::Missing},
     kCentre},
    {"missing first division", [] { return without(scopeSweep(), 0); }, 0, {Drop::Missing}, {}},
    {"begun partway, then whole", [] { return scopeSweep().mid(6) + scopeSweep(); }, 1, {Drop::Missing}, kCentre},
    {"repeated division",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Division 04 comes twice in a row. The sweep is dropped as Repeated, and the divisions
         // after it do not make a sweep either, so none is assembled.
         s.insert(4, s[3]);
         return s;
     },
     0,
     {Drop::Repeated},
     {}},
    {"repeated first division, then the rest",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Unlike the row above, a doubled first division still lets the sweep through. The second
         // copy begins afresh and the rest completes it, giving one drop and one sweep.
         s.prepend(s[0]);
         return s;
     },
     1,
     {Drop::Repeated},
     kCentre},
    {"out of order, an earlier division again",
     [] {
         QList<QByteArray> s = scopeSweep();
         // A copy of division 02 comes after division 05. Going back in the order counts as
         // OutOfOrder, not Repeated.
         s.insert(5, s[1]);
         return s;
     },
     0,
     {Drop::OutOfOrder},
     {}},
    // The later one comes first: the one skipped is what is missing.
    {"two divisions swapped",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Only one drop is counted for the whole sweep, not one for each of the two misplaced
         // divisions.
         s.swapItemsAt(3, 4);
         return s;
     },
     0,
     {Drop::Missing},
     {}},
    {"changed division count",
     [] { return withDivision(scopeSweep(), 6, scopeFrame(7, QByteArray(50, char(1)), 12)); },
     0,
     {Drop::CountChanged},
     {}},
    {"one point short",
     [] { return withDivision(scopeSweep(), 1, division2WithPoints(49)); },
     0,
     {Drop::WrongTotal},
     {}},
    {"one point too many",
     [] { return withDivision(scopeSweep(), 1, division2WithPoints(51)); },
     0,
     {Drop::WrongTotal},
     {}},
    // Other counts a frame are taken as they come: only the sum must be right.
    {"uneven divisions adding up",
     [] {
         // Division 02 gets 60 points and division 03 gets 40. 60 + 40 = 100, the same as the two
         // 50-point divisions they replace, so the sweep's total is unchanged and it is accepted.
         QList<QByteArray> s = withDivision(scopeSweep(), 1, division2WithPoints(60));
         s[2] = scopeFrame(3, QByteArray(40, char(5)));
         return s;
     },
     1,
     {},
     kCentre},
    {"division number not packed decimal",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Byte 7 holds the division number. 0x0A has a low digit of A, which is not decimal, so
         // the frame is BadFrame and not an out-of-order division.
         s[5][7] = char(0x0A);
         return s;
     },
     0,
     {Drop::BadFrame},
     {}},
    {"division above the count",
     [] { return withDivision(scopeSweep(), 10, scopeFrame(12, QByteArray(25, char(1)))); },
     0,
     {Drop::BadFrame},
     {}},
    {"bad mode in the first division",
     [] { return QList<QByteArray>{scopeFirst(0x04, 14'074'000, 25'000)} + scopeAmplitudeFrames(); },
     0,
     {Drop::BadFrame},
     {}},
    {"F digit in a centre frequency",
     [] { return QList<QByteArray>{scopeFirst(0x00, -74'000, 25'000)} + scopeAmplitudeFrames(); },
     0,
     {Drop::BadFrame},
     {}},
    {"upper edge below the lower",
     [] { return QList<QByteArray>{scopeFirst(0x01, 14'350'000, 14'000'000)} + scopeAmplitudeFrames(); },
     0,
     {Drop::BadFrame},
     {}},
    {"first division too short",
     [] {
         QList<QByteArray> s = scopeSweep();
         // Removes the byte just before the FD, so the frame still ends in FD but is one byte
         // shorter than its header calls for.
         s[0].remove(s[0].size() - 2, 1);
         return s;
     },
     0,
     {Drop::BadFrame},
     {}},
    {"header cut short",
     [] { return withDivision(scopeSweep(), 3, QByteArray::fromHex("FEFE009427000004FD")); },
     0,
     {Drop::BadFrame},
     {}},
};

// Each row runs with its own assembler, so counters and partial sweeps never carry over from
// another row.
class ScopeAssemblerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScopeAssemblerTest, SweepsAndDrops)
{
    const Case& c = GetParam();
    ScopeAssembler assembler;
    std::vector<rig::TScopeSweep> sweeps;
    // The clock returns 1, 2, 3, … on each call. The timestamp check below holds only if it is
    // read once per sweep handed on: with two sweeps, the last is stamped 2.
    qint64 tick = 0;
    assembler.setClock([&tick] { return ++tick; });
    assembler.setSweepHandler([&sweeps](const rig::TScopeSweep& s) { sweeps.push_back(s); });
    for (const QByteArray& frame : c.frames())
        assembler.feed(frame);

    EXPECT_EQ(static_cast<int>(sweeps.size()), c.assembled);
    EXPECT_EQ(assembler.sweepsAssembled(), static_cast<quint64>(c.assembled));
    EXPECT_EQ(assembler.sweepsDropped(), c.drops.size());
    // Every reason up to Drop::Count is checked, so a drop filed under the wrong reason fails even
    // when the total is right.
    for (int why = 0; why < static_cast<int>(Drop::Count); ++why) {
        const auto reason = static_cast<Drop>(why);
        const auto expected = static_cast<quint64>(std::count(c.drops.begin(), c.drops.end(), reason));
        EXPECT_EQ(assembler.dropped(reason), expected) << "reason " << why;
    }
    // Rows with no last sweep end here, after the counters have been checked.
    if (!c.last)
        return;
    ASSERT_FALSE(sweeps.empty());
    const rig::TScopeSweep& s = sweeps.back();
    EXPECT_EQ(s.mode, c.last->mode);
    EXPECT_EQ(s.lowHz, c.last->lowHz);
    EXPECT_EQ(s.highHz, c.last->highHz);
    EXPECT_EQ(s.outOfRange, c.last->outOfRange);
    EXPECT_EQ(s.amplitudesClamped, c.last->clamped);
    // sweepsClamped counts sweeps, not points: two clamped points in one sweep still give 1.
    EXPECT_EQ(assembler.sweepsClamped(), c.last->clamped > 0 ? 1u : 0u);
    EXPECT_EQ(s.timestampNs, static_cast<qint64>(sweeps.size()));
    for (int i = 0; i < 475; ++i)
        EXPECT_LE(s.amplitudes[static_cast<std::size_t>(i)], rig::kScopeAmplitudeMax) << "point " << i;
}

INSTANTIATE_TEST_SUITE_P(Frames, ScopeAssemblerTest, ::testing::ValuesIn(kCases), rowName<Case>);

// Every point lands where the transceiver put it, lowest frequency first.
TEST(ScopeAssembler, PointsInOrder)
{
    // feed must return true for every frame of the sweep, which marks each one as taken as
    // waveform data.
    ScopeAssembler assembler;
    std::optional<rig::TScopeSweep> got;
    assembler.setSweepHandler([&got](const rig::TScopeSweep& s) { got = s; });
    for (const QByteArray& frame : scopeSweep())
        ASSERT_TRUE(assembler.feed(frame));
    ASSERT_TRUE(got);
    for (int i = 0; i < 475; ++i)
        ASSERT_EQ(got->amplitudes[static_cast<std::size_t>(i)], scopePoint(i)) << "point " << i;
    // Point 0 maps to the lower edge and point 474 to the upper edge, so the 475 points span the
    // edges end to end.
    EXPECT_EQ(got->hzAt(0), 14'049'000);
    EXPECT_EQ(got->hzAt(474), 14'099'000);
    EXPECT_EQ(got->centreHz(), 14'074'000);
    EXPECT_EQ(got->halfWidthHz(), 25'000);
}

struct Foreign {
    std::string name;
    QByteArray frame;
};

class ScopeFrameTest : public ::testing::TestWithParam<Foreign> {};

// Frames that are not waveform data of the transceiver are left alone, and a sweep
// around them comes through.
TEST_P(ScopeFrameTest, NotTaken)
{
    // Five divisions go in before the foreign frame, so it arrives while a sweep is half built.
    // That sweep must still come through with no drop.
    ScopeAssembler assembler;
    const QList<QByteArray> sweep = scopeSweep();
    for (int i = 0; i < 5; ++i)
        assembler.feed(sweep[i]);
    EXPECT_FALSE(assembler.feed(GetParam().frame));
    for (int i = 5; i < sweep.size(); ++i)
        assembler.feed(sweep[i]);
    EXPECT_EQ(assembler.sweepsAssembled(), 1u);
    EXPECT_EQ(assembler.sweepsDropped(), 0u);
}

// QByteArray::fromHex skips characters that are not hex, so the spaces in these strings add no
// bytes. The destination and source addresses come after the two FE bytes; the "another device"
// and "to another address" rows change one or the other.
INSTANTIATE_TEST_SUITE_P(
    Frames, ScopeFrameTest,
    ::testing::Values(Foreign{"reply", QByteArray::fromHex("FEFEE0942710 01FD")},
                      Foreign{"another device", scopeFrame(6, QByteArray(50, char(1)), 11, 0x00, 0x98)},
                      Foreign{"to another address", scopeFrame(6, QByteArray(50, char(1)), 11, 0x98)},
                      Foreign{"without its FD", scopeFrame(6, QByteArray(50, char(1))).chopped(1)},
                      Foreign{"scope setting", QByteArray::fromHex("FEFE00942714 0000FD")},
                      Foreign{"too short", QByteArray::fromHex("FEFE009427FD")}),
    rowName<Foreign>);

TEST(ScopeAssembler, ExpectedFrameLengths)
{
    // Nine bytes are enough to tell every frame's full length.
    const QList<QByteArray> sweep = scopeSweep();
    for (const QByteArray& frame : sweep)
        EXPECT_EQ(ScopeAssembler::ExpectedFrameLength(frame.left(9)), frame.size()) << frame.toHex().toStdString();
    // Before both division numbers are in, only the header and the FD are sure.
    EXPECT_EQ(ScopeAssembler::ExpectedFrameLength(sweep[3].left(8)), 10);
    // The joined bytes of one whole sweep must match the wire size the transceiver description
    // gives for a sweep.
    EXPECT_EQ(joined(sweep).size(), rig::Transceiver().scope.sweepWireBytes);
}

}  // namespace
}  // namespace civtest
