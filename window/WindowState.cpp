// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/WindowState.h"

#include "platform/rtl/Exception.h"

bool OutcomeDone(const TRadioOutcome& outcome)
{
    // Only NotConnected throws here; any other failure falls through and returns false to the
    // caller.
    if (outcome.failure == TRadioFailure::NotConnected)
        throw Exception(RadioFailureText(outcome.failure));
    return outcome.ok();
}
