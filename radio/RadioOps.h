// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside the radio layer: its operations, and the one way each runs (Run), shared by the
// files that implement them. What each operation makes stale is the table's, in
// radio/RadioOperations.cpp.
#include "link/CIVPort.h"
#include "radio/Radio.h"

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
    // Memory channels (radio/Radio_channels.cpp).
    ReadChannel,
    WriteChannel,
    ClearChannel,
    SelectChannel,
    SelectMemoryMode,
    MemoryToVfo,
    VfoToMemory,
    ClearSelectedChannel,
    Count
};

// The remembered values op makes stale (the table's row).
quint32 RadioStaleOf(TRadio::Op op);
// What the port's last exchange tells of its failure.
TRadioFailure RadioPortFailure(TQVCIVPort& port, bool wasOpen);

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
