// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's paced output on a clock of the test's own: the scope's frames yield to
// replies, go back to back, and let a reply not yet ready wait for the frame on the wire.
#include "sim/PacedOutput.h"
#include "tests/support/TestPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using civsim::PacedOutput;
using Clock = PacedOutput::Clock;
using std::chrono::microseconds;

constexpr int kBps = 115'200;
constexpr microseconds kStep{10};

// Something put in the queue at a moment of the run: a frame of `size` bytes, each byte
// its label, due `dueUs` after it is put in.
struct Put {
    int atUs;
    char label;
    int size;
    bool yields;
    int dueUs = 0;
};

struct OrderCase {
    const char* name;
    std::vector<Put> puts;
    std::string order;  // the frames in the order they went out, a label each
    bool backToBack;    // the line never idle from the first byte to the last
};
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

const OrderCase kOrders[] = {
    {"yielding_frames_back_to_back", {{0, 'a', 60, true}, {0, 'b', 60, true}, {0, 'c', 35, true}}, "abc", true},
    // The reply comes while 'a' is on the wire and 'b' waits: it goes between them.
    {"reply_between_two_frames", {{0, 'a', 60, true}, {0, 'b', 60, true}, {1000, 'R', 11, false}}, "aRb", true},
    // A reply goes before every yielding frame not begun, in the order replies came.
    {"replies_keep_their_order",
     {{0, 'a', 60, true}, {0, 'b', 60, true}, {100, 'R', 11, false}, {200, 'S', 9, false}},
     "aRSb",
     true},
    // Not ready yet when 'a' ends: 'b' takes the line, and the reply follows it.
    {"reply_not_ready_waits_for_the_next_frame",
     {{0, 'a', 60, true}, {0, 'b', 60, true}, {4000, 'R', 11, false, 2000}},
     "abR",
     true},
    // Ready before 'a' ends: no frame goes before it.
    {"reply_ready_in_time_goes_first",
     {{0, 'a', 60, true}, {0, 'b', 60, true}, {1000, 'R', 11, false, 2000}},
     "aRb",
     true},
    // A frame that does not yield keeps its place behind another that does not.
    {"plain_frames_in_order", {{0, 'R', 11, false}, {0, 'S', 9, false}, {0, 'a', 60, true}}, "RSa", true},
};

class PacedOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PacedOrderTest, FramesGoInTheLineOrder)
{
    const OrderCase& c = GetParam();
    const Clock::time_point start{};
    PacedOutput out;
    out.setBitsPerSecond(kBps, start);
    std::string bytes;
    std::vector<Clock::time_point> when;
    std::size_t next = 0;
    std::size_t total = 0;
    for (const Put& p : c.puts)
        total += std::size_t(p.size);
    for (Clock::time_point now = start; bytes.size() < total && now < start + microseconds(200'000); now += kStep) {
        for (; next < c.puts.size() && start + microseconds(c.puts[next].atUs) <= now; ++next) {
            const Put& p = c.puts[next];
            const QByteArray frame(p.size, p.label);
            if (p.yields)
                out.enqueueYielding(frame, now + microseconds(p.dueUs));
            else
                out.enqueue(frame, now + microseconds(p.dueUs));
        }
        out.pump(now, [&](const char* data, qsizetype count) {
            bytes.append(data, std::size_t(count));
            when.insert(when.end(), std::size_t(count), now);
            return count;
        });
    }
    ASSERT_EQ(bytes.size(), total);
    std::string order;
    for (char b : bytes)
        if (order.empty() || order.back() != b)
            order.push_back(b);
    EXPECT_EQ(order, c.order);
    if (c.backToBack) {
        // Every byte on time for a line that never stops: the last within a step of it.
        const auto wire = out.byteEnd(when.front(), qint64(total) - 1) - when.front();
        EXPECT_LE(when.back() - when.front(), wire + kStep) << "the line idled";
    }
    EXPECT_TRUE(out.empty());
}

INSTANTIATE_TEST_SUITE_P(Paced, PacedOrderTest, ::testing::ValuesIn(kOrders), RowName{});

// The scope switched off: its frames not begun go nowhere; the one on the wire ends whole,
// and a reply still goes.
TEST(PacedOutputTest, AbandonYieldingDropsOnlyFramesNotBegun)
{
    const Clock::time_point start{};
    PacedOutput out;
    out.setBitsPerSecond(kBps, start);
    out.enqueueYielding(QByteArray(60, 'a'), start);
    out.enqueueYielding(QByteArray(60, 'b'), start);
    out.enqueue(QByteArray(11, 'R'), start + microseconds(1000));
    std::string bytes;
    const auto write = [&bytes](const char* data, qsizetype count) {
        bytes.append(data, std::size_t(count));
        return count;
    };
    Clock::time_point now = start;
    for (; bytes.empty(); now += kStep)
        out.pump(now, write);
    out.abandonYielding();
    EXPECT_FALSE(out.yieldingWaits());
    for (; !out.empty() && now < start + microseconds(100'000); now += kStep)
        out.pump(now, write);
    EXPECT_EQ(bytes, std::string(60, 'a') + std::string(11, 'R'));
}

struct DrainCase {
    const char* name;
    std::vector<int> sizes;  // queued at the start, nothing sent yet
    int bps;
    qint64 expectUs;
};
void PrintTo(const DrainCase& c, std::ostream* os)
{
    *os << c.name;
}

const DrainCase kDrains[] = {
    {"empty_is_now", {}, kBps, 0},
    {"one_sweep_at_115200", {22, 60, 60, 60, 60, 60, 60, 60, 60, 60, 35}, kBps, 51'822},
    {"unpaced_is_now", {60, 60}, 0, 0},
};

class PacedDrainTest : public ::testing::TestWithParam<DrainCase> {};

TEST_P(PacedDrainTest, DrainedWhenTheLastByteLeft)
{
    const DrainCase& c = GetParam();
    const Clock::time_point start{};
    PacedOutput out;
    out.setBitsPerSecond(c.bps, start);
    for (int size : c.sizes)
        out.enqueueYielding(QByteArray(size, 'x'), start);
    const qint64 us = std::chrono::duration_cast<microseconds>(out.drainedAt(start + microseconds(0)) - start).count();
    EXPECT_LE(std::abs(us - c.expectUs), 1);
    EXPECT_EQ(out.yieldingWaits(), !c.sizes.empty());
}

INSTANTIATE_TEST_SUITE_P(Paced, PacedDrainTest, ::testing::ValuesIn(kDrains), RowName{});

}  // namespace
