// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated transceiver's receive and transmit controls, decoded here on their own
// (not from the program's table, so that a mistake there is not mirrored here):
//   14 01 AF, 02 RF, 03 squelch, 06 NR level, 07/08 twin PBT inner/outer (128 centre),
//      09 CW pitch, 0B MIC gain, 0D notch position, 0E compression level, 12 NB level:
//      levels of four packed-decimal digits 0000..0255;
//   16 02 preamp (00 off, 01 P.AMP1, 02 P.AMP2), 16 12 AGC (01 fast, 02 mid, 03 slow),
//      16 22 NB, 40 NR, 41 auto notch, 44 compressor, 45 monitor, 46 VOX, 48 manual notch
//      (00/01), 16 47 break-in (00 off, 01 semi, 02 full); 11 attenuator (00, 20 dB);
//   1A 03 IF filter width, index 00..49, kept for each mode and filter: SSB, CW and RTTY
//      00..40 (50..500 Hz in 50 Hz steps, then 600..3600 Hz in 100 Hz steps), AM 00..49
//      (200..10 000 Hz in 200 Hz steps); FM has fixed widths and refuses it;
//   21 00 the RIT/XIT offset (low pair, high pair, sign 00 + / 01 -, up to 9999 Hz),
//      21 01 RIT and 21 02 XIT on/off;
//   1C 01 antenna tuner: 00 off, 01 on, 02 tunes. A tuning keys a carrier for
//      kTuningTime (Po follows the power, SWR falls from kUntunedSwr to kTunedSwr, the
//      transmit state reads keyed, 1C 01 reads 02) and only then answers FB, the tuner
//      on and the antenna matched (SWR kTunedSwr from then on). Receive (1C 00 00) or
//      switching off ends it at once, unanswered; another start meanwhile is refused.
// Effects: the S-meter rises kPreamp1Db / kPreamp2Db with the preamp and falls
// kAttenuatorDb with the attenuator; RIT moves what the receiver hears and XIT what the
// transmitter sends, not the VFO's frequency. Reads are the command without data.
#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <map>
#include <optional>

namespace civsim {

struct RadioState;
struct Conditions;

inline constexpr int kPreamp1Db = 10;
inline constexpr int kPreamp2Db = 16;
inline constexpr int kAttenuatorDb = 20;
inline constexpr std::chrono::milliseconds kTuningTime{2000};
inline constexpr int kUntunedSwr = 120;  // SWR meter level of 3.0
inline constexpr int kTunedSwr = 19;     // about 1.2
inline constexpr int kModeCodes = 9;     // 00..08
inline constexpr int kFilters = 3;

struct ControlsState {
    using Clock = std::chrono::steady_clock;

    // Levels, switches and choices by command and sub-command (command << 8 | sub; the
    // attenuator, without a sub-command, as 11 00), each as the number it stands for.
    std::map<int, int> values;
    // 1A 03 index for each mode code and filter 1..3.
    std::array<std::array<int, kFilters>, kModeCodes> widths{};
    int offsetHz = 0;  // 21 00, shared by RIT and XIT
    std::optional<Clock::time_point> tuneUntil;
    Clock::time_point tuneStart{};
    // When the answer to a tuning falls due: the thread sends FB then.
    std::optional<Clock::time_point> tuningReplyDue;

    static constexpr int key(quint8 command, quint8 sub) { return command << 8 | sub; }
    int value(quint8 command, quint8 sub) const;
    bool tuning(Clock::time_point now) const { return tuneUntil && now < *tuneUntil; }
};

// Power-on values: gains up, PBT centred, AGC mid, every switch off, the factory widths.
ControlsState initialControls();

// What a control command got: `handled` false when the command is not one of these;
// `reply` empty when the answer comes later (a tuning).
struct ControlAnswer {
    bool handled = false;
    std::optional<QByteArray> reply;
};
ControlAnswer answerControl(RadioState& state, quint8 command, const QByteArray& data, const Conditions& conditions);

// A tuning whose time is up ends: tuner on, antenna matched.
void settleControls(RadioState& state, ControlsState::Clock::time_point now);
// Receive or switching off: a tuning stops where it is, unanswered.
void stopTuning(RadioState& state);

// The S-meter level with the preamp and attenuator applied (0..255 when either is in).
int frontEndLevel(const RadioState& state, int level);
int frontEndDb(const RadioState& state);
// The SWR meter level on the air: falling along the tuning, else the antenna's.
int swrLevel(const RadioState& state, ControlsState::Clock::time_point now);
// What the receiver hears and what the transmitter sends, with RIT and XIT.
qint64 ritShift(const RadioState& state);
qint64 xitShift(const RadioState& state);
// The width index of a mode and filter; -1 for FM or an unknown mode or filter.
int widthIndex(const RadioState& state, quint8 mode, quint8 filter);

}  // namespace civsim
