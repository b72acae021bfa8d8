// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Radio.h"

#include "sim/PackedDecimal.h"

namespace civsim {

namespace {

// Status bytes that make up the whole payload of a short reply: FB when the command was carried
// out, FA when the command or its data was refused.
constexpr quint8 kAccepted = 0xFB;
constexpr quint8 kRefused = 0xFA;

// Builds a whole frame back to the controller: two FE bytes, the controller's address as
// destination, this radio's as source, the payload bytes, `more` as it stands, then the closing
// FD. A frequency set that is taken is answered FE FE E0 94 FB FD.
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
    // The explicit length keeps zero bytes inside the field; a frequency field often holds 00.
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

// One row of kDefaults: a frequency and a mode for each of the band's registers, in the order
// registerIndex gives.
struct BandDefaults {
    qint64 hz[kRegisters];
    quint8 mode[kRegisters];
};

// Per band: a digital, a phone and a CW frequency; band 11 is general coverage.
constexpr quint8 LSB = 0x00, USB = 0x01, AM = 0x02, CW = 0x03;
// Indexed by bandIndex, so row 0 answers band code 01 and row 10 answers band code 11.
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
    // A byte such as 0A is not packed decimal and gives -1 here, before toInt could read it as
    // ten.
    if (!bcd::isPacked(code))
        return -1;
    const int band = bcd::toInt(code);
    // Example: 0x11 reads as 11 and gives index 10, the last row; 0x12 reads as 12, past kBands,
    // and gives -1.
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
    // Five bytes, least significant pair first: 14 074 000 Hz becomes 00 40 07 14 00.
    return bytes(f.data(), 5);
}

QByteArray readFrequency(const RadioState& s)
{
    return reply({0x03}, frequencyField(s.frequencyHz));
}

QByteArray setFrequency(RadioState& s, const QByteArray& data)
{
    // decodeFrequency reads five bytes from the pointer, so the length is settled before the bytes
    // are read.
    if (data.size() != 5)
        return refused();
    const auto hz = bcd::decodeFrequency(reinterpret_cast<const quint8*>(data.constData()));
    if (!hz)
        return refused();
    // Any packed value below kFrequencyLimitHz is stored as it came.
    s.frequencyHz = *hz;
    return accepted();
}

QByteArray setMode(RadioState& s, const QByteArray& data)
{
    // One byte sets the mode and leaves the filter alone; two bytes set both.
    if (data.size() != 1 && data.size() != 2)
        return refused();
    const quint8 mode = quint8(data[0]);
    if (!isValidMode(mode))
        return refused();
    // Mode and filter are both checked before anything is stored, so a refused frame changes
    // nothing.
    if (data.size() == 2) {
        const quint8 filter = quint8(data[1]);
        if (!isValidFilter(filter))
            return refused();
        s.filter = filter;
    }
    s.mode = mode;
    return accepted();
}

QByteArray level(RadioState& s, const QByteArray& data)
{
    if (data.isEmpty())
        return refused();
    const quint8 sub = quint8(data[0]);
    // Only sub-command 0A (power) exists here. One byte reads it, three bytes set it, and any
    // other sub-command or length is refused.
    if (sub == 0x0A && data.size() == 1) {
        const auto l = bcd::encodeLevel(s.power);
        return reply({0x14, 0x0A, l[0], l[1]});
    }
    if (sub == 0x0A && data.size() == 3) {
        const auto v = bcd::decodeLevel(quint8(data[1]), quint8(data[2]));
        // Four packed digits, most significant first: 01 28 is 128 and is stored; 02 56 is 256,
        // above 255, and is refused.
        if (!v || *v > 255)
            return refused();
        s.power = *v;
        return accepted();
    }
    return refused();
}

QByteArray meter(const RadioState& s, const QByteArray& data)
{
    if (data.size() != 1 || quint8(data[0]) != 0x02)
        return refused();
    // Example: an sMeter of 120 is sent as 15 02 01 20.
    const auto l = bcd::encodeLevel(s.sMeter);
    return reply({0x15, 0x02, l[0], l[1]});
}

QByteArray powerSwitch(RadioState& s, const QByteArray& data)
{
    if (data.size() != 1)
        return refused();
    switch (quint8(data[0])) {
    case 0x00:
        // Switching off also ends transmitting, so after a wake-up the radio starts out in
        // receive.
        s.on = false;
        s.transmitting = false;
        return accepted();
    case 0x01: s.on = true; return accepted();
    default: return refused();
    }
}

QByteArray transmit(RadioState& s, const QByteArray& data)
{
    // 1C 00: read, or 00 receive / 01 transmit.
    if (data.isEmpty() || quint8(data[0]) != 0x00 || data.size() > 2)
        return refused();
    // A read echoes 1C 00 and adds 01 while transmitting, 00 otherwise.
    if (data.size() == 1)
        return reply({0x1C, 0x00, quint8(s.transmitting ? 0x01 : 0x00)});
    if (quint8(data[1]) > 0x01)
        return refused();
    s.transmitting = quint8(data[1]) == 0x01;
    return accepted();
}

QByteArray dataMode(RadioState& s, const QByteArray& data)
{
    // 1A 06: read, or data mode (00 off, 01..03 on) and filter (00 with off).
    if (data.size() == 1)
        return reply({0x1A, 0x06, s.dataMode, s.dataFilter});
    // A write is 06, the data mode and its filter: three bytes in all.
    if (data.size() != 3)
        return refused();
    const quint8 mode = quint8(data[1]);
    const quint8 filter = quint8(data[2]);
    // Off only as 00 00. A 00 with a filter, or 01..03 with filter 00, is refused.
    const bool off = mode == 0x00 && filter == 0x00;
    if (!off && !(mode >= 0x01 && mode <= 0x03 && isValidFilter(filter)))
        return refused();
    s.dataMode = mode;
    s.dataFilter = filter;
    // Turning data on also moves the main filter to the data filter; turning it off leaves the
    // main filter as it was.
    if (!off)
        s.filter = filter;
    return accepted();
}

QByteArray bandStack(RadioState& s, const QByteArray& data, Quirks quirks)
{
    // 01 band reg, then for a write: frequency (5), mode, filter, further (7).
    constexpr int kReadLength = 3, kWriteLength = 3 + 5 + 2 + 7;
    if (data.size() < 1 || quint8(data[0]) != 0x01)
        return refused();
    // With the leading 01, a read is 01 band register (3 bytes) and a write adds 14 more (17
    // bytes); every other length is refused.
    if (data.size() != kReadLength && data.size() != kWriteLength)
        return refused();
    const int band = bandIndex(quint8(data[1]));
    const int reg = registerIndex(quint8(data[2]));
    if (band < 0 || reg < 0)
        return refused();
    BandRegister& r = s.registers[band][reg];
    const auto* p = reinterpret_cast<const quint8*>(data.constData());
    if (data.size() == kReadLength) {
        // The quirk refuses reads only; writes still go through.
        if (quirks.shortRegisterReply)
            return refused();
        QByteArray tail = frequencyField(r.frequencyHz);
        tail.append(char(r.mode)).append(char(r.filter));
        tail.append(bytes(r.further.data(), 7));
        // The band and register codes are echoed as the controller sent them, not rebuilt from the
        // indices.
        return reply({0x1A, 0x01, p[1], p[2]}, tail);
    }
    const auto hz = bcd::decodeFrequency(p + 3);
    // Frequency, mode and filter are checked before the register is touched; the seven further
    // bytes are copied as they come.
    if (!hz || !isValidMode(p[8]) || !isValidFilter(p[9]))
        return refused();
    r.frequencyHz = *hz;
    r.mode = p[8];
    r.filter = p[9];
    std::copy(p + 10, p + 17, r.further.begin());
    return accepted();
}

}  // namespace

bool isValidMode(quint8 mode)
{
    // Every code from 00 to 08 counts as a mode here.
    return mode <= 0x08;
}

bool isValidFilter(quint8 filter)
{
    return filter >= 0x01 && filter <= 0x03;
}

RadioState initialState(const Options& options)
{
    RadioState s;
    s.frequencyHz = options.frequencyHz;
    s.mode = options.mode;
    s.filter = options.filter;
    s.power = options.power;
    // Fixed at 120 here; the options do not set it.
    s.sMeter = 120;
    s.on = true;
    for (int b = 0; b < kBands; ++b) {
        for (int r = 0; r < kRegisters; ++r) {
            BandRegister& reg = s.registers[b][r];
            reg.frequencyHz = kDefaults[b].hz[r];
            reg.mode = kDefaults[b].mode[r];
            // Register 1 gets filter 01, register 2 gets 02 and register 3 gets 03.
            reg.filter = quint8(r + 1);
            // Different in every register, so a test sees whether they were carried over.
            reg.further = {quint8(b + 1), quint8(r + 1), 0xA5, 0x5A, 0xC3, 0x3C, quint8(0x40 + b * 4 + r)};
        }
    }
    return s;
}

std::optional<QByteArray> answerCommand(RadioState& s, const ReceivedFrame& frame, Quirks quirks)
{
    const QByteArray& body = frame.body;  // dest src cmd data...
    // A wake-up is exactly dest src 18 01, after at least kWakeUpPreamble (16) FE bytes. With
    // fewer, a sleeping radio ignores even this frame.
    const bool wakeUp =
        body.size() == 4 && quint8(body[2]) == 0x18 && quint8(body[3]) == 0x01 && frame.leadingFe >= kWakeUpPreamble;
    // While the radio is off, every other frame gets no answer at all, not even FA.
    if (!s.on && !wakeUp)
        return std::nullopt;
    // refuseAll is checked after the power check, so a switched-off radio stays silent even with
    // it set. A body too short to hold a command byte is refused.
    if (quirks.refuseAll || body.size() < 3)
        return refused();
    const quint8 cmd = quint8(body[2]);
    const QByteArray data = body.mid(3);
    switch (cmd) {
    case 0x03: return data.isEmpty() ? readFrequency(s) : refused();
    case 0x05: return setFrequency(s, data);
    case 0x04: return data.isEmpty() ? reply({0x04, s.mode, s.filter}) : refused();
    case 0x06: return setMode(s, data);
    case 0x14: return level(s, data);
    case 0x15: return meter(s, data);
    case 0x18: return powerSwitch(s, data);
    // 1A 06 goes to dataMode. Every other 1A goes to bandStack, which refuses anything but 1A 01.
    case 0x1A: return !data.isEmpty() && quint8(data[0]) == 0x06 ? dataMode(s, data) : bandStack(s, data, quirks);
    case 0x1C: return transmit(s, data);
    default: return refused();
    }
}

}  // namespace civsim
