// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts the spectrum scope's waveform frames back together into whole sweeps.
//
// While its waveform output is on, the transceiver sends sweep after sweep unasked, to
// every listener (00) or to the controller (E0), each as `divisions` frames
//   FE FE <to> <radio> 27 00 00 <division> <divisions> <data> FD
// with division and divisions in packed decimal. Division 01 carries the mode, ten bytes
// of frequency (centre and half-width in centre mode, otherwise the lower and the upper
// edge; a lower edge below 0 Hz has F as its highest digit) and the out-of-range flag;
// the others carry amplitudes, one byte each, as many as the frame is long.
//
// A sweep is handed on only when its divisions came in order 01, 02, .. <divisions>, all
// with the same count, and their amplitudes add up to the points of a sweep. Anything
// else drops the sweep (counted once, with its reason) and every frame up to the next
// division 01. An amplitude above the maximum does not drop it: it is clamped and counted.
// Only the frames fed in count, so replies and broadcasts between two divisions do not
// break a sweep. Any bytes are safe to feed.
#include "link/CIVFrame.h"
#include "rig/ScopeSweep.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <functional>

class ScopeAssembler {
public:
    using SweepHandler = std::function<void(const rig::TScopeSweep&)>;
    // Nanoseconds of the monotonic clock; the default reads std::chrono::steady_clock.
    using Clock = std::function<qint64()>;

    enum class Drop {
        Missing,       // a division did not come (or the sweep began before the first one read)
        Repeated,      // the same division twice
        OutOfOrder,    // a division earlier than the last one
        CountChanged,  // a frame announced another number of divisions
        WrongTotal,    // the amplitudes did not add up to a sweep's points
        BadFrame,      // not packed decimal, a division outside 01..count, a bad first division
        Count
    };

    // A waveform frame's command and sub-command: 27 00.
    static constexpr quint8 kCommand = 0x27;
    static constexpr quint8 kWaveform = 0x00;

    explicit ScopeAssembler(quint8 radio = CIVFrame::kTransceiver, quint8 controller = CIVFrame::kController);

    // Whose frames are scope frames: from `radio`, to 00 or to `controller`.
    void setAddresses(quint8 radio, quint8 controller);
    void setSweepHandler(SweepHandler handler) { fHandler = std::move(handler); }
    void setClock(Clock clock) { fClock = std::move(clock); }

    // Whether a whole frame (FE FE .. FD) is waveform data of the radio: command 27 00, to
    // 00 or the controller. Such a frame is never a reply to a command.
    static bool IsScopeFrame(const quint8* frame, qsizetype size, quint8 radio, quint8 controller);
    bool isScopeFrame(const QByteArray& frame) const;
    // How long a waveform frame begun with these bytes (FE FE to from 27 00 ..) will be
    // once whole, as the transceiver sends it: so that a reader can take it in one read.
    // Never more than the longest such frame; a guess for a frame that is not one.
    static int ExpectedFrameLength(const QByteArray& begun);
    static constexpr int kLongestFrame = 9 + rig::Transceiver().scope.pointsPerDivision + 1;

    // Takes a whole frame; false (and nothing changes) when it is no scope frame.
    bool feed(const quint8* frame, qsizetype size);
    bool feed(const QByteArray& frame);

    quint64 sweepsAssembled() const { return fAssembled; }
    quint64 sweepsDropped() const { return fDroppedTotal; }
    quint64 dropped(Drop why) const { return fDropped[static_cast<std::size_t>(why)]; }
    // Sweeps handed on with at least one amplitude clamped.
    quint64 sweepsClamped() const { return fClamped; }
    // Forgets a sweep in progress without counting it.
    void reset();

private:
    enum class State { Idle, Collecting, Discarding };
    void drop(Drop why);
    bool startSweep(const quint8* data, qsizetype count, int divisions);
    void addAmplitudes(const quint8* data, qsizetype count);
    void finish();

    quint8 fRadio;
    quint8 fController;
    SweepHandler fHandler;
    Clock fClock;
    State fState = State::Idle;
    int fDivisions = 0;  // of the sweep being collected
    int fNext = 0;       // the division expected next
    std::size_t fPoints = 0;
    rig::TScopeSweep fSweep;
    quint64 fAssembled = 0;
    quint64 fDroppedTotal = 0;
    quint64 fClamped = 0;
    std::array<quint64, static_cast<std::size_t>(Drop::Count)> fDropped{};
};
