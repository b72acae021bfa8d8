// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/BandMemory.h"

#include "window/BandPlan.h"

QCoro::Task<bool> TBandMemory::SwitchTo(int target)
{
    auto freqRead = fRunner.Await(fState.radio->GetFrequency());
    const QString freq = co_await freqRead;
    if (freq == QLatin1String("Error"))
        co_return false;
    const int current = ::LocateBandPlan(FrequencyKHz(freq));
    if (current == target)
        co_return false;
    // A register that could not be updated keeps the operator on this band.
    auto storing = Store(current, freq);
    const bool stored = co_await storing;
    if (!stored)
        co_return false;
    // The register recalled sets the frequency and the mode.
    auto changing = fRunner.Await(fState.radio->ChangeBand(BandCode(target), QStringLiteral("01")));
    OutcomeDone(co_await changing);
    co_return true;
}

QCoro::Task<> TBandMemory::StoreCurrent()
{
    auto freqRead = fRunner.Await(fState.radio->GetFrequency());
    const QString freq = co_await freqRead;
    if (freq == QLatin1String("Error"))
        co_return;
    const int band = ::LocateBandPlan(FrequencyKHz(freq));
    // General coverage is stored only by a band button.
    if (band == kGeneralCoverageBand)
        co_return;
    auto storing = Store(band, freq);
    co_await storing;
}

QCoro::Task<bool> TBandMemory::Store(int band, QString freq)
{
    auto modeRead = fRunner.Await(fState.radio->GetCurrentMode());
    const QString mode = co_await modeRead;
    auto storing = fRunner.Await(fState.radio->StoreBand(BandCode(band), QStringLiteral("01"), freq, mode));
    co_return OutcomeDone(co_await storing);
}
