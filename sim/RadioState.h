// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulated transceiver knows and how it answers one command frame.
#include "sim/Controls.h"
#include "sim/FrameParser.h"
#include "sim/MemoryChannels.h"
#include "sim/Scope.h"
#include "sim/SimulatedTransceiver.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace civsim {

inline constexpr quint8 kRadioAddress = 0x94;
inline constexpr quint8 kControllerAddress = 0xE0;
inline constexpr int kBands = 11;
inline constexpr int kRegisters = 3;
inline constexpr int kVfoA = 0;
inline constexpr int kVfoB = 1;
// The longest CW text one frame of command 17 carries.
inline constexpr int kCwTextLimit = 30;

// A sleeping transceiver hears only a switch-on that comes after a run of FE bytes long
// enough for it to wake up: 7 at 4800 bit/s, 13 at 9600, 25 at 19200, 50 at 38400, 75 at
// 57600, 150 at 115200 (about 13 ms of FE at any rate). Unpaced (0) counts as 9600.
int wakeUpPreamble(int bitsPerSecond);

// Keyer speed: the level 0..255 of command 14 0C stands for 6..48 words a minute.
int wordsPerMinute(int keyerLevel);
// The time `characters` take to key at `wpm`: a dot is 1200/wpm ms and a character,
// with its gap, ten dots on average (fifty to the five characters of a word).
std::chrono::milliseconds keyingTime(int characters, int wpm);
// Po meter reading for a power level 0..255: 0 at 0 %, 143 at 50 %, 213 at 100 %.
int powerMeterReading(int powerLevel);
// Whether command 17 keys this character: letters, digits, space and the signs of the
// Morse code table (/ ? . , - = + @ ' ( ) : ; " ! & _ $).
bool isCwCharacter(char c);

struct Vfo {
    qint64 frequencyHz = 0;
    quint8 mode = 0x01;
    quint8 filter = 0x01;
    quint8 dataMode = 0x00;    // 00 off, 01 on
    quint8 dataFilter = 0x00;  // the filter of the data mode, 00 while off
};

struct RadioState {
    using Clock = std::chrono::steady_clock;

    std::array<Vfo, 2> vfo{};  // A and B
    int selected = kVfoA;
    bool split = false;
    int power = 0;
    int sMeter = 0;  // the level the S-meter wanders around on receive
    int swrReading = 0;
    int alcReading = 0;
    int keyerLevel = 0;
    bool on = true;
    bool transmitting = false;  // the PTT (1C 00)
    Clock::time_point cwUntil{};
    QString cwText;  // every text accepted by command 17, in order
    std::array<std::array<BandRegister, kRegisters>, kBands> registers{};
    qint64 lowestHz = 0;
    qint64 highestHz = 0;
    MemoryBank memory;
    ControlsState controls;  // sim/Controls.h
    ScopeState scope;

    Vfo& current() { return vfo[selected]; }
    const Vfo& current() const { return vfo[selected]; }
    Vfo& other() { return vfo[1 - selected]; }
    const Vfo& other() const { return vfo[1 - selected]; }
    bool sendingCw(Clock::time_point now) const { return now < cwUntil; }
    // PTT, CW or a tuning carrier: each puts the transmitter on the air.
    bool onAir(Clock::time_point now) const { return transmitting || sendingCw(now) || controls.tuning(now); }
    bool tunes(qint64 hz) const { return hz >= lowestHz && hz <= highestHz; }
};

// Start-up state: the options, and a band memory filled with usual frequencies.
RadioState initialState(const Options& options);

// What besides the frame decides the answer.
struct Conditions {
    bool refuseAll = false;
    bool shortRegisterReply = false;
    bool corruptMemoryWrite = false;
    int wakeUpPreamble = 13;  // FE bytes a switch-on needs while switched off
    int sMeterWander = 0;     // added to the S-meter level for this reading
    RadioState::Clock::time_point now{};
};

// The frame that answers `frame` (addressed to this radio from the controller), or
// nothing when the radio keeps quiet (switched off).
std::optional<QByteArray> answerCommand(RadioState& state, const ReceivedFrame& frame, const Conditions& conditions);

bool isValidMode(quint8 mode);
bool isValidFilter(quint8 filter);
bool isCwMode(quint8 mode);

// The unsolicited frames of the transceive setting, to every listener (address 00).
QByteArray frequencyBroadcast(qint64 hz, quint8 from = kRadioAddress);
QByteArray modeBroadcast(quint8 mode, quint8 filter, quint8 from = kRadioAddress);

}  // namespace civsim
