// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window's helpers see of it, and the few calls they make back: the radio while
// there is one, whether a port is connected, whether the window is closing.
#include "radio/Radio.h"

#include <QString>

#include <QCoroTask>

#include <functional>

struct TWindowState {
    TRadio* radio = nullptr;  // null before FormCreate and after FormDestroy
    bool connected = false;
    bool closing = false;
};

struct TWindowCalls {
    // Runs a slot's work so that no exception reaches Qt.
    std::function<void(const std::function<void()>&)> guarded;
    std::function<void(const QString&)> errorBox;
    // A handler, queued behind the ones clicked before it.
    std::function<void(std::function<QCoro::Task<>()>)> queue;
};

// An operation's outcome as the handlers take it: true when it was done. With no port open
// it raises why, as every exchange did, so the operator reads it.
bool OutcomeDone(const TRadioOutcome& outcome);
