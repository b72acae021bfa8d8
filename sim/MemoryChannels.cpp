// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/MemoryChannels.h"

#include "sim/PackedDecimal.h"
#include "sim/RadioState.h"

#include <algorithm>

namespace civsim {

namespace {

constexpr quint8 kBlank = 0xFF;
// Record layout: byte 0 holds the split flag (high nibble) and a low nibble, the receive side
// starts at byte 1, the transmit side at 15, and the name runs from byte 29 to the end. Each
// 14-byte side holds 5 frequency bytes, mode, filter, a data/tone byte and two 3-byte tones.
constexpr int kSide = 14;
constexpr int kRx = 1;
constexpr int kTx = kRx + kSide;
constexpr int kName = kTx + kSide;
constexpr int kNameLength = kChannelRecordLength - kName;
constexpr int kHighestToneDeciHz = 99'999;
constexpr int kFactoryToneDeciHz = 885;

QByteArray frame(const QByteArray& payload)
{
    QByteArray out;
    out.append(char(0xFE)).append(char(0xFE)).append(char(kControllerAddress)).append(char(kRadioAddress));
    out.append(payload).append(char(0xFD));
    return out;
}

QByteArray accepted()
{
    return frame(QByteArray(1, char(0xFB)));
}

QByteArray refused()
{
    return frame(QByteArray(1, char(0xFA)));
}

// Channel 1..101 from its two packed-decimal bytes (00 01 .. 01 01); -1 when none.
int channelNumber(quint8 high, quint8 low)
{
    // Two packed bytes read as hundreds and units: 01 01 gives 101, while 00 00 (0), 01 02 (102)
    // or any nibble above 9 give -1.
    if (!bcd::isPacked(high) || !bcd::isPacked(low))
        return -1;
    const int n = bcd::toInt(high) * 100 + bcd::toInt(low);
    return n >= 1 && n <= kChannels ? n : -1;
}

struct Side {
    qint64 hz;
    quint8 mode;
    quint8 filter;
    bool data;
    quint8 tone;
    int repeaterDeciHz;
    int squelchDeciHz;
};

void putSide(ChannelBytes& r, int at, const Side& s)
{
    const auto f = bcd::encodeFrequency(s.hz);
    std::copy(f.begin(), f.end(), r.begin() + at);
    r[std::size_t(at + 5)] = s.mode;
    r[std::size_t(at + 6)] = s.filter;
    // High nibble: the data flag (1 or 0). Low nibble: the tone setting, which validSide limits to
    // 0..2.
    r[std::size_t(at + 7)] = quint8((s.data ? 0x10 : 0x00) | s.tone);
    // Writes a tone as three packed pairs, most significant first: 885 becomes 00 08 85. toneAt
    // reads it back in the same order.
    const auto tone = [&r](int pos, int v) {
        r[std::size_t(pos)] = bcd::fromInt(v / 10000);
        r[std::size_t(pos + 1)] = bcd::fromInt(v / 100 % 100);
        r[std::size_t(pos + 2)] = bcd::fromInt(v % 100);
    };
    tone(at + 8, s.repeaterDeciHz);
    tone(at + 11, s.squelchDeciHz);
}

// Pads the whole name field with spaces, then copies characters up to a NUL or kNameLength, so a
// longer name is cut off. An empty name gives all spaces.
void putName(ChannelBytes& r, const char* name)
{
    std::fill(r.begin() + kName, r.end(), quint8(' '));
    for (int i = 0; i < kNameLength && name[i] != '\0'; ++i)
        r[std::size_t(kName + i)] = quint8(name[i]);
}

// Byte 0 gets only the split flag; its low nibble is always 0 in records built here.
ChannelBytes record(bool split, const Side& rx, const Side& tx, const char* name)
{
    ChannelBytes r{};
    r[0] = split ? 0x10 : 0x00;
    putSide(r, kRx, rx);
    putSide(r, kTx, tx);
    putName(r, name);
    return r;
}

// A byte that is not packed decimal makes the whole tone unreadable (nullopt) rather than a
// partial value.
std::optional<int> toneAt(const ChannelBytes& r, int at)
{
    int v = 0;
    for (int i = at; i < at + 3; ++i) {
        if (!bcd::isPacked(r[std::size_t(i)]))
            return std::nullopt;
        v = v * 100 + bcd::toInt(r[std::size_t(i)]);
    }
    return v;
}

// A side is valid when its frequency decodes and the radio tunes it, its mode and filter are
// valid, its data flag is 0/1 and its tone setting 0..2, and both tones are packed and at most
// kHighestToneDeciHz.
bool validSide(const ChannelBytes& r, int at, const RadioState& s)
{
    const auto hz = bcd::decodeFrequency(r.data() + at);
    if (!hz || !s.tunes(*hz))
        return false;
    if (!isValidMode(r[std::size_t(at + 5)]) || !isValidFilter(r[std::size_t(at + 6)]))
        return false;
    const quint8 dataTone = r[std::size_t(at + 7)];
    if ((dataTone >> 4) > 1 || (dataTone & 0x0F) > 2)
        return false;
    for (int pos : {at + 8, at + 11}) {
        const auto tone = toneAt(r, pos);
        if (!tone || *tone > kHighestToneDeciHz)
            return false;
    }
    return true;
}

Side sideOf(const Vfo& v, quint8 tone, int repeater, int squelch)
{
    return Side{v.frequencyHz, v.mode, v.filter, v.dataMode != 0, tone, repeater, squelch};
}

// `selected` is 1-based, so channel n sits at index n-1. An empty slot starts from a record built
// from the current VFO with factory tones and a blank name.
QByteArray vfoToMemory(RadioState& s)
{
    std::optional<ChannelBytes>& slot = s.memory.channels[std::size_t(s.memory.selected - 1)];
    // What the VFO does not carry (tones, name, mark) stays as the channel had it.
    ChannelBytes r = slot.value_or(record(false, sideOf(s.current(), 0, kFactoryToneDeciHz, kFactoryToneDeciHz),
                                          sideOf(s.current(), 0, kFactoryToneDeciHz, kFactoryToneDeciHz), ""));
    // Rewrites frequency, mode, filter and data flag from the VFO. It keeps the stored tone
    // setting, and each tone value falls back to the factory tone where it cannot be read.
    const auto keep = [&r](int at, const Vfo& v) {
        const quint8 tone = r[std::size_t(at + 7)] & 0x0F;
        putSide(r, at,
                sideOf(v, tone, toneAt(r, at + 8).value_or(kFactoryToneDeciHz),
                       toneAt(r, at + 11).value_or(kFactoryToneDeciHz)));
    };
    keep(kRx, s.current());
    keep(kTx, s.split ? s.other() : s.current());
    // The split flag follows the VFOs now; the low nibble of byte 0 is kept from the channel.
    r[0] = quint8((s.split ? 0x10 : 0x00) | (r[0] & 0x0F));
    // The record is validated before it is stored, so a VFO frequency the radio cannot tune leaves
    // the slot untouched and gets FA.
    if (!isValidChannelRecord(r, s))
        return refused();
    slot = r;
    return accepted();
}

// Refused for an empty slot. The receive side loads into the current VFO and the transmit side
// into the other one. Split follows byte 0, and the radio leaves memory mode.
QByteArray memoryToVfo(RadioState& s)
{
    const std::optional<ChannelBytes>& slot = s.memory.channels[std::size_t(s.memory.selected - 1)];
    if (!slot)
        return refused();
    const auto load = [&slot](int at, Vfo& v) {
        const ChannelBytes& r = *slot;
        v.frequencyHz = bcd::decodeFrequency(r.data() + at).value_or(v.frequencyHz);
        v.mode = r[std::size_t(at + 5)];
        v.filter = r[std::size_t(at + 6)];
        v.dataMode = (r[std::size_t(at + 7)] >> 4) != 0 ? 0x01 : 0x00;
        // The data filter mirrors the filter only while data mode is on; otherwise it is 00.
        v.dataFilter = v.dataMode ? v.filter : 0x00;
    };
    load(kRx, s.current());
    load(kTx, s.other());
    s.split = ((*slot)[0] >> 4) == 1;
    s.memory.memoryMode = false;
    return accepted();
}

// Without data, this only switches to memory mode. Two packed bytes choose a channel but load
// nothing into the VFOs.
QByteArray select(RadioState& s, const QByteArray& data)
{
    if (data.isEmpty()) {
        s.memory.memoryMode = true;
        return accepted();
    }
    if (data.size() != 2)
        return refused();
    const int n = channelNumber(quint8(data[0]), quint8(data[1]));
    if (n < 0)
        return refused();
    s.memory.selected = n;
    return accepted();
}

// The reply echoes the head 1A 00 ch ch. An empty channel reads as a single FF: channel 2 gives FE
// FE ctrl radio 1A 00 00 02 FF FD.
QByteArray contents(RadioState& s, const QByteArray& data, bool corruptWrite)
{
    // 00 ch ch, then nothing (read), FF (clear) or a record (write).
    if (data.size() < 3 || quint8(data[0]) != 0x00)
        return refused();
    const int n = channelNumber(quint8(data[1]), quint8(data[2]));
    if (n < 0)
        return refused();
    std::optional<ChannelBytes>& slot = s.memory.channels[std::size_t(n - 1)];
    const QByteArray head = data.left(3).prepend(char(0x1A));
    if (data.size() == 3) {
        if (!slot)
            return frame(head + QByteArray(1, char(kBlank)));
        return frame(head + QByteArray(reinterpret_cast<const char*>(slot->data()), kChannelRecordLength));
    }
    // A single FF after the channel number clears the slot; a write must be exactly
    // kChannelRecordLength bytes.
    if (data.size() == 4 && quint8(data[3]) == kBlank) {
        slot.reset();
        return accepted();
    }
    if (data.size() != 3 + kChannelRecordLength)
        return refused();
    ChannelBytes r{};
    std::copy(data.cbegin() + 3, data.cend(), r.begin());
    if (!isValidChannelRecord(r, s))
        return refused();
    // Applied after validation: the last name byte, already 0x20..0x7E, is raised by one, and '~'
    // wraps to a space. The stored record therefore differs from the one written but stays
    // printable.
    if (corruptWrite) {
        quint8& last = r[kChannelRecordLength - 1];
        last = last == quint8('~') ? quint8(' ') : quint8(last + 1);
    }
    slot = r;
    return accepted();
}

}  // namespace

// Only slots 1..4 are filled and the rest stay empty. Every side uses filter 01 and the factory
// tones on both tone fields.
MemoryBank initialMemory()
{
    constexpr quint8 kUsb = 0x01, kFm = 0x05;
    constexpr quint8 kNoTone = 0, kTone = 1;
    const auto side = [](qint64 hz, quint8 mode, bool data, quint8 tone) {
        return Side{hz, mode, 0x01, data, tone, kFactoryToneDeciHz, kFactoryToneDeciHz};
    };
    MemoryBank m;
    const Side digi40 = side(7'074'000, kUsb, true, kNoTone);
    const Side digi20 = side(14'074'000, kUsb, true, kNoTone);
    const Side ssb10 = side(28'400'000, kUsb, false, kNoTone);
    m.channels[0] = record(false, digi40, digi40, "DIGI 40M");
    m.channels[1] = record(false, digi20, digi20, "DIGI 20M");
    m.channels[2] = record(false, ssb10, ssb10, "10M SSB");
    // A repeater: listen on its output, send on its input with its access tone.
    m.channels[3] = record(true, side(29'620'000, kFm, false, kNoTone), side(29'520'000, kFm, false, kTone), "10M RPT");
    return m;
}

// Byte 0 must have a split nibble of 0/1 and a low nibble of 0..3, both sides must be valid, and
// every name byte must be printable ASCII (0x20..0x7E).
bool isValidChannelRecord(const ChannelBytes& r, const RadioState& state)
{
    if ((r[0] >> 4) > 1 || (r[0] & 0x0F) > 3)
        return false;
    if (!validSide(r, kRx, state) || !validSide(r, kTx, state))
        return false;
    return std::all_of(r.begin() + kName, r.end(), [](quint8 b) { return b >= 0x20 && b <= 0x7E; });
}

// Every command not listed is refused with FA, never left unhandled. 09, 0A and 0B take no data.
QByteArray memoryCommand(RadioState& s, quint8 command, const QByteArray& data, bool corruptWrite)
{
    switch (command) {
    case 0x08: return select(s, data);
    case 0x09: return data.isEmpty() ? vfoToMemory(s) : refused();
    case 0x0A: return data.isEmpty() ? memoryToVfo(s) : refused();
    case 0x0B:
        if (!data.isEmpty())
            return refused();
        // Clears the selected channel whether or not it held a record, and answers FB either way.
        s.memory.channels[std::size_t(s.memory.selected - 1)].reset();
        return accepted();
    case 0x1A: return contents(s, data, corruptWrite);
    default: return refused();
    }
}

}  // namespace civsim
