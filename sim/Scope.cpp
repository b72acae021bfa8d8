// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Scope.h"

#include "sim/PackedDecimal.h"
#include "sim/RadioState.h"

#include <algorithm>
#include <cmath>

namespace civsim {

namespace {

constexpr quint8 kScope = 0x27;
constexpr qint64 kSpans[] = {2'500, 5'000, 10'000, 25'000, 50'000, 100'000, 250'000, 500'000};
constexpr int kReferenceLimit = 200;  // tenths of a dB either way
constexpr int kReferenceStep = 5;
constexpr int kNoiseSpread = 3;
constexpr int kFloorWander = 2;
constexpr qint64 kSignalWidthHz = 200;      // a narrow signal's flat top
constexpr int kSkirtPerPoint = 12;          // how fast it falls off beside it
constexpr qint64 kTransmitWidthHz = 3'000;  // what the transmitter puts on the air

// Wraps a payload as FE FE, destination, source, payload, FD; sweeps use it directly with
// destination 00, and replies go through reply().
QByteArray frame(quint8 to, quint8 from, const QByteArray& payload)
{
    QByteArray f("\xFE\xFE", 2);
    f.append(char(to)).append(char(from)).append(payload).append(char(0xFD));
    return f;
}

QByteArray reply(const QByteArray& payload)
{
    return frame(kControllerAddress, kRadioAddress, payload);
}

QByteArray accepted()
{
    return reply(QByteArray(1, char(0xFB)));
}

QByteArray refused()
{
    return reply(QByteArray(1, char(0xFA)));
}

// Builds a payload from byte values; the casts keep bytes of 0x80 and above intact.
QByteArray payload(std::initializer_list<quint8> bytes)
{
    QByteArray out;
    for (quint8 b : bytes)
        out.append(char(b));
    return out;
}

// An on/off setting without a receiver byte: 27 10 and 27 11.
QByteArray onOff(bool& value, quint8 sub, const QByteArray& data)
{
    // Only the sub-command byte means a read, answered 27 sub 00/01. A set must carry exactly one
    // more byte, 00 or 01; anything longer or larger is FA.
    if (data.size() == 1)
        return reply(payload({kScope, sub, quint8(value ? 0x01 : 0x00)}));
    if (data.size() != 2 || quint8(data[1]) > 0x01)
        return refused();
    value = quint8(data[1]) == 0x01;
    return accepted();
}

// A one-byte setting after the receiver byte 00, taking `lowest`..`highest`.
QByteArray oneByte(int& value, quint8 sub, const QByteArray& data, int lowest, int highest)
{
    // Sub-command plus receiver byte is a read. A set adds exactly one byte, compared unsigned, so
    // FF counts as 255 and fails any range here.
    if (data.size() == 2)
        return reply(payload({kScope, sub, 0x00, quint8(value)}));
    if (data.size() != 3 || int(quint8(data[2])) < lowest || int(quint8(data[2])) > highest)
        return refused();
    value = quint8(data[2]);
    return accepted();
}

QByteArray span(ScopeState& s, const QByteArray& data)
{
    if (data.size() == 2) {
        const auto f = bcd::encodeFrequency(s.spanHz);
        return reply(payload({kScope, 0x15, 0x00}) + QByteArray(reinterpret_cast<const char*>(f.data()), 5));
    }
    if (data.size() != 7)
        return refused();
    // The five frequency bytes follow the sub-command and receiver byte. A field that does not
    // decode, or a half-width not among kSpans, is refused, so 7.5 kHz gets FA.
    const auto hz = bcd::decodeFrequency(reinterpret_cast<const quint8*>(data.constData()) + 2);
    if (!hz || !isScopeSpan(*hz))
        return refused();
    s.spanHz = *hz;
    return accepted();
}

QByteArray reference(ScopeState& s, const QByteArray& data)
{
    if (data.size() == 2) {
        // The size is sent without its sign, and the sign goes in the following byte: -5.5 dB (-55
        // tenths) goes out as the level of 55 with 01.
        const auto l = bcd::encodeLevel(std::abs(s.referenceTenthsDb));
        return reply(payload({kScope, 0x19, 0x00, l[0], l[1], quint8(s.referenceTenthsDb < 0 ? 0x01 : 0x00)}));
    }
    if (data.size() != 5 || quint8(data[4]) > 0x01)
        return refused();
    const auto size = bcd::decodeLevel(quint8(data[2]), quint8(data[3]));
    // The size must be a multiple of 0.5 dB and at most 20.0 dB: 105 tenths passes, 107 fails the
    // step and 205 fails the limit.
    if (!size || *size > kReferenceLimit || *size % kReferenceStep != 0)
        return refused();
    s.referenceTenthsDb = quint8(data[4]) == 0x01 ? -*size : *size;
    return accepted();
}

}  // namespace

bool isScopeSpan(qint64 halfWidthHz)
{
    return std::find(std::begin(kSpans), std::end(kSpans), halfWidthHz) != std::end(kSpans);
}

QByteArray answerScope(ScopeState& s, const QByteArray& data)
{
    if (data.isEmpty())
        return refused();
    const quint8 sub = quint8(data[0]);
    if (sub == 0x10)
        return onOff(s.on, sub, data);
    if (sub == 0x11)
        return onOff(s.output, sub, data);
    // The rest name the receiver, and this one has only the main one.
    if (data.size() < 2 || quint8(data[1]) != 0x00)
        return refused();
    // oneByte works on an int, so the field is copied in and back. On a read or a refusal it comes
    // back unchanged, because oneByte writes only when it accepts.
    int value = 0;
    QByteArray out;
    switch (sub) {
    case 0x14:
        value = s.mode;
        out = oneByte(value, sub, data, 0x00, 0x03);
        s.mode = quint8(value);
        return out;
    case 0x15: return span(s, data);
    case 0x16:
        value = s.fixedEdge;
        out = oneByte(value, sub, data, 0x01, 0x04);
        s.fixedEdge = value;
        return out;
    case 0x17: {
        value = s.hold ? 1 : 0;
        out = oneByte(value, sub, data, 0x00, 0x01);
        // Only a real change clears hasHeld. Turning hold on again while it is on keeps the
        // picture already held.
        const bool hold = value == 1;
        if (hold != s.hold)
            s.hasHeld = false;  // a new hold keeps the next picture
        s.hold = hold;
        return out;
    }
    case 0x19: return reference(s, data);
    case 0x1A:
        value = s.speed;
        out = oneByte(value, sub, data, 0x00, 0x02);
        s.speed = quint8(value);
        return out;
    default: return refused();
    }
}

ScopeEdges scopeEdges(const ScopeState& s, qint64 tunedHz)
{
    ScopeEdges e;
    // Fixed and scroll-fixed (01, 03) show one of the four stored edge sets, with the index
    // clamped to 1..4. The other modes centre on the tuned frequency: 14.074 MHz with a 25 kHz
    // half-width shows 14.049 to 14.099 MHz.
    if (s.mode == 0x01 || s.mode == 0x03) {
        const auto& edges = s.fixedEdges[std::size_t(std::clamp(s.fixedEdge, 1, 4) - 1)];
        e.lowHz = edges[0];
        e.highHz = edges[1];
    } else {
        e.lowHz = tunedHz - s.spanHz;
        e.highHz = tunedHz + s.spanHz;
    }
    // Tuned to 10 kHz with a 25 kHz half-width, the lower edge is -15 kHz, below 30 kHz, so the
    // flag is set.
    e.outOfRange = e.lowHz < kScopeLowestHz || e.highHz > kScopeHighestHz;
    return e;
}

std::array<quint8, kScopePoints> scopeAmplitudes(const ScopeState& s, const ScopeEdges& e, qint64 tunedHz,
                                                 std::optional<qint64> transmitHz, std::mt19937& random)
{
    // While hold is on and a picture has been stored, every sweep repeats that picture, with no
    // new noise.
    if (s.hold && s.hasHeld)
        return s.held;
    std::uniform_int_distribution<int> noise(-kNoiseSpread, kNoiseSpread);
    std::uniform_int_distribution<int> wander(-kFloorWander, kFloorWander);
    const int floor = kScopeNoiseFloor + wander(random);
    // 475 points span the edges inclusively, 474 steps: a 50 kHz view gives about 105.5 Hz a
    // point.
    const double step = double(e.highHz - e.lowHz) / double(kScopePoints - 1);
    // Two amplitude steps a dB, with integer division: +20.0 dB (200) adds 40, and -5.5 dB (-55)
    // subtracts 11.
    const auto lift = [&s](int level) { return level + s.referenceTenthsDb * 2 / 10; };

    QList<ScopeSignal> shown = s.signalList;
    // The carrier is appended to a copy, so the state's signal list does not grow with each sweep.
    shown.append({tunedHz + kScopeCarrierOffsetHz, kScopeCarrierLevel});
    std::array<quint8, kScopePoints> out{};
    for (int i = 0; i < kScopePoints; ++i) {
        const double hz = double(e.lowHz) + step * i;
        if (hz < double(kScopeLowestHz) || hz > double(kScopeHighestHz)) {
            out[std::size_t(i)] = 0;
            continue;
        }
        int level = floor + noise(random);
        // A signal is flat across its width, then falls off point by point.
        const auto shape = [&](qint64 centre, qint64 width, int peak) {
            // Only the distance past half the width counts, measured in points. Example: width 200
            // Hz, step 105.5 Hz, 300 Hz from centre gives 200 Hz, about 1.9 points, so the level
            // is the peak minus 23.
            const double off = std::abs(hz - double(centre)) - double(width) / 2;
            const double points = off <= 0 ? 0 : off / std::max(step, 1.0);
            return peak - int(std::lround(points * kSkirtPerPoint));
        };
        for (const ScopeSignal& sig : shown)
            level = std::max(level, shape(sig.hz, std::max<qint64>(kSignalWidthHz, qint64(step)), sig.level));
        if (transmitHz)
            level = std::max(level, shape(*transmitHz + kTransmitWidthHz / 2, kTransmitWidthHz, kScopeTransmitLevel));
        out[std::size_t(i)] = quint8(std::clamp(lift(level), 0, kScopeAmplitudeMax));
    }
    return out;
}

std::array<quint8, 5> scopeFrequencyField(qint64 hz)
{
    // The magnitude is encoded, then the highest digit, the top nibble of the fifth byte, is
    // replaced by F to mark a negative value.
    auto field = bcd::encodeFrequency(hz < 0 ? -hz : hz);
    if (hz < 0)
        field[4] = quint8(0xF0 | (field[4] & 0x0F));
    return field;
}

QList<QByteArray> scopeSweepFrames(const ScopeState& s, const ScopeEdges& e,
                                   const std::array<quint8, kScopePoints>& amplitudes, quint8 from, ScopeFault fault,
                                   std::mt19937& random)
{
    // The total of 11 is sent in packed decimal, byte 0x11, as is each division number.
    const quint8 total = bcd::fromInt(kScopeDivisions);
    const auto head = [total](int division) { return payload({kScope, 0x00, 0x00, bcd::fromInt(division), total}); };
    QList<QByteArray> frames;
    QByteArray first = head(1);
    first.append(char(s.mode));
    const bool centre = s.mode == 0x00;
    // Centre mode sends the centre and the half-width: edges 14.049 to 14.099 MHz give 14.074 MHz
    // and 25 kHz. The other modes send the two edges as they are.
    const auto a = scopeFrequencyField(centre ? e.lowHz + (e.highHz - e.lowHz) / 2 : e.lowHz);
    const auto b = scopeFrequencyField(centre ? (e.highHz - e.lowHz) / 2 : e.highHz);
    first.append(reinterpret_cast<const char*>(a.data()), 5).append(reinterpret_cast<const char*>(b.data()), 5);
    first.append(char(e.outOfRange ? 0x01 : 0x00));
    frames.append(frame(0x00, from, first));
    // Division d carries points from (d-2)*50, and division 11 gets only the 25 left from point
    // 450. Frames of 22, 9 × 60 and 35 bytes make up kScopeSweepBytes (597).
    for (int division = 2; division <= kScopeDivisions; ++division) {
        const int start = (division - 2) * kScopePointsPerDivision;
        const int count = std::min(kScopePointsPerDivision, kScopePoints - start);
        QByteArray p = head(division);
        p.append(reinterpret_cast<const char*>(amplitudes.data()) + start, count);
        frames.append(frame(0x00, from, p));
    }
    if (fault != ScopeFault::None) {
        // The index is 1..10, so the fault hits one of divisions 2..11 and never the first. Byte 7
        // is the division number, after FE FE, destination, source, 27 00 00.
        const int victim = std::uniform_int_distribution<int>(1, kScopeDivisions - 1)(random);
        if (fault == ScopeFault::DropDivision)
            frames.removeAt(victim);
        else
            frames[victim][7] = char(0xAA);  // no packed decimal
    }
    return frames;
}

}  // namespace civsim
