// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PacedOutput.h"

#include <algorithm>

namespace civsim {

namespace {
constexpr qint64 kBitsPerByte = 10;  // start, eight data bits, stop
constexpr qint64 kNsPerSecond = 1'000'000'000;
}  // namespace

void PacedOutput::setBitsPerSecond(int bps, Clock::time_point now)
{
    fBitsPerSecond = std::max(0, bps);
    // The bytes still waiting go out at the new rate from now on.
    for (Chunk& c : fQueue)
        c.anchor.reset();
    fLineFreeAt = std::min(fLineFreeAt, now);
}

void PacedOutput::enqueue(QByteArray bytes, Clock::time_point notBefore, bool abandonable)
{
    if (bytes.isEmpty())
        return;
    Chunk c;
    c.bytes = std::move(bytes);
    c.notBefore = notBefore;
    c.abandonable = abandonable;
    push(std::move(c));
}

void PacedOutput::enqueueYielding(QByteArray bytes, Clock::time_point notBefore)
{
    if (bytes.isEmpty())
        return;
    Chunk c;
    c.bytes = std::move(bytes);
    c.notBefore = notBefore;
    c.yields = true;
    push(std::move(c));
}

void PacedOutput::push(Chunk c)
{
    fQueued += c.bytes.size();
    if (c.yields) {
        fQueue.push_back(std::move(c));
        return;
    }
    // Ahead of the yielding frames not begun; the first of them starts again after it.
    const auto waiting =
        std::find_if(fQueue.begin(), fQueue.end(), [](const Chunk& q) { return q.yields && q.sent == 0; });
    if (waiting != fQueue.end())
        waiting->anchor.reset();
    fQueue.insert(waiting, std::move(c));
}

bool PacedOutput::yieldingWaits() const
{
    return std::any_of(fQueue.begin(), fQueue.end(), [](const Chunk& q) { return q.yields && q.sent == 0; });
}

void PacedOutput::abandonYielding()
{
    dropUnbegun([](const Chunk& c) { return c.yields; });
}

PacedOutput::Clock::time_point PacedOutput::drainedAt(Clock::time_point now) const
{
    if (fBitsPerSecond <= 0)
        return now;
    Clock::time_point t = std::max(now, fLineFreeAt);
    for (const Chunk& c : fQueue) {
        if (c.anchor && c.sent > 0)
            t = std::max(t, byteEnd(*c.anchor, c.bytes.size() - c.sentAtAnchor));
        else
            t = byteEnd(std::max(t, c.notBefore), c.bytes.size() - c.sent);
    }
    return t;
}

void PacedOutput::abandonPending()
{
    dropUnbegun([](const Chunk& c) { return c.abandonable; });
}

// A chunk already begun on the line goes out whole: only those not begun are dropped.
void PacedOutput::dropUnbegun(const std::function<bool(const Chunk&)>& which)
{
    for (auto it = fQueue.begin(); it != fQueue.end();) {
        if (which(*it) && it->sent == 0) {
            fQueued -= it->bytes.size();
            it = fQueue.erase(it);
        } else {
            ++it;
        }
    }
}

void PacedOutput::clear()
{
    fQueue.clear();
    fQueued = 0;
}

PacedOutput::Clock::time_point PacedOutput::byteEnd(Clock::time_point start, qint64 bytes) const
{
    return start + std::chrono::nanoseconds(bytes * kBitsPerByte * kNsPerSecond / fBitsPerSecond);
}

void PacedOutput::yieldUntilDue(Clock::time_point now)
{
    // A reply not ready yet lets a yielding frame take the line meanwhile; it goes when
    // that frame is over, as a transceiver busy sending would answer.
    const Chunk& front = fQueue.front();
    if (front.yields || front.sent > 0 || now >= front.notBefore)
        return;
    const auto ready = std::find_if(fQueue.begin(), fQueue.end(),
                                    [now](const Chunk& q) { return q.yields && q.sent == 0 && q.notBefore <= now; });
    if (ready == fQueue.end())
        return;
    Chunk moved = std::move(*ready);
    fQueue.erase(ready);
    fQueue.push_front(std::move(moved));
}

PacedOutput::Progress PacedOutput::pump(Clock::time_point now, const Writer& write)
{
    while (!fQueue.empty()) {
        if (fBitsPerSecond > 0)
            yieldUntilDue(now);
        Chunk& c = fQueue.front();
        if (now < c.notBefore)
            return {c.notBefore, false};

        qsizetype want = c.bytes.size() - c.sent;
        if (fBitsPerSecond > 0) {
            if (!c.anchor) {
                c.anchor = std::max(c.notBefore, fLineFreeAt);
                c.sentAtAnchor = c.sent;
            }
            const qint64 elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *c.anchor).count();
            const qint64 dueSinceAnchor = elapsed <= 0 ? 0 : elapsed * fBitsPerSecond / (kBitsPerByte * kNsPerSecond);
            want = std::min<qsizetype>(want, dueSinceAnchor - (c.sent - c.sentAtAnchor));
            if (want <= 0)
                return {byteEnd(*c.anchor, c.sent - c.sentAtAnchor + 1), false};
        }

        const qsizetype n = write(c.bytes.constData() + c.sent, want);
        if (n < 0) {
            clear();  // the line is gone; what was waiting can never arrive
            return {};
        }
        c.sent += n;
        fQueued -= n;
        fLineFreeAt = fBitsPerSecond > 0 ? byteEnd(*c.anchor, c.sent - c.sentAtAnchor) : now;
        if (n < want)
            return {std::nullopt, true};
        if (c.sent == c.bytes.size())
            fQueue.pop_front();
    }
    return {};
}

}  // namespace civsim
