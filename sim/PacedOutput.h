// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transceiver's transmit side: frames waiting to go out, each not before a given
// moment, sent no faster than the line's bit rate (ten bits a byte). Bytes are timed
// against the moment a burst started, so a late wake-up catches up instead of drifting.
#include <QByteArray>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace civsim {

class PacedOutput {
public:
    using Clock = std::chrono::steady_clock;
    // Hands bytes to the line; returns how many it took (0 when the line is full), or
    // a negative number when the line is gone.
    using Writer = std::function<qsizetype(const char* data, qsizetype count)>;

    // Beyond this the transceiver stops listening until the line took its bytes, so a
    // client that writes but never reads cannot grow the queue without end.
    static constexpr qsizetype kMaxQueued = 64 * 1024;

    // 0 sends at once.
    void setBitsPerSecond(int bps, Clock::time_point now);
    int bitsPerSecond() const { return fBitsPerSecond; }

    void enqueue(QByteArray bytes, Clock::time_point notBefore, bool abandonable = false);
    // A frame that goes only when the line has nothing else for it: anything enqueued
    // later goes first while none of this one went out. So the scope's frames queue up
    // back to back, and a reply still goes between two of them.
    void enqueueYielding(QByteArray bytes, Clock::time_point notBefore);
    // A yielding frame waits with none of it sent.
    bool yieldingWaits() const;
    // Drops the yielding frames of which nothing went out yet.
    void abandonYielding();
    bool full() const { return fQueued >= kMaxQueued; }
    // Drops the abandonable frames of which nothing went out yet.
    void abandonPending();
    void clear();
    bool empty() const { return fQueue.empty(); }

    // When the last byte queued will have left, from `now` on (`now` unpaced).
    Clock::time_point drainedAt(Clock::time_point now) const;

    // The moment one byte ends on the wire, counted from `start`.
    Clock::time_point byteEnd(Clock::time_point start, qint64 bytes) const;

    struct Progress {
        std::optional<Clock::time_point> nextDue;  // when to call again, if something waits
        bool blocked = false;                      // the line took less than was due: wait until writable
    };
    Progress pump(Clock::time_point now, const Writer& write);

private:
    struct Chunk {
        QByteArray bytes;
        Clock::time_point notBefore;
        bool abandonable = false;
        bool yields = false;
        qsizetype sent = 0;
        std::optional<Clock::time_point> anchor;  // when this burst's first byte started
        qsizetype sentAtAnchor = 0;
    };
    void push(Chunk c);
    void yieldUntilDue(Clock::time_point now);
    void dropUnbegun(const std::function<bool(const Chunk&)>& which);

    std::deque<Chunk> fQueue;
    qsizetype fQueued = 0;
    int fBitsPerSecond = 0;
    Clock::time_point fLineFreeAt{};
};

}  // namespace civsim
