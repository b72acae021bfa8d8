// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigRefresh.h"

#include <algorithm>

TRigRefresh::TRigRefresh(int values, qint64 freshMs) : fFreshMs(freshMs), fSeen(static_cast<size_t>(values)) {}

qint64 TRigRefresh::Answered(int value, qint64 ageMs, qint64 nowMs)
{
    Seen& s = fSeen.at(static_cast<size_t>(value));
    // Polled means the previous get came within kPolledMs. lastGet moves only after this check, so
    // a value's first get never plans a read.
    const bool polled = nowMs - s.lastGet <= kPolledMs;
    s.lastGet = nowMs;
    if (!polled || s.planned)
        return -1;
    s.planned = true;
    // With freshMs 500, a get at 1000 answered from a reading 200 old (taken at 800) gives
    // beforeExpiry 1200. If the last read was at 800, 800 + 500 = 1300 is returned.
    const qint64 beforeExpiry = nowMs - ageMs + fFreshMs - kLeadMs;
    return std::max({nowMs, beforeExpiry, s.lastRead + fFreshMs});
}

bool TRigRefresh::Due(int value, qint64 ageMs, qint64 nowMs)
{
    Seen& s = fSeen.at(static_cast<size_t>(value));
    // The plan is cleared whatever follows, so the next answered get may plan again.
    s.planned = false;
    // Expired or stale: the next get reads it; young: read by someone else meanwhile.
    if (ageMs < 0 || ageMs < fFreshMs - kLeadMs || nowMs - s.lastGet > kPolledMs || nowMs - s.lastRead < fFreshMs)
        return false;
    // Counts as the read's start, which holds off other reads for fFreshMs.
    s.lastRead = nowMs;
    return true;
}

void TRigRefresh::Asked(int value, qint64 nowMs)
{
    fSeen.at(static_cast<size_t>(value)).lastGet = nowMs;
}

void TRigRefresh::ReadStarted(int value, qint64 nowMs)
{
    fSeen.at(static_cast<size_t>(value)).lastRead = nowMs;
}
