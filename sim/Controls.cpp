// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Controls.h"

#include "sim/PackedDecimal.h"
#include "sim/RadioState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>

namespace civsim {

namespace {

constexpr quint8 kAccepted = 0xFB;
constexpr quint8 kRefused = 0xFA;
constexpr quint8 kNone = 0x00;  // the attenuator's place in the value map

enum class Kind { Level, Byte };

// One row per table control, keyed in ControlsState::values by key(command, sub). A Level takes
// any value 0..255, while a Byte takes only the first `count` entries of `allowed`. `initial` is
// the power-on value that initialControls stores.
struct ControlRow {
    quint8 command;
    quint8 sub;
    bool hasSub;
    Kind kind;
    std::array<int, 3> allowed;  // a byte's values, the first `count` of them; a level takes 0..255
    int count;
    int initial;
};

// rowOf scans these rows in order and takes the first match. The attenuator row has no
// sub-command, so every 11 command matches it, and its key is 11 00.
const ControlRow kControlRows[] = {
    {0x14, 0x01, true, Kind::Level, {}, 0, 128},  // AF
    {0x14, 0x02, true, Kind::Level, {}, 0, 255},  // RF
    {0x14, 0x03, true, Kind::Level, {}, 0, 0},    // squelch open
    {0x14, 0x06, true, Kind::Level, {}, 0, 128},  // NR level
    {0x14, 0x07, true, Kind::Level, {}, 0, 128},  // PBT inner, centred
    {0x14, 0x08, true, Kind::Level, {}, 0, 128},  // PBT outer
    {0x14, 0x09, true, Kind::Level, {}, 0, 128},  // CW pitch
    {0x14, 0x0B, true, Kind::Level, {}, 0, 128},  // MIC gain
    {0x14, 0x0D, true, Kind::Level, {}, 0, 128},  // notch position
    {0x14, 0x0E, true, Kind::Level, {}, 0, 128},  // compression level
    {0x14, 0x12, true, Kind::Level, {}, 0, 128},  // NB level
    {0x11, kNone, false, Kind::Byte, {0, 20}, 2, 0}, {0x16, 0x02, true, Kind::Byte, {0, 1, 2}, 3, 0},  // preamp
    {0x16, 0x12, true, Kind::Byte, {1, 2, 3}, 3, 2},                                                   // AGC
    {0x16, 0x22, true, Kind::Byte, {0, 1}, 2, 0},                                                      // NB
    {0x16, 0x40, true, Kind::Byte, {0, 1}, 2, 0},                                                      // NR
    {0x16, 0x41, true, Kind::Byte, {0, 1}, 2, 0},                                                      // auto notch
    {0x16, 0x44, true, Kind::Byte, {0, 1}, 2, 0},                                                      // compressor
    {0x16, 0x45, true, Kind::Byte, {0, 1}, 2, 0},                                                      // monitor
    {0x16, 0x46, true, Kind::Byte, {0, 1}, 2, 0},                                                      // VOX
    {0x16, 0x47, true, Kind::Byte, {0, 1, 2}, 3, 0},                                                   // break-in
    {0x16, 0x48, true, Kind::Byte, {0, 1}, 2, 0},                                                      // manual notch
    {0x21, 0x01, true, Kind::Byte, {0, 1}, 2, 0},                                                      // RIT
    {0x21, 0x02, true, Kind::Byte, {0, 1}, 2, 0},                                                      // XIT
    {0x1C, 0x01, true, Kind::Byte, {0, 1}, 2, 0},  // tuner; 02 starts a tuning
};

// A row with a sub-command matches only when at least one data byte follows the command and that
// first byte equals the sub. Null here makes answerControl refuse 16 and 21 and leave any other
// command unhandled.
const ControlRow* rowOf(quint8 command, const QByteArray& data)
{
    for (const ControlRow& s : kControlRows) {
        if (s.command != command)
            continue;
        if (!s.hasSub || (!data.isEmpty() && quint8(data[0]) == s.sub))
            return &s;
    }
    return nullptr;
}

// Replies go from the radio to the controller: FE FE, the controller as destination, the radio as
// source, the payload, then FD. For example, frame({kAccepted}) is FE FE ctrl radio FB FD, six
// bytes in all.
QByteArray frame(std::initializer_list<quint8> payload)
{
    QByteArray out("\xFE\xFE", 2);
    out.append(char(kControllerAddress)).append(char(kRadioAddress));
    for (quint8 b : payload)
        out.append(char(b));
    out.append(char(0xFD));
    return out;
}

// handled with a reply to send now; startTuning instead returns handled with no reply, since its
// FB comes later.
ControlAnswer answered(QByteArray reply)
{
    return {true, std::move(reply)};
}
ControlAnswer accepted()
{
    return answered(frame({kAccepted}));
}
ControlAnswer refused()
{
    return answered(frame({kRefused}));
}

// The factory widths of FIL1..FIL3: SSB 3000/2400/1800, CW 1200/500/250, RTTY 2400/500/250,
// AM 9000/6000/3000 Hz.
constexpr std::array<int, kFilters> kSsbWidths{34, 28, 22};
constexpr std::array<int, kFilters> kCwWidths{16, 9, 4};
constexpr std::array<int, kFilters> kRttyWidths{28, 9, 4};
constexpr std::array<int, kFilters> kAmWidths{44, 29, 14};

// The highest index 1A 03 takes in a mode; -1 where it is refused.
int highestWidthIndex(quint8 mode)
{
    // The codes given widths by initialControls (SSB 00/01, CW 03/07, RTTY 04/08) top out at 40
    // and AM 02 at 49; any other code gives -1, so both filterWidth and widthIndex reject it.
    switch (mode) {
    case 0x00:
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x07:
    case 0x08: return 40;
    case 0x02: return 49;
    default: return -1;  // FM, and codes no mode has
    }
}

// Works on the current VFO's mode and filter. It refuses a mode without widths, a filter outside
// 1..kFilters, or more than one value byte after 03.
ControlAnswer filterWidth(RadioState& s, const QByteArray& data)
{
    // data: 03 [index]
    Vfo& v = s.current();
    const int highest = highestWidthIndex(v.mode);
    if (highest < 0 || v.filter < 1 || v.filter > kFilters || data.size() > 2)
        return refused();
    // A reference into the table, so a write changes the stored width of exactly this mode and
    // filter.
    int& width = s.controls.widths[v.mode][v.filter - 1];
    // Only 03 came, so this is a read: the reply is 1A 03 followed by the index as one
    // packed-decimal byte.
    if (data.size() == 1)
        return answered(frame({0x1A, 0x03, bcd::fromInt(width)}));
    const quint8 b = quint8(data[1]);
    // The index is one packed byte, so 0x35 means 35. A nibble above 9 or an index past the mode's
    // highest is refused, for example 0x45 (45) in SSB, where 40 is the top.
    if (!bcd::isPacked(b) || bcd::toInt(b) > highest)
        return refused();
    width = bcd::toInt(b);
    return accepted();
}

ControlAnswer offset(RadioState& s, const QByteArray& data)
{
    // data: 00 [low pair, high pair, sign]
    if (data.size() == 1) {
        // The offset is read as a magnitude in two packed pairs, low pair first, then a sign byte.
        // For -1234 Hz: size 1234, low 34, high 12, sign 01, giving 21 00 34 12 01.
        const int size = std::abs(s.controls.offsetHz);
        return answered(frame({0x21, 0x00, bcd::fromInt(size % 100), bcd::fromInt(size / 100),
                               quint8(s.controls.offsetHz < 0 ? 0x01 : 0x00)}));
    }
    // A write needs exactly 00, low, high and sign; any other length is refused.
    if (data.size() != 4)
        return refused();
    const quint8 low = quint8(data[1]), high = quint8(data[2]), sign = quint8(data[3]);
    if (!bcd::isPacked(low) || !bcd::isPacked(high) || sign > 0x01)
        return refused();
    // For example, low 0x50 and high 0x02 give 2*100 + 50 = 250 Hz; two pairs cap the size at
    // 9999.
    const int size = bcd::toInt(high) * 100 + bcd::toInt(low);
    s.controls.offsetHz = sign == 0x01 ? -size : size;
    return accepted();
}

// A start while a tuning is still running is refused. Otherwise the start and end are recorded,
// and the reply falls due at the end. The empty reply tells the caller to answer nothing now.
ControlAnswer startTuning(RadioState& s, const Conditions& c)
{
    if (s.controls.tuning(c.now))
        return refused();
    s.controls.tuneStart = c.now;
    s.controls.tuneUntil = c.now + kTuningTime;
    s.controls.tuningReplyDue = s.controls.tuneUntil;
    return {true, std::nullopt};
}

ControlAnswer tableControl(RadioState& s, const ControlRow& row, const QByteArray& data, const Conditions& c)
{
    const int at = row.hasSub ? 1 : 0;  // where the value starts
    const int key = ControlsState::key(row.command, row.sub);
    // operator[] would create a 0 entry, but initialControls seeds every row, so the key is
    // already there.
    int& value = s.controls.values[key];
    const bool tuner = row.command == 0x1C;
    if (data.size() == at) {
        // During a tuning the tuner reads 02 whatever is stored; the stored value stays as it was
        // until settleControls or stopTuning sets it to 1.
        if (tuner && s.controls.tuning(c.now))
            return answered(frame({0x1C, 0x01, 0x02}));
        // frame({command}) is FE FE ctrl radio cmd FD. Inserting at index 5 puts the sub and value
        // after the command and before FD. AF at 128, for example, reads 14 01 01 28.
        QByteArray reply = frame({row.command});
        QByteArray field;
        if (row.hasSub)
            field.append(char(row.sub));
        if (row.kind == Kind::Level) {
            const auto l = bcd::encodeLevel(value);
            field.append(char(l[0])).append(char(l[1]));
        } else {
            field.append(char(bcd::fromInt(value)));
        }
        reply.insert(5, field);
        return answered(reply);
    }
    // A level write needs exactly two bytes after the sub, read as four packed digits; values
    // 0256..9999 decode but are refused.
    if (row.kind == Kind::Level) {
        if (data.size() != at + 2)
            return refused();
        const auto v = bcd::decodeLevel(quint8(data[at]), quint8(data[at + 1]));
        if (!v || *v > 255)
            return refused();
        value = *v;
        return accepted();
    }
    // A byte control takes exactly one packed-decimal byte.
    if (data.size() != at + 1 || !bcd::isPacked(quint8(data[at])))
        return refused();
    const int v = bcd::toInt(quint8(data[at]));
    // Any 1C 01 write during a tuning is refused here, a second start included.
    if (tuner && s.controls.tuning(c.now))
        return refused();  // busy tuning
    // 02 is not in the tuner's allowed list {0, 1}. It is caught before the list check, so it
    // starts a tuning and is never stored as a value.
    if (tuner && v == 2)
        return startTuning(s, c);
    // Only the first `count` entries count, because the array's unused tail is zero. For the
    // attenuator {0, 20}, byte 0x20 is 20 and is taken, while 0x10 is refused.
    const auto allowed = std::span(row.allowed).first(std::size_t(row.count));
    if (std::find(allowed.begin(), allowed.end(), v) == allowed.end())
        return refused();
    value = v;
    return accepted();
}

// Straight lines through the S-meter's points: level 0 is S9-54 dB, 120 S9, 241 S9+60 dB.
double levelToDb(double level)
{
    // Two straight lines meet at S9 = level 120. Level 60 gives (60-120)*54/120 = -27 dB, and 241
    // gives +60 dB.
    return level <= 120 ? (level - 120) * 54.0 / 120.0 : (level - 120) * 60.0 / 121.0;
}
// The inverse of levelToDb: 0 dB maps to 120, and +10 dB maps to 120 + 10*121/60, about 140.2.
double dbToLevel(double db)
{
    return db <= 0 ? 120 + db * 120.0 / 54.0 : 120 + db * 121.0 / 60.0;
}

}  // namespace

// Returns -1 for a key with no entry. That never equals the 1, 2 or 20 that the helpers below
// compare against, so a missing control counts as off.
int ControlsState::value(quint8 command, quint8 sub) const
{
    const auto it = values.find(key(command, sub));
    return it == values.end() ? -1 : it->second;
}

// Every table row gets its initial value. All widths start at zero, then the SSB, CW, RTTY and AM
// codes get their factory sets. Codes 05 and 06 stay zero, which widthIndex reports as -1 anyway.
ControlsState initialControls()
{
    ControlsState c;
    for (const ControlRow& s : kControlRows)
        c.values[ControlsState::key(s.command, s.sub)] = s.initial;
    for (auto& w : c.widths)
        w = {0, 0, 0};
    for (int mode : {0x00, 0x01})
        c.widths[mode] = kSsbWidths;
    for (int mode : {0x03, 0x07})
        c.widths[mode] = kCwWidths;
    for (int mode : {0x04, 0x08})
        c.widths[mode] = kRttyWidths;
    c.widths[0x02] = kAmWidths;
    return c;
}

// 1A and 21 00 are tried before the table: 1A has no row, and 21 00 would otherwise fall through
// to the RIT and XIT rows. Of 1A, only sub-command 03 is handled; any other is left unhandled.
ControlAnswer answerControl(RadioState& s, quint8 command, const QByteArray& data, const Conditions& c)
{
    if (command == 0x1A) {
        if (data.isEmpty() || quint8(data[0]) != 0x03)
            return {};
        return filterWidth(s, data);
    }
    if (command == 0x21 && !data.isEmpty() && quint8(data[0]) == 0x00)
        return offset(s, data);
    // An unmatched 16 or 21 sub-command is refused; an unmatched command of any other kind is left
    // unhandled ({}).
    const ControlRow* row = rowOf(command, data);
    if (!row) {
        // The levels and switches beside these are the radio's own (14 0A, 14 0C, 1C 00).
        if (command == 0x16 || command == 0x21)
            return refused();
        return {};
    }
    return tableControl(s, *row, data, c);
}

// Once `now` reaches the end, the tuning completes: the tuner reads on (1) and the SWR reading
// becomes the tuned level. tuningReplyDue is left set for the sender of the FB.
void settleControls(RadioState& s, ControlsState::Clock::time_point now)
{
    if (s.controls.tuneUntil && now >= *s.controls.tuneUntil) {
        s.controls.tuneUntil.reset();
        s.controls.values[ControlsState::key(0x1C, 0x01)] = 1;
        s.swrReading = kTunedSwr;
    }
}

// Does nothing without a tuning. Clearing tuningReplyDue means no FB is ever sent for this tuning.
// The tuner reads on afterwards, and swrReading is left as it was.
void stopTuning(RadioState& s)
{
    if (!s.controls.tuneUntil)
        return;
    s.controls.tuneUntil.reset();
    s.controls.tuningReplyDue.reset();
    s.controls.values[ControlsState::key(0x1C, 0x01)] = 1;
}

// Preamp 1 adds kPreamp1Db, preamp 2 adds kPreamp2Db, and the attenuator at 20 subtracts
// kAttenuatorDb. Preamp 2 with the attenuator gives 16 - 20 = -4 dB.
int frontEndDb(const RadioState& s)
{
    const int preamp = s.controls.value(0x16, 0x02);
    int db = preamp == 1 ? kPreamp1Db : preamp == 2 ? kPreamp2Db : 0;
    if (s.controls.value(0x11, kNone) == 20)
        db -= kAttenuatorDb;
    return db;
}

// With a net 0 dB the level comes back unchanged and unclamped. Otherwise the shift is applied in
// dB: S9 (120) with preamp 1 gives 120 + 10*121/60 = 140.17, which rounds to 140.
int frontEndLevel(const RadioState& s, int level)
{
    const int db = frontEndDb(s);
    if (db == 0)
        return level;
    return std::clamp(int(std::lround(dbToLevel(levelToDb(level) + db))), 0, 255);
}

int swrLevel(const RadioState& s, ControlsState::Clock::time_point now)
{
    if (!s.controls.tuning(now))
        return s.swrReading;
    // The fraction of kTuningTime elapsed, clamped to 0..1. At 1000 ms the result is 120 +
    // (19-120)*0.5 = 69.5, which lround turns into 70.
    const double done = std::chrono::duration<double>(now - s.controls.tuneStart) / kTuningTime;
    return int(std::lround(kUntunedSwr + (kTunedSwr - kUntunedSwr) * std::clamp(done, 0.0, 1.0)));
}

// The shared offset applies only while RIT reads 1; off or unknown gives no shift. xitShift does
// the same for XIT.
qint64 ritShift(const RadioState& s)
{
    return s.controls.value(0x21, 0x01) == 1 ? s.controls.offsetHz : 0;
}

qint64 xitShift(const RadioState& s)
{
    return s.controls.value(0x21, 0x02) == 1 ? s.controls.offsetHz : 0;
}

// The same checks as filterWidth, but it gives -1 instead of a refusal frame.
int widthIndex(const RadioState& s, quint8 mode, quint8 filter)
{
    if (highestWidthIndex(mode) < 0 || filter < 1 || filter > kFilters)
        return -1;
    return s.controls.widths[mode][filter - 1];
}

}  // namespace civsim
