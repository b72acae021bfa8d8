// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's spectrum scope through a raw descriptor on its line: every setting set,
// read back and refused as the transceiver does; sweeps of 11 frames with what they show;
// replies between two frames of a sweep; and the faults that spoil a sweep.
#include "tests/sim/SimFixture.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using civsim::Fault;

namespace {
using civtest::PrintTo;

// One exchange of a script: the hex of a command sent to the simulator and the hex of the whole
// reply awaited for it.
struct Step {
    const char* command;
    const char* reply;
};

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
};

// The short replies the scripts await after a set: FB where the setting is taken, FA where it is
// refused.
constexpr const char* FB = "FEFEE094FBFD";
constexpr const char* FA = "FEFEE094FAFD";

// Each script sets a value, reads it back and tries values that must be refused. The last Span
// step reads back the 500 kHz accepted before the four refusals, so a refused set leaves the value
// unchanged.
const ScriptCase kScripts[] = {
    {"ScopeAndOutputOnOff",
     {{"FEFE94E02710FD", "FEFEE094271000FD"},
      {"FEFE94E0271001FD", FB},
      {"FEFE94E02710FD", "FEFEE094271001FD"},
      {"FEFE94E0271000FD", FB},
      {"FEFE94E02711FD", "FEFEE094271100FD"},
      {"FEFE94E0271102FD", FA},
      {"FEFE94E027100100FD", FA}}},
    {"Mode",
     {{"FEFE94E0271400FD", "FEFEE09427140000FD"},
      {"FEFE94E027140003FD", FB},
      {"FEFE94E0271400FD", "FEFEE09427140003FD"},
      {"FEFE94E027140004FD", FA},
      {"FEFE94E027140101FD", FA}}},
    {"Span",
     {{"FEFE94E0271500FD", "FEFEE0942715000050020000FD"},
      {"FEFE94E02715000025000000FD", FB},
      {"FEFE94E0271500FD", "FEFEE0942715000025000000FD"},
      {"FEFE94E02715000000500000FD", FB},
      {"FEFE94E0271500FD", "FEFEE0942715000000500000FD"},
      // 2 kHz, 125.5 kHz (digits it takes, no span of its), 1 MHz, not decimal.
      {"FEFE94E02715000020000000FD", FA},
      {"FEFE94E02715000055120000FD", FA},
      {"FEFE94E02715000000000100FD", FA},
      {"FEFE94E027150000A0000000FD", FA},
      {"FEFE94E0271500FD", "FEFEE0942715000000500000FD"}}},
    {"Speed",
     {{"FEFE94E0271A00FD", "FEFEE094271A0000FD"},
      {"FEFE94E0271A0002FD", FB},
      {"FEFE94E0271A00FD", "FEFEE094271A0002FD"},
      {"FEFE94E0271A0003FD", FA}}},
    {"Hold", {{"FEFE94E027170001FD", FB}, {"FEFE94E0271700FD", "FEFEE09427170001FD"}, {"FEFE94E027170002FD", FA}}},
    {"ReferenceLevel",
     {{"FEFE94E0271900FD", "FEFEE0942719000000"
                           "00FD"},
      {"FEFE94E0271900010501FD", FB},
      {"FEFE94E0271900FD", "FEFEE0942719000105"
                           "01FD"},
      {"FEFE94E0271900020000FD", FB},
      {"FEFE94E0271900FD", "FEFEE0942719000200"
                           "00FD"},
      // 20.5 dB, 0.7 dB (off the step), a sign of 02, not decimal.
      {"FEFE94E0271900020500FD", FA},
      {"FEFE94E0271900000700FD", FA},
      {"FEFE94E0271900010002FD", FA},
      {"FEFE94E02719000A0000FD", FA}}},
    {"FixedEdge",
     {{"FEFE94E0271600FD", "FEFEE09427160001FD"},
      {"FEFE94E027160004FD", FB},
      {"FEFE94E0271600FD", "FEFEE09427160004FD"},
      {"FEFE94E027160000FD", FA},
      {"FEFE94E027160005FD", FA}}},
    {"OtherScopeCommands", {{"FEFE94E027FD", FA}, {"FEFE94E02700FD", FA}, {"FEFE94E0271B00FD", FA}}},
};

class ScopeScriptTest : public SimTest, public ::testing::WithParamInterface<ScriptCase> {};

// Each reply is read at the length of the awaited one, so a short answer times out into a
// mismatch. Both sides are upper-case hex so they compare as text.
TEST_P(ScopeScriptTest, EveryExchangeGetsItsReply)
{
    for (const Step& step : GetParam().steps) {
        const QByteArray expected = fromHex(step.reply);
        EXPECT_EQ(line->exchange(step.command, int(expected.size())).toHex().toUpper(), expected.toHex().toUpper())
            << step.command;
    }
    // After the last exchange the line must stay silent for 50 ms, so any extra or repeated reply
    // left unread fails here.
    EXPECT_TRUE(line->readFor(50).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scope, ScopeScriptTest, ::testing::ValuesIn(kScripts), RowName{});

// Sets every scope setting over the line, each answered with the six-byte accept, then reads them
// from the simulator's state rather than over the line.
TEST_F(SimTest, ScopeSettingsShowInTheState)
{
    EXPECT_EQ(line->exchange("FEFE94E0271001FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E027140002FD", 6), kAccepted);
    // The span field 00 00 10 00 00, least significant byte first, is 100,000 Hz.
    EXPECT_EQ(line->exchange("FEFE94E02715000000100000FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E0271A0001FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E027170001FD", 6), kAccepted);
    // The reference digits 0050 with sign byte 01 show as -50 tenths of a dB.
    EXPECT_EQ(line->exchange("FEFE94E0271900005001FD", 6), kAccepted);
    EXPECT_EQ(line->exchange("FEFE94E027160003FD", 6), kAccepted);
    EXPECT_TRUE(sim->scopeOn());
    EXPECT_FALSE(sim->scopeOutput());
    EXPECT_EQ(sim->scopeMode(), 0x02);
    EXPECT_EQ(sim->scopeSpanHz(), 100'000);
    EXPECT_EQ(sim->scopeSpeed(), 0x01);
    EXPECT_TRUE(sim->scopeHold());
    EXPECT_EQ(sim->scopeReferenceTenthsDb(), -50);
    EXPECT_EQ(sim->scopeFixedEdge(), 3);
    EXPECT_EQ(sim->scopeSweepsSent(), 0u);  // the output is off
}

// ---- Sweeps ------------------------------------------------------------------------

// The frames of a byte stream, each whole from FE FE to FD.
QList<QByteArray> framesOf(const QByteArray& bytes)
{
    QList<QByteArray> frames;
    qsizetype start = -1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A frame begins at the first FE FE pair met outside a frame, so bytes before it, such as
        // a frame cut at the start of the buffer, are skipped.
        if (start < 0 && i + 1 < bytes.size() && quint8(bytes[i]) == 0xFE && quint8(bytes[i + 1]) == 0xFE)
            start = i;
        // It ends at the first FD after its start. A frame with no FD yet is not returned, which
        // is why sweeps passes only bytes up to the last FD.
        if (start >= 0 && quint8(bytes[i]) == 0xFD) {
            frames.append(bytes.mid(start, i - start + 1));
            start = -1;
        }
    }
    return frames;
}

bool isScope(const QByteArray& f)
{
    // Scope data is command 27 with sub-command 00 at bytes 4 and 5. At least ten bytes keeps the
    // reads of bytes 7 to 9 in range and rules out the six-byte replies.
    return f.size() >= 10 && quint8(f[4]) == 0x27 && quint8(f[5]) == 0x00;
}

int divisionOf(const QByteArray& f)
{
    // Packed decimal in byte 7: 0x11 reads as 11, and 0xAA reads as 110, outside 1..11.
    const quint8 b = quint8(f[7]);
    return (b >> 4) * 10 + (b & 0x0F);
}

qint64 hzOf(const QByteArray& f, int at)
{
    // Five bytes of packed decimal, least significant byte first, read from the top byte down: 00
    // 00 10 07 00 gives 7,100,000 Hz. An F digit would read as 15, so below-zero fields are
    // compared as raw bytes instead.
    qint64 hz = 0;
    for (int i = at + 4; i >= at; --i)
        hz = hz * 100 + ((quint8(f[i]) >> 4) & 0x0F) * 10 + (quint8(f[i]) & 0x0F);
    return hz;
}

// The next `count` whole sweeps (frames 01..11 in order), from the first division 01 on.
QList<QList<QByteArray>> sweeps(RawSlave& line, int count, int timeoutMs = 5000)
{
    QList<QList<QByteArray>> out;
    QList<QByteArray> current;
    QByteArray pending;
    const auto start = SteadyClock::now();
    while (out.size() < count && msSince(start) < timeoutMs) {
        // Reads in 20 ms windows and parses only up to the last FD. The unfinished tail stays in
        // pending for the next round, so a frame split across two reads is still seen whole.
        pending += line.readFor(20);
        const qsizetype end = pending.lastIndexOf(char(0xFD));
        if (end < 0)
            continue;
        for (const QByteArray& f : framesOf(pending.left(end + 1))) {
            if (!isScope(f))
                continue;
            // A division 01 starts a new sweep and drops any partial one collected before it.
            if (divisionOf(f) == 1)
                current.clear();
            current.append(f);
            // A run counts at division 11 only if it began at division 01, so a sweep joined in
            // the middle is never returned.
            if (divisionOf(f) == 11 && quint8(current.front()[7]) == 0x01) {
                out.append(current);
                current.clear();
            }
        }
        pending.remove(0, end + 1);
    }
    return out;
}

QByteArray amplitudesOf(const QList<QByteArray>& sweep)
{
    QByteArray a;
    // Division 01 holds the frequency fields, not amplitudes. Each later frame has nine header
    // bytes, then its amplitudes, then FD: 9 frames of 50 plus 25 from the 35-byte division 11
    // give 475 points.
    for (const QByteArray& f : sweep.mid(1))
        a += f.mid(9, f.size() - 10);
    return a;
}

// The point of a sweep from low to high nearest to `hz`.
int pointOf(qint64 hz, qint64 low, qint64 high)
{
    // A linear map onto points 0..474, rounded: 14,090,000 Hz between 14,049,000 and 14,099,000
    // gives 41,000 × 474 / 50,000 = 388.7, so point 389.
    return int(std::lround(double(hz - low) * 474.0 / double(high - low)));
}

TEST_F(SimTest, SweepsOfElevenFrames)
{
    sim->addSignal(14'090'000, 130);
    sim->setScope(true, true);
    // Two sweeps are taken: the second is checked, and the first shows that the noise differs
    // between sweeps.
    const auto got = sweeps(*line, 2);
    ASSERT_EQ(got.size(), 2);
    const QList<QByteArray>& s = got[1];
    ASSERT_EQ(s.size(), 11);
    std::vector<int> lengths;
    for (int d = 0; d < 11; ++d) {
        EXPECT_EQ(divisionOf(s[d]), d + 1);
        EXPECT_EQ(quint8(s[d][2]), 0x00) << "to every listener";
        EXPECT_EQ(quint8(s[d][3]), 0x94);
        EXPECT_EQ(quint8(s[d][8]), 0x11) << "of 11 divisions";
        lengths.push_back(int(s[d].size()));
    }
    // Division 01 has 22 bytes: nine header bytes, the mode byte, two five-byte frequency fields,
    // the out-of-range byte and FD. Divisions 02..10 have 60 bytes each and division 11 has 35.
    EXPECT_EQ(lengths, (std::vector<int>{22, 60, 60, 60, 60, 60, 60, 60, 60, 60, 35}));
    // Centre mode: the tuned frequency and the half-width, in range.
    EXPECT_EQ(quint8(s[0][9]), 0x00);
    // Centre 14,074,000 and half-width 25,000 give the view 14,049,000..14,099,000, the bounds
    // pointOf uses below.
    EXPECT_EQ(hzOf(s[0], 10), 14'074'000);
    EXPECT_EQ(hzOf(s[0], 15), 25'000);
    EXPECT_EQ(quint8(s[0][20]), 0x00);

    const QByteArray a = amplitudesOf(s);
    ASSERT_EQ(a.size(), 475);
    const qint64 low = 14'049'000, high = 14'099'000;
    const int carrier = pointOf(14'075'500, low, high);
    const int signal = pointOf(14'090'000, low, high);
    // A peak may sit up to 12 below its level because of the noise, and no point may pass 160.
    EXPECT_GE(quint8(a[carrier]), civsim::kScopeCarrierLevel - 12);
    EXPECT_GE(quint8(a[signal]), 130 - 12);
    // Far from both: the noise floor, moving a little.
    for (int p : {10, 100, 200, 420})
        EXPECT_LE(quint8(a[p]), civsim::kScopeNoiseFloor + 6) << "point " << p;
    for (char b : a)
        EXPECT_LE(quint8(b), 160);
    EXPECT_NE(amplitudesOf(got[0]), a) << "the noise moves";
    EXPECT_GE(sim->scopeSweepsSent(), 2u);
}

TEST_F(SimTest, TransmitterShowsOnTheScope)
{
    sim->setScope(true, true);
    sim->setTransmitting(true);
    const auto got = sweeps(*line, 1);
    ASSERT_EQ(got.size(), 1);
    const QByteArray a = amplitudesOf(got[0]);
    // With the transmitter on, the point for 14,075,000 Hz (246) must show exactly the transmit
    // level.
    EXPECT_EQ(quint8(a[pointOf(14'075'000, 14'049'000, 14'099'000)]), civsim::kScopeTransmitLevel);
}

struct EdgeCase {
    const char* name;
    qint64 tunedHz;
    const char* commands[2];  // mode, span
    quint8 mode;
    // Kept as raw bytes because a scroll edge below zero carries an F digit that hzOf would
    // misread.
    QByteArray lowField;  // as sent, least significant byte first
    qint64 highHz;
    bool outOfRange;
};

// For ScrollCentreBelowZero, 100,000 Hz tuned with a 500,000 Hz span gives a lower edge of
// -400,000, sent as 00 00 40 00 F0, and an upper edge of 600,000.
const EdgeCase kEdges[] = {
    // Centre mode sends the centre and the half-width.
    {"CentreInRange",
     7'100'000,
     {"FEFE94E027140000FD", "FEFE94E02715000000100000FD"},
     0x00,
     fromHex("0000100700"),
     100'000,
     false},
    {"CentreNearTheBottom",
     100'000,
     {"FEFE94E027140000FD", "FEFE94E02715000000500000FD"},
     0x00,
     fromHex("0000100000"),
     500'000,
     true},
    // The scroll modes send edges; a lower edge below 0 Hz has F as its highest digit.
    {"ScrollCentreBelowZero",
     100'000,
     {"FEFE94E027140002FD", "FEFE94E02715000000500000FD"},
     0x02,
     fromHex("00004000F0"),
     600'000,
     true},
    {"ScrollCentreTop",
     74'700'000,
     {"FEFE94E027140002FD", "FEFE94E02715000000500000FD"},
     0x02,
     fromHex("0000207400"),
     75'200'000,
     true},
    {"FixedEdges",
     7'100'000,
     {"FEFE94E027140001FD", "FEFE94E027160002FD"},
     0x01,
     fromHex("0000001400"),
     14'350'000,
     false},
};

class ScopeEdgeTest : public SimTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ScopeEdgeTest, FirstDivision)
{
    const EdgeCase& c = GetParam();
    // The tuned frequency is set directly on the simulator. Mode and span are then set over the
    // line, and each must get the six-byte accept.
    sim->setFrequencyHz(c.tunedHz);
    for (const char* command : c.commands)
        ASSERT_EQ(line->exchange(command, 6), kAccepted) << command;
    sim->setScope(true, true);
    const auto got = sweeps(*line, 1);
    ASSERT_EQ(got.size(), 1);
    const QByteArray& first = got[0][0];
    EXPECT_EQ(quint8(first[9]), c.mode);
    EXPECT_EQ(first.mid(10, 5).toHex().toUpper(), c.lowField.toHex().toUpper());
    EXPECT_EQ(hzOf(first, 15), c.highHz);
    // Byte 20 flags a view reaching out of range: 100,000 ± 500,000 goes below zero, while
    // 7,100,000 ± 100,000 does not.
    EXPECT_EQ(quint8(first[20]), c.outOfRange ? 0x01 : 0x00);
}

INSTANTIATE_TEST_SUITE_P(Scope, ScopeEdgeTest, ::testing::ValuesIn(kEdges), RowName{});

// A command that comes while a sweep goes out is answered between two of its frames, not
// after the sweep; the sweep goes on whole.
TEST_F(SimTest, ReplyBetweenTwoFramesOfASweep)
{
    // At ten bits a byte, a 597-byte sweep at 9600 bits per second takes about 0.62 s, long enough
    // to ask in its middle.
    sim->setBitsPerSecond(9600);  // 0.6 s a sweep
    sim->setScope(true, true);
    QByteArray seen;
    const auto start = SteadyClock::now();
    // Wait for a division 01, then ask.
    while (msSince(start) < 5000) {
        // Short 5 ms windows let the question go out soon after a division 01 arrives, while most
        // of the sweep is still to come.
        seen += line->readFor(5);
        const QList<QByteArray> frames = framesOf(seen);
        if (!frames.isEmpty() && isScope(frames.back()) && divisionOf(frames.back()) == 1)
            break;
    }
    ASSERT_TRUE(line->writeHex("FEFE94E003FD"));
    // 900 ms covers the rest of the sweep at this speed, with the reply among it.
    seen += line->readFor(900);
    QList<int> order;  // divisions in order, 0 for the reply
    for (const QByteArray& f : framesOf(seen)) {
        if (f == fromHex("FEFEE094030040071400FD"))
            order.append(0);
        else if (isScope(f))
            order.append(divisionOf(f));
    }
    const qsizetype reply = order.indexOf(0);
    ASSERT_GT(reply, 0);
    // The division 01 nearest before the reply marks the sweep the reply went into.
    const qsizetype first = order.lastIndexOf(1, reply);
    ASSERT_GE(first, 0);
    // 01 .. k, the reply, k+1 .. 11.
    QList<int> sweep = order.mid(first, 12);
    sweep.removeOne(0);
    EXPECT_EQ(sweep, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_LT(order[reply - 1], 11) << "the reply waited for the whole sweep";
}

TEST_F(SimTest, OutputOffStopsTheSweeps)
{
    sim->setScope(true, true);
    ASSERT_EQ(sweeps(*line, 1).size(), 1);
    // Turns the output off over the line while sweeps are still going out.
    ASSERT_TRUE(line->writeHex("FEFE94E0271100FD"));
    const QByteArray after = line->readFor(200);
    // The accept may arrive among sweep frames still on the wire, so it is looked for among all
    // the frames read.
    EXPECT_TRUE(framesOf(after).contains(kAccepted));
    EXPECT_FALSE(sim->scopeOutput());
    // After that, nothing at all may arrive for the fixture's quiet time.
    EXPECT_TRUE(line->readFor(kQuietMs).isEmpty());
}

struct FaultCase {
    const char* name;
    Fault fault;
    int frames;        // of the spoiled sweep
    bool badDivision;  // a division numbered in no packed decimal
};

class ScopeFaultTest : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

// Every other sweep is spoiled; those between come whole.
TEST_P(ScopeFaultTest, EveryOtherSweep)
{
    const FaultCase& c = GetParam();
    sim->setFault(c.fault, true);
    sim->setScope(true, true);
    QByteArray bytes;
    const auto start = SteadyClock::now();
    // About 60 frames, five sweeps or more, are gathered so that whole and spoiled sweeps
    // alternate several times.
    while (msSince(start) < 5000 && framesOf(bytes).size() < 60)
        bytes += line->readFor(20);
    QList<QList<QByteArray>> runs;  // from one division 01 to the next
    for (const QByteArray& f : framesOf(bytes)) {
        if (!isScope(f))
            continue;
        // A run starts at division byte 0x01; frames before the first one are skipped because no
        // run is open yet.
        if (quint8(f[7]) == 0x01)
            runs.append(QList<QByteArray>{});
        if (!runs.isEmpty())
            runs.back().append(f);
    }
    ASSERT_GE(runs.size(), 4);
    runs.removeLast();  // may be cut off
    int whole = 0, spoiled = 0;
    for (const QList<QByteArray>& run : runs) {
        bool bad = false;
        for (const QByteArray& f : run)
            bad = bad || quint8(f[7]) == 0xAA;
        if (run.size() == 11 && !bad) {
            ++whole;
        } else {
            ++spoiled;
            // A dropped division leaves 10 frames; a bad division keeps 11 frames, one of them
            // marked.
            EXPECT_EQ(run.size(), c.frames);
            EXPECT_EQ(bad, c.badDivision);
        }
    }
    EXPECT_GE(whole, 1);
    EXPECT_GE(spoiled, 1);
    // Whole and spoiled runs alternate, so their counts differ by at most one.
    EXPECT_LE(std::abs(whole - spoiled), 1);
}

INSTANTIATE_TEST_SUITE_P(Scope, ScopeFaultTest,
                         ::testing::Values(FaultCase{"DropDivision", Fault::ScopeDropDivision, 10, false},
                                           FaultCase{"BadDivision", Fault::ScopeBadDivision, 11, true}),
                         RowName{});

}  // namespace
