// SPDX-License-Identifier: GPL-3.0-or-later
// The band buttons: store where the transceiver is, then recall the target band's register;
// and the store itself, which giving up the connection makes as well.
#include "window/BandPlan.h"
#include "window/CIVSelect.h"

QCoro::Task<> TCIVControl::BandButtonClick(QObject* Sender)
{
    TimerPause pause(*this);
    auto freqRead = Await(fRadio->GetFrequency());
    const QString freq = co_await freqRead;
    if (freq == QLatin1String("Error"))
        co_return;
    const int current = ::LocateBandPlan(FrequencyKHz(freq));
    const int target = Tag(Sender);
    if (current == target)
        co_return;
    // A register that could not be updated keeps the operator on this band.
    auto storing = StoreBand(current, freq);
    const bool stored = co_await storing;
    if (!stored)
        co_return;
    // The register recalled sets the frequency and the mode.
    auto changing = Await(fRadio->ChangeBand(BandCode(target), QStringLiteral("01")));
    Done(co_await changing);
    auto refresh = RefreshDisplay();
    co_await refresh;
}

QCoro::Task<bool> TCIVControl::StoreBand(int band, QString freq)
{
    auto modeRead = Await(fRadio->GetCurrentMode());
    const QString mode = co_await modeRead;
    auto storing = Await(fRadio->StoreBand(BandCode(band), QStringLiteral("01"), freq, mode));
    co_return Done(co_await storing);
}
