// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TBandMemory: the band registers. Switching band stores where the transceiver is, then
// recalls the target band's register; giving up the connection stores it as well.
#include "window/HandlerRunner.h"
#include "window/WindowState.h"

#include <QString>

#include <QCoroTask>

class TBandMemory {
public:
    TBandMemory(const TWindowState& state, THandlerRunner& runner) : fState(state), fRunner(runner) {}

    // Stores the current band and recalls `target`; false when the transceiver stays where
    // it is (on that band already, or its register not updated).
    QCoro::Task<bool> SwitchTo(int target);
    // Stores the band the transceiver is on; general coverage is stored only by a band button.
    QCoro::Task<> StoreCurrent();
    // Register 01 of a band takes the frequency read and the current mode; false if the
    // transceiver did not take it. The text by value, as a coroutine keeps its arguments.
    QCoro::Task<bool> Store(int band, QString freq);

private:
    const TWindowState& fState;
    THandlerRunner& fRunner;
};
