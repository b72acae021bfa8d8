// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ScopeAssembler.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// FE FE to from 27 00 00 <division> <divisions>, then the data and FD.
constexpr qsizetype kHeader = 9;
// IsScopeFrame rejects anything shorter before it reads the end byte and the two command bytes, so
// those reads stay inside the frame.
constexpr qsizetype kShortestScopeFrame = 7;  // FE FE to from 27 00 FD: ours, if nothing else
// Mode, two five-byte frequency fields, the out-of-range flag.
constexpr qsizetype kFirstDivisionData = 12;
// packed() would reject this nibble because it is above 9, so frequency() strips it from the top
// byte before decoding.
constexpr quint8 kNegativeDigit = 0x0F;

// Two packed-decimal digits, tens in the high nibble: 0x27 gives 27, while 0x1A gives nothing
// because its low nibble is 10.
std::optional<int> packed(quint8 b)
{
    if ((b >> 4) > 9 || (b & 0x0F) > 9)
        return std::nullopt;
    return (b >> 4) * 10 + (b & 0x0F);
}

// Five bytes, least significant pair first. With `mayBeNegative` an F as the highest
// digit marks a frequency below 0 Hz; the other nine digits are its size.
std::optional<qint64> frequency(const quint8* field, bool mayBeNegative)
{
    bool negative = false;
    qint64 hz = 0;
    // Walks from the highest byte down, so each pair shifts the sum two digits left. Bytes 00 50
    // 34 12 00 give 0, 12, 1234, 123450 and finally 12345000 Hz.
    for (int i = 4; i >= 0; --i) {
        quint8 b = field[i];
        // Only the top byte may carry the sign, and only when the caller allows it. Its low nibble
        // stays as the highest digit.
        if (i == 4 && mayBeNegative && (b >> 4) == kNegativeDigit) {
            negative = true;
            b &= 0x0F;
        }
        const auto pair = packed(b);
        if (!pair)
            return std::nullopt;
        hz = hz * 100 + *pair;
    }
    return negative ? -hz : hz;
}

// Only centre mode sends the centre and the half-width; the scroll modes send edges.
bool isCentreMode(quint8 mode)
{
    return mode == static_cast<quint8>(rig::ScopeMode::Centre);
}

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Timestamps come from the steady clock unless setClock() replaces it.
ScopeAssembler::ScopeAssembler(quint8 radio, quint8 controller)
    : fRadio(radio), fController(controller), fClock(steadyNowNs)
{
}

// Only the addresses change: a sweep in progress and its division counters are kept.
void ScopeAssembler::setAddresses(quint8 radio, quint8 controller)
{
    fRadio = radio;
    fController = controller;
}

// Static, so a reader can classify a frame without an instance. It does not check the division
// bytes; feed() does that.
bool ScopeAssembler::IsScopeFrame(const quint8* frame, qsizetype size, quint8 radio, quint8 controller)
{
    if (!frame || size < kShortestScopeFrame)
        return false;
    if (frame[0] != CIVFrame::kPreamble || frame[1] != CIVFrame::kPreamble || frame[size - 1] != CIVFrame::kEndOfFrame)
        return false;
    const quint8 to = frame[CIVFrame::kToAt];
    return (to == CIVFrame::kEveryone || to == controller) && frame[CIVFrame::kFromAt] == radio &&
           frame[CIVFrame::kBodyAt] == kCommand && frame[CIVFrame::kBodyAt + 1] == kWaveform;
}

bool ScopeAssembler::isScopeFrame(const QByteArray& frame) const
{
    return IsScopeFrame(reinterpret_cast<const quint8*>(frame.constData()), frame.size(), fRadio, fController);
}

// Division 1 is header, 12 bytes of data and FD, 22 in all. A middle division carries
// pointsPerDivision amplitudes. The last carries what is left after the divisions-2 full middle
// ones; with, say, 35 points, 10 per division and 5 divisions, that is 35 - 3*10 = 5.
int ScopeAssembler::ExpectedFrameLength(const QByteArray& begun)
{
    const rig::ScopeCaps& caps = rig::Transceiver().scope;
    const int header = static_cast<int>(kHeader);
    // Until both division numbers are in, only the header and the FD are sure.
    if (begun.size() < kHeader)
        return header + 1;
    const auto division = packed(quint8(begun[7]));
    const auto divisions = packed(quint8(begun[8]));
    // An unreadable or impossible division falls back to the shortest guess, header plus FD.
    if (!division || !divisions || *division < 1 || *division > *divisions)
        return header + 1;
    if (*division == 1)
        return header + static_cast<int>(kFirstDivisionData) + 1;
    int points = caps.pointsPerDivision;
    if (*division == *divisions)
        points = caps.points - (*divisions - 2) * caps.pointsPerDivision;
    // The clamp keeps the result at or below kLongestFrame even when the division count does not
    // fit the caps: too many divisions make points negative (0), too few make it exceed a
    // division.
    return header + std::clamp(points, 0, caps.pointsPerDivision) + 1;
}

bool ScopeAssembler::feed(const QByteArray& frame)
{
    return feed(reinterpret_cast<const quint8*>(frame.constData()), frame.size());
}

void ScopeAssembler::reset()
{
    fState = State::Idle;
    fPoints = 0;
    fNext = 0;
}

void ScopeAssembler::drop(Drop why)
{
    ++fDropped[static_cast<std::size_t>(why)];
    ++fDroppedTotal;
    fState = State::Discarding;
}

bool ScopeAssembler::feed(const quint8* frame, qsizetype size)
{
    if (!IsScopeFrame(frame, size, fRadio, fController))
        return false;
    // More than 9 bytes means both division bytes and the FD are present. Byte 6 must be the 00
    // that follows 27 00.
    const auto division = size > kHeader ? packed(frame[7]) : std::nullopt;
    const auto divisions = size > kHeader ? packed(frame[8]) : std::nullopt;
    const bool wellFormed = size > kHeader && frame[6] == 0x00 && division && divisions && *divisions >= 2 &&
                            *division >= 1 && *division <= *divisions;
    // A malformed scope frame is still consumed (true), and it is counted only if no sweep is
    // already being discarded.
    if (!wellFormed) {
        if (fState != State::Discarding)
            drop(Drop::BadFrame);
        return true;
    }
    const quint8* data = frame + kHeader;
    // The data lies between the 9-byte header and the closing FD.
    const qsizetype count = size - kHeader - 1;

    if (*division == 1) {
        // A new sweep: one still being collected lost its last divisions, or, with
        // nothing after its first, had that one sent twice.
        if (fState == State::Collecting)
            drop(fNext == 2 ? Drop::Repeated : Drop::Missing);
        // A bad first division drops the new sweep, and every frame is then ignored until the next
        // division 1.
        if (startSweep(data, count, *divisions))
            fState = State::Collecting;
        else
            drop(Drop::BadFrame);
        return true;
    }
    switch (fState) {
    case State::Discarding: return true;
    case State::Idle: drop(Drop::Missing); return true;  // its first division never came
    case State::Collecting: break;
    }
    // The checks run in this order, so a count change outranks an order fault. With fNext 3,
    // division 2 counts as Repeated and division 4 as Missing. The WrongTotal test keeps
    // addAmplitudes() from writing past the end of the amplitude array.
    if (*divisions != fDivisions)
        drop(Drop::CountChanged);
    else if (*division == fNext - 1)
        drop(Drop::Repeated);
    else if (*division < fNext)
        drop(Drop::OutOfOrder);
    else if (*division > fNext)
        drop(Drop::Missing);
    else if (static_cast<std::size_t>(count) > rig::kScopePoints - fPoints)
        drop(Drop::WrongTotal);
    else {
        addAmplitudes(data, count);
        ++fNext;
        // Only the announced last division finishes a sweep, whatever its point total.
        if (*division == fDivisions)
            finish();
    }
    return true;
}

bool ScopeAssembler::startSweep(const quint8* data, qsizetype count, int divisions)
{
    if (count != kFirstDivisionData)
        return false;
    const quint8 mode = data[0];
    const quint8 outOfRange = data[11];
    // The mode must be one of the known scope modes, and the flag either 0 or 1.
    if (mode > static_cast<quint8>(rig::ScopeMode::ScrollFixed) || outOfRange > 0x01)
        return false;
    const bool centre = isCentreMode(mode);
    // Only outside centre mode can the first field, the lower edge, be negative; in centre mode it
    // is the centre.
    const auto first = frequency(data + 1, !centre);
    const auto second = frequency(data + 6, false);
    if (!first || !second)
        return false;
    // In centre mode, centre 14100000 and half-width 50000 give 14050000 to 14150000 Hz.
    const qint64 low = centre ? *first - *second : *first;
    const qint64 high = centre ? *first + *second : *second;
    // Rejects an empty span, such as a half-width of 0.
    if (high <= low)
        return false;
    // A fresh sweep also clears the clamp count of the one before.
    fSweep = rig::TScopeSweep{};
    fSweep.mode = static_cast<rig::ScopeMode>(mode);
    fSweep.lowHz = low;
    fSweep.highHz = high;
    fSweep.outOfRange = outOfRange == 0x01;
    fDivisions = divisions;
    fNext = 2;
    fPoints = 0;
    return true;
}

// The caller has already checked that count fits in the space left, so fPoints stays within the
// array.
void ScopeAssembler::addAmplitudes(const quint8* data, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        quint8 a = data[i];
        if (a > rig::kScopeAmplitudeMax) {
            a = rig::kScopeAmplitudeMax;
            ++fSweep.amplitudesClamped;
        }
        fSweep.amplitudes[fPoints++] = a;
    }
}

void ScopeAssembler::finish()
{
    // A last division that leaves the total short drops the sweep here.
    if (fPoints != rig::kScopePoints) {
        drop(Drop::WrongTotal);
        return;
    }
    fState = State::Idle;
    // An empty clock set through setClock() falls back to the steady clock.
    fSweep.timestampNs = fClock ? fClock() : steadyNowNs();
    ++fAssembled;
    if (fSweep.amplitudesClamped > 0)
        ++fClamped;
    // The state is already Idle and the counters are updated, so the handler sees a finished
    // sweep.
    if (fHandler)
        fHandler(fSweep);
}
