// SPDX-License-Identifier: GPL-3.0-or-later
// The band buttons and the store that giving up the connection makes: the band memory
// (BandMemory.cpp) with Timer1 paused around it.
#include "window/BandMemory.h"
#include "window/CIVSelect.h"

QCoro::Task<> TCIVControl::BandButtonClick(QObject* Sender)
{
    TimerPause pause(*this);
    auto switching = fBands->SwitchTo(Tag(Sender));
    if (!co_await switching)
        co_return;
    auto refresh = RefreshDisplay();
    co_await refresh;
}

QCoro::Task<> TCIVControl::StoreCurrentBand()
{
    TimerPause pause(*this);
    auto storing = fBands->StoreCurrent();
    co_await storing;
}
