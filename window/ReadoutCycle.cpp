// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ReadoutCycle.h"

#include "platform/rtl/Rtl.h"
#include "rig/FrequencyText.h"
#include "window/BandPlan.h"
#include "window/ReadoutLabel.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {
// While a tick runs, Timer1 stays on but is held off this long, so that it does not wake
// the window only to be skipped. The tick's end sets the next one due.
constexpr int kTickHeldOffMs = 60 * 1000;
}  // namespace

TReadoutCycle::TReadoutCycle(QObject* parent, const TWindowState& state, THandlerRunner& runner,
                             TReadoutWidgets widgets, TReadoutHooks hooks)
    : QObject(parent), fState(state), fRunner(runner), fWidgets(widgets), fHooks(std::move(hooks))
{
    fWidgets.timer->setInterval(kTimerIntervalMs);
    fWidgets.timer->stop();
    connect(fWidgets.timer, &QTimer::timeout, this, &TReadoutCycle::Tick);
}

bool TReadoutCycle::Running() const
{
    return fWidgets.timer->isActive();
}

void TReadoutCycle::Toggle()
{
    if (Running())
        Stop();
    else
        SetTimer(true);
}

QCoro::Task<> TReadoutCycle::RunTick()
{
    if (!fState.connected)
        co_return;
    QElapsedTimer began;
    began.start();
    HoldOffTicks();
    const auto resume = qScopeGuard([this, began] { ResumeTicks(began.elapsed()); });
    // The pause before each read-out is waited on the radio's thread, as the link waits
    // its own, so a read-out costs the window one wake-up.
    auto refresh = Refresh(fState.radio->ReadWaitTime());
    co_await refresh;
}

void TReadoutCycle::Tick()
{
    // A tick never waits behind anything: while the radio or a handler is busy, or a box
    // of the read-out is up, it is skipped.
    // A tick held off or brought forward leaves the plain interval behind it.
    if (fWidgets.timer->interval() != kTimerIntervalMs)
        fWidgets.timer->setInterval(kTimerIntervalMs);
    if (!fState.radio || fState.closing || fState.radio->Busy())
        return;
    fRunner.RunTick([this] { return RunTick(); });
}

void TReadoutCycle::HoldOffTicks()
{
    if (Running())
        fWidgets.timer->setInterval(kTickHeldOffMs);
}

void TReadoutCycle::ResumeTicks(qint64 tickMs)
{
    // Due one interval after the tick began, or at once when that has passed, as with a
    // timer whose handler blocked.
    if (!fState.closing && Running())
        fWidgets.timer->setInterval(static_cast<int>(std::max<qint64>(0, kTimerIntervalMs - tickMs)));
}

void TReadoutCycle::Stop()
{
    SetTimer(false);
    // A handler that paused the timer must not start it again.
    fTimerPauseState = false;
    fRunner.EndTick();
}

QCoro::Task<> TReadoutCycle::Refresh(int pauseMs)
{
    const auto ended = fRunner.RunningEnded();
    const auto go = [ended] { return !*ended; };
    // The power read is asked for along with the frequency read, in one job, so that the
    // radio goes on to it without a hand-over to the window and back. It goes out only
    // where it did when it was asked for after the frequency was shown: the frequency
    // read found one that shows, and the handler was not ended meanwhile.
    const quint64 tuningMark = fHooks.tuningMark();
    TRadioFuture<QString> freqAsked;
    std::optional<TRadioFuture<QString>> powerAsked;
    std::optional<TRadioFuture<std::vector<TRadio::SettingRead>>> settingsAsked;
    if (fState.connected) {
        std::vector<TRadio::Value> panelReads = fHooks.panelReads();
        std::vector<TRadio::SettingRead> settingReads = fHooks.panelSettingReads();
        TRadio::ReadOutFutures asked = fState.radio->ReadOut(
            pauseMs, go, [](const QString& freq) { return ShowsWholly(freq); }, std::move(panelReads),
            std::move(settingReads));
        freqAsked = asked.frequency;
        powerAsked = asked.power;
        settingsAsked = asked.settings;
    } else {
        freqAsked = fState.radio->GetFrequency(go, pauseMs);
    }
    // Both read-outs are shown when the power read is over, so the window wakes once for
    // the two reads; the frequency comes first, as it always did.
    if (powerAsked) {
        auto both = fRunner.Await(*powerAsked);
        co_await both;
        // A meter reads what it read before as often as not, which tells no change.
        fHooks.showPanelMeters();
        // The groups' settings ended before the power read's job did.
        if (settingsAsked && settingsAsked->isFinished() && settingsAsked->resultCount() > 0)
            fHooks.showPanelSettings(settingsAsked->result());
    }
    auto freqRead = fRunner.Await(freqAsked);
    const QString freq = co_await freqRead;
    if (!ShowsFrequency(freq))
        co_return;
    const int kHz = FrequencyKHz(freq);
    // Over a tuning's target, a read from before it would show where the transceiver was.
    if (!fHooks.tuningHides(tuningMark)) {
        ShowReadout(fWidgets.frequency, rig::FormatFreqStr(freq));
        ShowReadout(fWidgets.band, BandName(::LocateBandPlan(kHz)));
    }
    auto level = PowerLevelOf(std::move(powerAsked));
    const QString power = co_await level;
    ShowReadout(fWidgets.power, power);
}

void TReadoutCycle::ShowSeenFrequency(const QString& freq)
{
    // A turn of the dial, broadcast by the transceiver, shows at once while the read-out
    // runs, as its next tick would show it.
    if (fState.connected && Running() && !fHooks.shownByTuning() && ShowsWholly(freq)) {
        ShowReadout(fWidgets.frequency, rig::FormatFreqStr(freq));
        ShowReadout(fWidgets.band, BandName(::LocateBandPlan(FrequencyKHz(freq))));
    }
}

bool TReadoutCycle::ShowsFrequency(const QString& freq)
{
    // A field of zeros decodes to nothing: as failed a read as no reply.
    return freq != QLatin1String("Error") && !freq.isEmpty();
}

bool TReadoutCycle::ShowsWholly(const QString& freq)
{
    if (!ShowsFrequency(freq))
        return false;
    try {
        // What the window does with it before the power read must not fail either.
        FrequencyKHz(freq);
        rig::FormatFreqStr(freq);
        return true;
    } catch (...) {
        return false;
    }
}

QCoro::Task<QString> TReadoutCycle::PowerLevel()
{
    std::optional<TRadioFuture<QString>> asked;
    if (fState.connected)
        asked = fState.radio->GetPowerSetting();
    return PowerLevelOf(std::move(asked));
}

QCoro::Task<QString> TReadoutCycle::PowerLevelOf(std::optional<TRadioFuture<QString>> asked)
{
    if (!asked)
        co_return QString();
    auto powerRead = fRunner.Await(*asked);
    const QString power = co_await powerRead;
    const int level = rtl::StrToInt(power);
    co_return rtl::IntToStr(rtl::Round(level / 255.0 * 100.0));
}

void TReadoutCycle::SetTimer(bool aRept)
{
    if (aRept)
        fWidgets.timer->start(kTimerIntervalMs);
    else
        fWidgets.timer->stop();
    fWidgets.timerButton->setText(Running() ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
}

void TReadoutCycle::PauseTimer(bool aState)
{
    if (aState) {
        fTimerPauseState = Running();
        if (fTimerPauseState)
            SetTimer(false);
    } else {
        SetTimer(fTimerPauseState);
    }
}

void TReadoutCycle::StartTuning(const QString& power, const QString& mode)
{
    fPreviousPower = power;
    fPreviousMode = mode;
    fTuning = true;
}
