// SPDX-License-Identifier: GPL-3.0-or-later
// The refresh rule on a scripted clock: a value polled at any rate up to its fresh time
// is read again before it expires, so no poll after the first waits for an exchange;
// never two reads of a value within the fresh time; a value asked for once, or no more,
// is not read again.
#include "server/RigRefresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr qint64 kFreshMs = 250;
constexpr qint64 kExchangeMs = 20;

// One value, read by the transceiver in kExchangeMs; polls at `periodMs` for `forMs`.
struct Polls {
    std::vector<qint64> waits;       // when gets found no fresh value
    std::vector<qint64> readStarts;  // every read, refresh or not
};

Polls poll(TRigRefresh& refresh, qint64 periodMs, qint64 fromMs, qint64 forMs)
{
    Polls run;
    qint64 readingAt = -1;    // when the last reading was made; -1: none
    qint64 inFlightEnd = -1;  // when the read under way ends; -1: none
    qint64 planned = -1;      // when the refresh looks again; -1: not planned
    auto startRead = [&](qint64 t) {
        if (inFlightEnd >= 0)
            return;  // gets asked meanwhile share it
        inFlightEnd = t + kExchangeMs;
        run.readStarts.push_back(t);
    };
    auto age = [&](qint64 t) { return readingAt >= 0 && t - readingAt <= kFreshMs ? t - readingAt : -1; };
    for (qint64 t = fromMs; t < fromMs + forMs; ++t) {
        if (inFlightEnd >= 0 && t >= inFlightEnd) {
            readingAt = inFlightEnd;
            inFlightEnd = -1;
        }
        if (t == planned) {
            planned = -1;
            if (refresh.Due(0, age(t), t))
                startRead(t);
        }
        if ((t - fromMs) % periodMs != 0)
            continue;
        if (const qint64 a = age(t); a >= 0) {
            if (const qint64 at = refresh.Answered(0, a, t); at >= 0)
                planned = at;
        } else {
            run.waits.push_back(t);
            refresh.Asked(0, t);
            if (inFlightEnd < 0)
                refresh.ReadStarted(0, t);
            startRead(t);
        }
    }
    return run;
}

class RefreshRateTest : public ::testing::TestWithParam<qint64> {};

TEST_P(RefreshRateTest, PolledValueIsReadBeforeItExpiresAtMostOncePerFreshTime)
{
    const qint64 period = GetParam();
    TRigRefresh refresh(1, kFreshMs);
    const Polls run = poll(refresh, period, 0, 10'000);
    // Only while the first read was under way: no value was there yet.
    ASSERT_FALSE(run.waits.empty());
    EXPECT_LT(run.waits.back(), kExchangeMs);
    ASSERT_GE(run.readStarts.size(), 2u);
    for (size_t i = 1; i < run.readStarts.size(); ++i)
        EXPECT_GE(run.readStarts[i] - run.readStarts[i - 1], kFreshMs) << "reads " << i - 1 << " and " << i;
    // Read again well before each expiry, and never more often than the fresh time allows.
    EXPECT_LE(static_cast<qint64>(run.readStarts.size()), 10'000 / kFreshMs + 1);
    EXPECT_GE(static_cast<qint64>(run.readStarts.size()), 10'000 / (kFreshMs + period));
}

INSTANTIATE_TEST_SUITE_P(Periods, RefreshRateTest, ::testing::Values(6, 25, 50, 100, 200),
                         [](const ::testing::TestParamInfo<qint64>& row) {
                             return "every_" + std::to_string(row.param) + "_ms";
                         });

TEST(RefreshTest, AValueAskedForOnceIsNotReadAgain)
{
    TRigRefresh refresh(2, kFreshMs);
    // Nobody asked for it in the second before.
    EXPECT_EQ(refresh.Answered(1, 200, 10'000), -1);
    // Asked again 1.2 s later: no poll either.
    EXPECT_EQ(refresh.Answered(1, 200, 11'200), -1);
    // Asked again within the second: now it is polled, and about to expire: look now.
    EXPECT_EQ(refresh.Answered(1, 200, 11'900), 11'900);
    // Planned once only.
    EXPECT_EQ(refresh.Answered(1, 210, 11'910), -1);
    // The other value has its own bookkeeping.
    EXPECT_EQ(refresh.Answered(0, 200, 11'950), -1);
}

TEST(RefreshTest, PlannedBeforeExpiryButNotSoonerThanTheFreshTimeAfterTheLastRead)
{
    TRigRefresh refresh(1, kFreshMs);
    refresh.ReadStarted(0, 1000);
    EXPECT_EQ(refresh.Answered(0, 10, 1030), -1);  // the first get: not polled yet
    // A reading made at 1020: the lead says 1020 + 150, the last read says 1250.
    EXPECT_EQ(refresh.Answered(0, 30, 1050), 1250);
    EXPECT_TRUE(refresh.Due(0, 230, 1250));
    // A reading by someone else (the window's read-out) at 2000, no read of ours since.
    EXPECT_EQ(refresh.Answered(0, 10, 2010), 2000 + kFreshMs - TRigRefresh::kLeadMs);
}

TEST(RefreshTest, DueOnlyWhenStillPolledAndNotReadMeanwhile)
{
    TRigRefresh refresh(1, kFreshMs);
    const auto plan = [&](qint64 t) {
        const qint64 first = refresh.Answered(0, 10, t - 20);
        return std::max(first, refresh.Answered(0, 20, t - 10));
    };
    ASSERT_GE(plan(1000), 0);
    EXPECT_FALSE(refresh.Due(0, 50, 1200));  // young: read meanwhile by someone else
    ASSERT_GE(plan(2000), 0);
    EXPECT_FALSE(refresh.Due(0, -1, 2200));  // expired or stale: the next get reads it
    ASSERT_GE(plan(3000), 0);
    EXPECT_FALSE(refresh.Due(0, 200, 4100));  // nobody asked for it in the last second
    ASSERT_GE(plan(5000), 0);
    EXPECT_TRUE(refresh.Due(0, 200, 5150));
    ASSERT_GE(plan(5200), 0);
    EXPECT_FALSE(refresh.Due(0, 200, 5300));  // within the fresh time of the last read
}

}  // namespace
