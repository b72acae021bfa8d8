// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the radio's own files: how a typed operation runs as a job, and what a failed
// exchange tells. Nothing outside radio/ includes this.
#include "link/CIVPort.h"
#include "radio/Radio.h"

#include <memory>
#include <type_traits>

// The operations; what each makes stale is in the table in radio/RadioOperations.cpp.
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
    // The spectrum scope (radio/Radio_scope.cpp).
    ScopeOutput,
    SetScope,
    ReadScope,
    Count
};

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

template <class R, class F>
TRadioFuture<R> TRadio::Run(Op op, F job)
{
    auto mark = std::make_shared<SetMark>(fState, StaleOf(op));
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
