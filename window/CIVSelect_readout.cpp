// SPDX-License-Identifier: GPL-3.0-or-later
// The read-out: Start, Auto and the ticks of Timer1, the frequency, band and power shown,
// and the timer paused around the handlers that must not meet a tick.
#include "window/BandPlan.h"
#include "rig/FrequencyText.h"
#include "window/CIVSelect.h"
#include "window/PanelControls.h"
#include "platform/rtl/Rtl.h"
#include "ui_CIVSelect.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {
// While a tick runs, Timer1 stays on but is held off this long, so that it does not wake
// the window only to be skipped. The tick's end sets the next one due.
constexpr int kTickHeldOffMs = 60 * 1000;
}  // namespace

QCoro::Task<> TCIVControl::StartBtnClick()
{
    if (!fIAmConnected)
        co_return;
    auto refresh = RefreshDisplay();
    co_await refresh;
    SetTimer(true);
}

void TCIVControl::TimerBtnClick()
{
    if (Timer1->isActive())
        StopReadOut();
    else
        SetTimer(true);
}

QCoro::Task<> TCIVControl::Timer1Timer()
{
    if (!fIAmConnected)
        co_return;
    QElapsedTimer began;
    began.start();
    HoldOffTicks();
    const auto resume = qScopeGuard([this, began] { ResumeTicks(began.elapsed()); });
    // The pause before each read-out is waited on the radio's thread, as the link waits
    // its own, so a read-out costs the window one wake-up.
    auto refresh = RefreshDisplay(fRadio->ReadWaitTime());
    co_await refresh;
}

void TCIVControl::TimerTick()
{
    // A tick never waits behind anything: while the radio or a handler is busy, or a box
    // of the read-out is up, it is skipped.
    // A tick held off or brought forward leaves the plain interval behind it.
    if (Timer1->interval() != kTimerIntervalMs)
        Timer1->setInterval(kTimerIntervalMs);
    if (!fRadio || fClosing || fRadio->Busy())
        return;
    fRunner->RunTick([this] { return Timer1Timer(); });
}

void TCIVControl::HoldOffTicks()
{
    if (Timer1->isActive())
        Timer1->setInterval(kTickHeldOffMs);
}

void TCIVControl::ResumeTicks(qint64 tickMs)
{
    // Due one interval after the tick began, or at once when that has passed, as with a
    // timer whose handler blocked.
    if (!fClosing && Timer1->isActive())
        Timer1->setInterval(static_cast<int>(std::max<qint64>(0, kTimerIntervalMs - tickMs)));
}

void TCIVControl::StopReadOut()
{
    SetTimer(false);
    // A handler that paused the timer must not start it again.
    fTimerPauseState = false;
    fRunner->EndTick();
}

QCoro::Task<> TCIVControl::RefreshDisplay()
{
    return RefreshDisplay(0);
}

QCoro::Task<> TCIVControl::RefreshDisplay(int pauseMs)
{
    const auto ended = fRunner->RunningEnded();
    const auto go = [ended] { return !*ended; };
    // The power read is asked for along with the frequency read, in one job, so that the
    // radio goes on to it without a hand-over to the window and back. It goes out only
    // where it did when it was asked for after the frequency was shown: the frequency
    // read found one that shows, and the handler was not ended meanwhile.
    const quint64 tuningMark = TuningMark();
    TRadioFuture<QString> freqAsked;
    std::optional<TRadioFuture<QString>> powerAsked;
    std::optional<TRadioFuture<std::vector<TRadio::SettingRead>>> settingsAsked;
    if (fIAmConnected) {
        std::vector<TRadio::Value> panelReads = PanelReads();
        // The panel's groups, a few settings a tick (after PanelReads, which counts the ticks).
        std::vector<TRadio::SettingRead> settingReads = PanelSettingReads();
        TRadio::ReadOutFutures asked = fRadio->ReadOut(
            pauseMs, go, [](const QString& freq) { return ShowsWholly(freq); }, std::move(panelReads),
            std::move(settingReads));
        freqAsked = asked.frequency;
        powerAsked = asked.power;
        settingsAsked = asked.settings;
    } else {
        freqAsked = fRadio->GetFrequency(go, pauseMs);
    }
    // Both read-outs are shown when the power read is over, so the window wakes once for
    // the two reads; the frequency comes first, as it always did.
    if (powerAsked) {
        auto both = Await(*powerAsked);
        co_await both;
        // A meter reads what it read before as often as not, which tells no change.
        ShowPanelMeters();
        // The groups' settings ended before the power read's job did.
        if (fPanelControls && settingsAsked && settingsAsked->isFinished() && settingsAsked->resultCount() > 0)
            fPanelControls->Show(settingsAsked->result());
    }
    auto freqRead = Await(freqAsked);
    const QString freq = co_await freqRead;
    if (!ShowsFrequency(freq))
        co_return;
    const int kHz = FrequencyKHz(freq);
    // Over a tuning's target, a read from before it would show where the transceiver was.
    if (!TuningHides(tuningMark)) {
        ShowReadout(ui->FrequencyLbl, rig::FormatFreqStr(freq));
        ShowReadout(ui->BandLbl, BandName(::LocateBandPlan(kHz)));
    }
    auto level = PowerLevelOf(std::move(powerAsked));
    const QString power = co_await level;
    ShowReadout(ui->PowerLbl, power);
}

bool TCIVControl::ShowsFrequency(const QString& freq)
{
    // A field of zeros decodes to nothing: as failed a read as no reply.
    return freq != QLatin1String("Error") && !freq.isEmpty();
}

bool TCIVControl::ShowsWholly(const QString& freq)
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

QCoro::Task<QString> TCIVControl::GetPowerLevel()
{
    std::optional<TRadioFuture<QString>> asked;
    if (fIAmConnected)
        asked = fRadio->GetPowerSetting();
    return PowerLevelOf(std::move(asked));
}

QCoro::Task<QString> TCIVControl::PowerLevelOf(std::optional<TRadioFuture<QString>> asked)
{
    if (!asked)
        co_return QString();
    auto powerRead = Await(*asked);
    const QString power = co_await powerRead;
    const int level = rtl::StrToInt(power);
    co_return rtl::IntToStr(rtl::Round(level / 255.0 * 100.0));
}

void TCIVControl::SetTimer(bool aRept)
{
    if (aRept)
        Timer1->start(kTimerIntervalMs);
    else
        Timer1->stop();
    ui->TimerBtn->setText(Timer1->isActive() ? QStringLiteral("Auto is ON") : QStringLiteral("Auto is OFF"));
}

void TCIVControl::PauseTimer(bool aState)
{
    if (aState) {
        fTimerPauseState = Timer1->isActive();
        if (fTimerPauseState)
            SetTimer(false);
    } else {
        SetTimer(fTimerPauseState);
    }
}
