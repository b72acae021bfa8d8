// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/RadioState.h"

#include "sim/PackedDecimal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace civsim {

namespace {

// Status bytes that make up the whole payload of a short reply: FB when the command was carried
// out, FA when it was refused.
constexpr quint8 kAccepted = 0xFB;
constexpr quint8 kRefused = 0xFA;

// Builds a whole frame to the controller: FE FE, controller address, radio address, payload,
// `more`, then FD.
QByteArray reply(std::initializer_list<quint8> payload, const QByteArray& more = {})
{
    QByteArray out;
    out.append(char(0xFE)).append(char(0xFE)).append(char(kControllerAddress)).append(char(kRadioAddress));
    for (quint8 b : payload)
        out.append(char(b));
    out.append(more);
    out.append(char(0xFD));
    return out;
}

QByteArray bytes(const quint8* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

QByteArray accepted()
{
    return reply({kAccepted});
}
QByteArray refused()
{
    return reply({kRefused});
}

struct BandDefaults {
    qint64 hz[kRegisters];
    quint8 mode[kRegisters];
};

// Per band: a digital, a phone and a CW frequency; band 11 is general coverage.
constexpr quint8 LSB = 0x00, USB = 0x01, AM = 0x02, CW = 0x03;
// Indexed by bandIndex: row 0 answers band code 01, and row 10 answers code 11, the
// general-coverage row.
constexpr BandDefaults kDefaults[kBands] = {
    {{1'840'000, 1'850'000, 1'820'000}, {LSB, LSB, CW}},    {{3'573'000, 3'700'000, 3'520'000}, {LSB, LSB, CW}},
    {{7'074'000, 7'150'000, 7'020'000}, {LSB, LSB, CW}},    {{10'136'000, 10'120'000, 10'110'000}, {USB, CW, CW}},
    {{14'074'000, 14'200'000, 14'020'000}, {USB, USB, CW}}, {{18'100'000, 18'150'000, 18'080'000}, {USB, USB, CW}},
    {{21'074'000, 21'300'000, 21'020'000}, {USB, USB, CW}}, {{24'915'000, 24'950'000, 24'895'000}, {USB, USB, CW}},
    {{28'074'000, 28'500'000, 28'020'000}, {USB, USB, CW}}, {{50'313'000, 50'150'000, 50'090'000}, {USB, USB, CW}},
    {{5'000'000, 9'500'000, 15'000'000}, {AM, AM, AM}},
};

// Band code 01..11 and register code 01..03 as packed decimal; -1 when unknown.
int bandIndex(quint8 code)
{
    if (!bcd::isPacked(code))
        return -1;
    const int band = bcd::toInt(code);
    // Example: 0x10 reads as 10 and gives index 9; 0x0A is not packed decimal and was already
    // turned away above.
    return band >= 1 && band <= kBands ? band - 1 : -1;
}

int registerIndex(quint8 code)
{
    // A plain byte comparison is enough, since 01..03 are the same in packed decimal and in
    // binary.
    return code >= 0x01 && code <= kRegisters ? code - 1 : -1;
}

QByteArray frequencyField(qint64 hz)
{
    const auto f = bcd::encodeFrequency(hz);
    return bytes(f.data(), 5);
}

const quint8* raw(const QByteArray& data)
{
    // Unsigned bytes, so codes from 80 to FF compare as their values.
    return reinterpret_cast<const quint8*>(data.constData());
}

// Five frequency bytes the transceiver tunes to, or nothing.
std::optional<qint64> tunableFrequency(const RadioState& s, const quint8* field)
{
    // First packed decimal below kFrequencyLimitHz, then s.tunes. If either fails the result is
    // empty, and every caller refuses without storing anything.
    const auto hz = bcd::decodeFrequency(field);
    if (!hz || !s.tunes(*hz))
        return std::nullopt;
    return hz;
}

QByteArray levelReply(quint8 cmd, quint8 sub, int value)
{
    const auto l = bcd::encodeLevel(value);
    // Example: command 15, sub-command 02 and a value of 120 give the payload 15 02 01 20.
    return reply({cmd, sub, l[0], l[1]});
}

// A level of 0000..0255 in two packed-decimal bytes.
std::optional<int> levelField(const QByteArray& data, int at)
{
    // Reads the two bytes at `at`; callers check the frame length first. Example: 02 00 gives 200,
    // and 02 56 gives 256, which is refused.
    const auto v = bcd::decodeLevel(quint8(data[at]), quint8(data[at + 1]));
    if (!v || *v > 255)
        return std::nullopt;
    return v;
}

QByteArray setFrequency(RadioState& s, const QByteArray& data)
{
    if (data.size() != 5)
        return refused();
    const auto hz = tunableFrequency(s, raw(data));
    if (!hz)
        return refused();
    // This goes to whichever VFO is selected; the other one keeps its frequency.
    s.current().frequencyHz = *hz;
    return accepted();
}

QByteArray setMode(RadioState& s, const QByteArray& data)
{
    if (data.size() != 1 && data.size() != 2)
        return refused();
    const quint8 mode = quint8(data[0]);
    if (!isValidMode(mode))
        return refused();
    if (data.size() == 2) {
        const quint8 filter = quint8(data[1]);
        if (!isValidFilter(filter))
            return refused();
        s.current().filter = filter;
    }
    s.current().mode = mode;
    return accepted();
}

QByteArray selectVfo(RadioState& s, const QByteArray& data)
{
    // 07 00 A, 07 01 B, 07 B0 exchanges their contents.
    if (data.size() != 1)
        return refused();
    // 00 and 01 select a VFO and leave memory mode. B0 swaps the whole contents of the two VFOs
    // and changes neither the selection nor memory mode.
    switch (quint8(data[0])) {
    case 0x00:
        s.selected = kVfoA;
        s.memory.memoryMode = false;
        return accepted();
    case 0x01:
        s.selected = kVfoB;
        s.memory.memoryMode = false;
        return accepted();
    case 0xB0: std::swap(s.vfo[kVfoA], s.vfo[kVfoB]); return accepted();
    default: return refused();
    }
}

QByteArray split(RadioState& s, const QByteArray& data)
{
    // With no data this is a read: the reply is 0F 00, or 0F 01 while split is on.
    if (data.isEmpty())
        return reply({0x0F, quint8(s.split ? 0x01 : 0x00)});
    if (data.size() != 1 || quint8(data[0]) > 0x01)
        return refused();
    s.split = quint8(data[0]) == 0x01;
    return accepted();
}

QByteArray level(RadioState& s, const QByteArray& data)
{
    // 14 0A power, 14 0C keyer speed: read, or set 0000..0255.
    if (data.isEmpty())
        return refused();
    const quint8 sub = quint8(data[0]);
    // Power and keyer speed share one path: `target` points at the level the sub-command names,
    // and reads and writes go through it alike.
    int* target = sub == 0x0A ? &s.power : sub == 0x0C ? &s.keyerLevel : nullptr;
    if (!target)
        return refused();
    if (data.size() == 1)
        return levelReply(0x14, sub, *target);
    if (data.size() != 3)
        return refused();
    const auto v = levelField(data, 1);
    if (!v)
        return refused();
    *target = *v;
    return accepted();
}

QByteArray meter(const RadioState& s, const QByteArray& data, const Conditions& c)
{
    if (data.size() != 1)
        return refused();
    const quint8 sub = quint8(data[0]);
    // The meters depend on onAir: the S-meter reads 0 while on air, and power, SWR and ALC read 0
    // while not.
    const bool onAir = s.onAir(c.now);
    int value = 0;
    switch (sub) {
    case 0x02:
        if (!onAir)
            value = frontEndLevel(s, std::clamp(s.sMeter + c.sMeterWander, 0, std::max(255, s.sMeter)));
        break;
    // The reading is worked out from the power setting, not taken from a stored meter value.
    case 0x11: value = onAir ? powerMeterReading(s.power) : 0; break;
    case 0x12: value = onAir ? swrLevel(s, c.now) : 0; break;
    case 0x13: value = onAir ? s.alcReading : 0; break;
    default: return refused();
    }
    return levelReply(0x15, sub, value);
}

QByteArray sendCw(RadioState& s, const QByteArray& data, const Conditions& c)
{
    // 17 FF stops at once, in any mode; otherwise 1..30 characters in CW or CW-R.
    if (data.size() == 1 && quint8(data[0]) == 0xFF) {
        // The minimum pulls a later end back to now and leaves an end already past as it is. This
        // works in any mode.
        s.cwUntil = std::min(s.cwUntil, c.now);
        return accepted();
    }
    // The text must be 1..kCwTextLimit bytes long, and the current VFO must be in CW or CW-R.
    if (data.isEmpty() || data.size() > kCwTextLimit || !isCwMode(s.current().mode))
        return refused();
    // One byte outside the Morse table refuses the whole text, and nothing of it is keyed.
    for (char ch : data)
        if (!isCwCharacter(ch))
            return refused();
    // A text that comes while another is keyed follows it.
    const auto start = std::max(s.cwUntil, c.now);
    // Example: keying runs until 2 s from now, and 5 characters at 20 wpm take 3000 ms, so keying
    // now ends 5 s from now.
    s.cwUntil = start + keyingTime(int(data.size()), wordsPerMinute(s.keyerLevel));
    // Texts are appended in the order they came, matching the order in which they are keyed.
    s.cwText += QString::fromLatin1(data);
    return accepted();
}

QByteArray powerSwitch(RadioState& s, const QByteArray& data)
{
    if (data.size() != 1)
        return refused();
    switch (quint8(data[0])) {
    case 0x00:
        s.on = false;
        s.transmitting = false;
        // The clock's zero point lies before any `now`, so keying counts as over from here on.
        s.cwUntil = {};
        stopTuning(s);
        return accepted();
    case 0x01: s.on = true; return accepted();
    default: return refused();
    }
}

QByteArray transmit(RadioState& s, const QByteArray& data, const Conditions& c)
{
    // 1C 00: read, or 00 receive / 01 transmit. Receive ends CW keying too: whatever
    // keyed it, the controller wants the transmitter off.
    if (data.isEmpty() || quint8(data[0]) != 0x00 || data.size() > 2)
        return refused();
    if (data.size() == 1)
        return reply({0x1C, 0x00, quint8(s.onAir(c.now) ? 0x01 : 0x00)});
    if (quint8(data[1]) > 0x01)
        return refused();
    s.transmitting = quint8(data[1]) == 0x01;
    // Receive ends CW keying and tuning; transmit leaves them as they are.
    if (!s.transmitting) {
        s.cwUntil = std::min(s.cwUntil, c.now);
        stopTuning(s);
    }
    return accepted();
}

QByteArray dataMode(RadioState& s, const QByteArray& data)
{
    // 1A 06: read, or data mode off (00 00) or on with its filter (01 and 1..3).
    Vfo& v = s.current();
    if (data.size() == 1)
        return reply({0x1A, 0x06, v.dataMode, v.dataFilter});
    if (data.size() != 3)
        return refused();
    const quint8 mode = quint8(data[1]);
    const quint8 filter = quint8(data[2]);
    const bool off = mode == 0x00 && filter == 0x00;
    // On means mode 01 with a filter from 1..3. Off means 00 00, and any other pair is refused.
    if (!off && !(mode == 0x01 && isValidFilter(filter)))
        return refused();
    v.dataMode = mode;
    v.dataFilter = filter;
    // Data on also moves the VFO's main filter to the data filter.
    if (!off)
        v.filter = filter;
    return accepted();
}

QByteArray bandStack(RadioState& s, const QByteArray& data, const Conditions& c)
{
    // 01 band reg, then for a write: frequency (5), mode, filter, data and tone (7).
    constexpr int kReadLength = 3, kWriteLength = 3 + 5 + 2 + 7;
    if (data.size() < 1 || quint8(data[0]) != 0x01)
        return refused();
    if (data.size() != kReadLength && data.size() != kWriteLength)
        return refused();
    const int band = bandIndex(quint8(data[1]));
    const int reg = registerIndex(quint8(data[2]));
    if (band < 0 || reg < 0)
        return refused();
    BandRegister& r = s.registers[band][reg];
    const quint8* p = raw(data);
    if (data.size() == kReadLength) {
        // The quirk refuses reads only; writes still go through.
        if (c.shortRegisterReply)
            return refused();
        QByteArray tail = frequencyField(r.frequencyHz);
        tail.append(char(r.mode)).append(char(r.filter));
        tail.append(bytes(r.further.data(), 7));
        // The band and register codes are echoed as they were sent.
        return reply({0x1A, 0x01, p[1], p[2]}, tail);
    }
    // A write is refused unless the radio tunes the frequency, and mode and filter are in range.
    // The seven data-and-tone bytes are copied as they come.
    const auto hz = tunableFrequency(s, p + 3);
    if (!hz || !isValidMode(p[8]) || !isValidFilter(p[9]))
        return refused();
    r.frequencyHz = *hz;
    r.mode = p[8];
    r.filter = p[9];
    std::copy(p + 10, p + 17, r.further.begin());
    return accepted();
}

// 25 00/01 and 26 00/01 name the selected or the unselected VFO.
Vfo* namedVfo(RadioState& s, const QByteArray& data)
{
    if (data.isEmpty() || quint8(data[0]) > 0x01)
        return nullptr;
    // 00 names the selected VFO and 01 the other one. Anything higher gives nullptr, which the
    // callers refuse.
    return quint8(data[0]) == 0x00 ? &s.current() : &s.other();
}

QByteArray vfoFrequency(RadioState& s, const QByteArray& data)
{
    Vfo* v = namedVfo(s, data);
    if (!v)
        return refused();
    // A read echoes 25 and the selector, then the five frequency bytes.
    if (data.size() == 1)
        return reply({0x25, quint8(data[0])}, frequencyField(v->frequencyHz));
    // A write is the selector plus five frequency bytes.
    if (data.size() != 6)
        return refused();
    const auto hz = tunableFrequency(s, raw(data) + 1);
    if (!hz)
        return refused();
    v->frequencyHz = *hz;
    return accepted();
}

QByteArray vfoMode(RadioState& s, const QByteArray& data)
{
    // Mode, data mode (00/01), filter.
    Vfo* v = namedVfo(s, data);
    if (!v)
        return refused();
    // The read reports the data mode only as 00 or 01, whatever value is stored.
    if (data.size() == 1)
        return reply({0x26, quint8(data[0]), v->mode, quint8(v->dataMode ? 0x01 : 0x00), v->filter});
    if (data.size() != 4)
        return refused();
    const quint8 mode = quint8(data[1]), dataOn = quint8(data[2]), filter = quint8(data[3]);
    if (!isValidMode(mode) || dataOn > 0x01 || !isValidFilter(filter))
        return refused();
    v->mode = mode;
    v->filter = filter;
    v->dataMode = dataOn;
    // The data filter follows the filter while data is on and is 00 while off, the same pairing
    // dataMode keeps.
    v->dataFilter = dataOn ? filter : 0x00;
    return accepted();
}

}  // namespace

int wakeUpPreamble(int bitsPerSecond)
{
    struct Run {
        int bps;
        int count;
    };
    // Example: at 9600 bit/s, 13 bytes of ten bits are 130 bits, about 13.5 ms.
    static constexpr Run kRuns[] = {{4800, 7}, {9600, 13}, {19200, 25}, {38400, 50}, {57600, 75}, {115200, 150}};
    if (bitsPerSecond <= 0)
        return 13;
    for (const Run& r : kRuns)
        if (r.bps == bitsPerSecond)
            return r.count;
    // Other rates: the same time, about 13 ms of FE bytes, and never fewer than at 4800.
    return std::max(7, int((qint64(bitsPerSecond) + 767) / 768));
}

int wordsPerMinute(int keyerLevel)
{
    const int level = std::clamp(keyerLevel, 0, 255);
    // Rounded division over 6..48 wpm: level 0 gives 6, level 128 gives 27 and level 255 gives 48.
    return 6 + (level * 42 + 127) / 255;
}

std::chrono::milliseconds keyingTime(int characters, int wpm)
{
    constexpr int kDotsPerCharacter = 10;
    // A dot lasts 1200/wpm ms, and each character is counted as ten dots. Example: 5 characters at
    // 20 wpm take 3000 ms. The max keeps a zero from becoming the divisor.
    return std::chrono::milliseconds(qint64(characters) * kDotsPerCharacter * 1200 / std::max(1, wpm));
}

int powerMeterReading(int powerLevel)
{
    // Per cent of full power, then straight lines through 0 %/0, 50 %/143 and 100 %/213.
    const int level = std::clamp(powerLevel, 0, 255);
    // Examples: level 64 is 25.1 % and reads 72; level 128 is 50.2 % and reads 143; level 255
    // reads 213.
    const double percent = level * 100.0 / 255.0;
    const double reading = percent <= 50.0 ? percent * 143.0 / 50.0 : 143.0 + (percent - 50.0) * 70.0 / 50.0;
    return int(std::lround(reading));
}

bool isCwCharacter(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The signs of the Morse code table.
    return c != '\0' && std::strchr(" /?.,-=+@'():;\"!&_$", c) != nullptr;
}

bool isCwMode(quint8 mode)
{
    // 03 is CW and 07 is CW-R.
    return mode == 0x03 || mode == 0x07;
}

QByteArray frequencyBroadcast(qint64 hz, quint8 from)
{
    // The explicit length keeps the 00 destination byte, which would end a plain C string. Command
    // 00 and the frequency follow.
    QByteArray f("\xFE\xFE\x00", 3);
    f.append(char(from)).append(char(0x00)).append(frequencyField(hz)).append(char(0xFD));
    return f;
}

QByteArray modeBroadcast(quint8 mode, quint8 filter, quint8 from)
{
    QByteArray f("\xFE\xFE\x00", 3);
    // Command 01 carries the mode and the filter.
    f.append(char(from)).append(char(0x01)).append(char(mode)).append(char(filter)).append(char(0xFD));
    return f;
}

bool isValidMode(quint8 mode)
{
    // LSB, USB, AM, CW, RTTY, FM, CW-R, RTTY-R: 06 is a mode of other transceivers.
    return mode <= 0x05 || mode == 0x07 || mode == 0x08;
}

// Filters 1, 2 and 3 only; 00 and anything above 03 are refused.
bool isValidFilter(quint8 filter)
{
    return filter >= 0x01 && filter <= 0x03;
}

RadioState initialState(const Options& options)
{
    RadioState s;
    // Both VFOs start alike, so selecting or swapping shows no change until one of them is set.
    for (Vfo& v : s.vfo) {
        v.frequencyHz = options.frequencyHz;
        v.mode = options.mode;
        v.filter = options.filter;
    }
    s.power = options.power;
    s.sMeter = options.sMeter;
    s.swrReading = options.swrReading;
    s.alcReading = options.alcReading;
    s.keyerLevel = options.keyerLevel;
    s.lowestHz = options.lowestHz;
    s.highestHz = options.highestHz;
    s.controls = initialControls();
    s.scope.signalList = options.scopeSignals;
    s.on = true;
    // The memory bank starts as initialMemory fills it, and memory mode starts off.
    s.memory = initialMemory();
    // Data off, no tone, both tones at 88.5 Hz: as the transceiver leaves the factory.
    const auto dataAndTone = BandRegister::dataAndTone(0, 0, 885, 885);
    for (int b = 0; b < kBands; ++b) {
        for (int r = 0; r < kRegisters; ++r) {
            BandRegister& reg = s.registers[b][r];
            reg.frequencyHz = kDefaults[b].hz[r];
            reg.mode = kDefaults[b].mode[r];
            reg.filter = quint8(r + 1);
            // Every register starts with the same data-and-tone bytes.
            reg.further = dataAndTone;
        }
    }
    return s;
}

std::optional<QByteArray> answerCommand(RadioState& s, const ReceivedFrame& frame, const Conditions& c)
{
    const QByteArray& body = frame.body;  // dest src cmd data...
    const bool wakeUp =
        body.size() == 4 && quint8(body[2]) == 0x18 && quint8(body[3]) == 0x01 && frame.leadingFe >= c.wakeUpPreamble;
    // While the radio is off, nothing but the wake-up gets an answer, not even FA.
    if (!s.on && !wakeUp)
        return std::nullopt;
    // refuseAll is checked after the power check, so a switched-off radio stays silent even with
    // it set.
    if (c.refuseAll || body.size() < 3)
        return refused();
    const quint8 cmd = quint8(body[2]);
    const QByteArray data = body.mid(3);
    // This runs only for frames that get an answer, after the checks above, and before
    // answerControl or the switch reads the state.
    settleControls(s, c.now);
    // answerControl looks at each command first. A command it marks as handled never reaches the
    // switch below.
    if (ControlAnswer control = answerControl(s, cmd, data, c); control.handled)
        return control.reply;
    switch (cmd) {
    case 0x03: return data.isEmpty() ? reply({0x03}, frequencyField(s.current().frequencyHz)) : refused();
    case 0x04: return data.isEmpty() ? reply({0x04, s.current().mode, s.current().filter}) : refused();
    case 0x05: return setFrequency(s, data);
    case 0x06: return setMode(s, data);
    case 0x07: return selectVfo(s, data);
    case 0x08:
    case 0x09:
    case 0x0A:
    // `data` starts after the command byte; memoryCommand dispatches on `cmd`.
    case 0x0B: return memoryCommand(s, cmd, data, c.corruptMemoryWrite);
    case 0x0F: return split(s, data);
    case 0x14: return level(s, data);
    case 0x15: return meter(s, data, c);
    case 0x17: return sendCw(s, data, c);
    case 0x18: return powerSwitch(s, data);
    case 0x1A:
        // 1A 00 goes to the memory channels and 1A 06 to the data mode. Every other 1A goes to
        // bandStack, which refuses anything but 1A 01.
        if (!data.isEmpty() && quint8(data[0]) == 0x00)
            return memoryCommand(s, cmd, data, c.corruptMemoryWrite);
        return !data.isEmpty() && quint8(data[0]) == 0x06 ? dataMode(s, data) : bandStack(s, data, c);
    case 0x1C: return transmit(s, data, c);
    case 0x25: return vfoFrequency(s, data);
    case 0x26: return vfoMode(s, data);
    // The scope command works on the scope state alone.
    case 0x27: return answerScope(s.scope, data);
    default: return refused();
    }
}

}  // namespace civsim
