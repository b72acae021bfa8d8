// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a job on the window's radio and waits for it: the job reaches the link under the
// window without taking a turn among the operator's handlers.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "window/CIVSelect.h"

#include <type_traits>
#include <utility>

template <class F>
auto OnRadio(const TCIVControl& window, F job)
{
    auto future = window.Radio()->Submit(std::move(job));
    future.waitForFinished();
    if constexpr (!std::is_void_v<decltype(job(std::declval<TQVCIVPort&>()))>)
        return future.result();
}
