// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the files of the radio's typed operations alone: the operations' names, how one is
// run as a job, and the helpers that turn the link's answers into results.
#include "link/CIVPort.h"
#include "radio/Radio.h"

#include <memory>
#include <type_traits>

enum class TRadio::Op {
    Setup,
    Connect,
    Disconnect,
    ApplySettings,
    RigOn,
    RigOff,
    SetFrequency,
    SetMode,
    SetDataMode,
    SetPower,
    ReadMeter,
    ReadTransmit,
    ChangeBand,
    StoreBand,
    SelectVfo,
    SwapVfos,
    ReadVfoFrequency,
    SetVfoFrequency,
    ReadVfoMode,
    SetVfoMode,
    ReadSplit,
    SetSplit,
    ReadKeyerSpeed,
    SetKeyerSpeed,
    Exchange,
    KeyChange,
    // Added for the window.
    ApplySettingsOrClose,
    Open,
    ReadValue,
    // Receive and transmit controls (radio/Radio_controls.cpp).
    ReadControl,
    SetGain,
    SetControl,
    ReadFilterWidth,
    SetFilterWidth,
    SetFilter,
    ReadRitOffset,
    SetRitOffset,
    Count
};

// The remembered values an operation makes stale (its row in the table of
// radio/RadioOperations.cpp).
quint32 RadioStaleOf(TRadio::Op op);

namespace radiojob {

inline TRadioOutcome outcome(TRadioFailure f)
{
    return TRadioOutcome{f};
}

template <class T>
TRadioResult<T> result(T value)
{
    TRadioResult<T> r;
    r.value = std::move(value);
    return r;
}

template <class T>
TRadioResult<T> failed(TRadioFailure f)
{
    TRadioResult<T> r;
    r.failure = f;
    return r;
}

// What the port's last exchange tells of its failure.
inline TRadioFailure FailureOf(TQVCIVPort& port, bool wasOpen)
{
    if (!port.IsOpen() || !port.Line().isOpen())
        return wasOpen ? TRadioFailure::HungUp : TRadioFailure::NotConnected;
    if (port.LastReplyRefused())
        return TRadioFailure::Refused;
    if (port.LastReplyUnclear())
        return TRadioFailure::Unclear;
    return TRadioFailure::NoAnswer;
}

// A set's outcome from the link's Boolean.
inline TRadioOutcome setOutcome(TQVCIVPort& port, bool wasOpen, bool accepted)
{
    return accepted ? TRadioOutcome{} : outcome(FailureOf(port, wasOpen));
}

}  // namespace radiojob

template <class R, class F>
TRadioFuture<R> TRadio::Run(Op op, F job)
{
    auto mark = std::make_shared<SetMark>(fState, RadioStaleOf(op));
    return Submit([mark, work = std::move(job)](TQVCIVPort& port) mutable -> R {
        struct Ender {
            SetMark& mark;
            ~Ender() { mark.End(); }
        } ender{*mark};
        const bool wasOpen = port.IsOpen();
        try {
            // A job that reads back what it changed ends its mark first, so that what it
            // reads is fresh.
            if constexpr (std::is_invocable_v<F&, TQVCIVPort&, bool, SetMark&>)
                return work(port, wasOpen, *mark);
            else
                return work(port, wasOpen);
        } catch (const ENotOpen&) {
            R r{};
            r.failure = wasOpen ? TRadioFailure::HungUp : TRadioFailure::NotConnected;
            return r;
        }
    });
}
