// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigRefresh: when the server reads a polled value again before it expires. A get
// answered from a fresh reading, of a value also asked for within kPolledMs before,
// plans one read of it: kLeadMs before the reading expires, but never sooner than the
// fresh time after the last read of it, so at most one read a value per fresh time. When
// the time comes the read starts only if the value is still polled and nobody read it
// meanwhile: a value no client asks for is not read again by this.
// Pure bookkeeping on a clock the caller gives (ms), so its rule can be tested alone.
#include <QtGlobal>

#include <limits>
#include <vector>

class TRigRefresh {
public:
    static constexpr qint64 kLeadMs = 100;     // about an exchange and the queue before it
    static constexpr qint64 kPolledMs = 1000;  // asked for again within this: still polled

    // `values` values, each fresh for freshMs after its reading.
    TRigRefresh(int values, qint64 freshMs);

    // A get of `value` was answered at nowMs from a reading ageMs old: when to look at it
    // again (Due), nowMs or later; -1 for never (not polled, or a look is planned already).
    qint64 Answered(int value, qint64 ageMs, qint64 nowMs);
    // The planned time came, the value's reading now ageMs old (-1: none fresh): true when
    // its read should start now (it is then counted as started).
    bool Due(int value, qint64 ageMs, qint64 nowMs);
    // A get of `value` at nowMs found no fresh reading: it waits for a read, and counts
    // as asked for.
    void Asked(int value, qint64 nowMs);
    // A read of the value started at nowMs, whoever asked for it.
    void ReadStarted(int value, qint64 nowMs);

private:
    static constexpr qint64 kNever = std::numeric_limits<qint64>::min() / 2;
    struct Seen {
        qint64 lastGet = kNever;
        qint64 lastRead = kNever;
        bool planned = false;
    };
    qint64 fFreshMs;
    std::vector<Seen> fSeen;
};
