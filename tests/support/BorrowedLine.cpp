// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/BorrowedLine.h"

#include <chrono>

namespace civtest {

void ReadGate::close()
{
    std::lock_guard lock(fMutex);
    fClosed = true;
}

void ReadGate::open()
{
    {
        std::lock_guard lock(fMutex);
        fClosed = false;
    }
    // The notify comes after the lock is released; readers held in pass wake and see the gate
    // open.
    fChanged.notify_all();
}

bool ReadGate::waitForHeldRead(int ms)
{
    std::unique_lock lock(fMutex);
    return fChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fHeld > 0; });
}

void ReadGate::pass()
{
    std::unique_lock lock(fMutex);
    // An open gate lets a read through at once, without counting it as held.
    if (!fClosed)
        return;
    ++fHeld;
    // The notify wakes waitForHeldRead, so the test knows a read is parked before it acts.
    fChanged.notify_all();
    fChanged.wait(lock, [this] { return !fClosed; });
    --fHeld;
}

}  // namespace civtest
