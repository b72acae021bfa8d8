// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulated transceiver knows and how it answers one command frame.
#include "sim/FrameParser.h"
#include "sim/SimulatedTransceiver.h"

#include <QByteArray>

#include <array>
#include <optional>

namespace civsim {

inline constexpr quint8 kRadioAddress = 0x94;
inline constexpr quint8 kControllerAddress = 0xE0;
inline constexpr int kBands = 11;
inline constexpr int kRegisters = 3;
// A sleeping transceiver hears only a frame that comes after a long run of FE bytes.
inline constexpr int kWakeUpPreamble = 16;

struct RadioState {
    qint64 frequencyHz = 0;
    quint8 mode = 0;
    quint8 filter = 0;
    int power = 0;
    int sMeter = 0;
    bool on = true;
    bool transmitting = false;
    quint8 dataMode = 0;    // 00 off, 01..03 on
    quint8 dataFilter = 0;  // the filter of the data mode, 00 while off
    std::array<std::array<BandRegister, kRegisters>, kBands> registers{};
};

// Start-up state: the options, and a band memory filled with usual frequencies.
RadioState initialState(const Options& options);

struct Quirks {
    bool refuseAll = false;
    bool shortRegisterReply = false;
};

// The frame that answers `frame` (addressed to this radio from the controller), or
// nothing when the radio keeps quiet (switched off).
std::optional<QByteArray> answerCommand(RadioState& state, const ReceivedFrame& frame, Quirks quirks);

bool isValidMode(quint8 mode);
bool isValidFilter(quint8 filter);

}  // namespace civsim
