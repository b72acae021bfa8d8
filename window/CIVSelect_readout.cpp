// SPDX-License-Identifier: GPL-3.0-or-later
// The read-out's handlers: Start, Auto and the ticks of Timer1, run by the read-out cycle
// (ReadoutCycle.cpp), which the panel and the tuning tell what to read and what to show.
#include "window/CIVSelect.h"
#include "window/PanelController.h"
#include "window/ReadoutCycle.h"
#include "window/TuningController.h"
#include "ui_CIVSelect.h"

void TCIVControl::SetUpReadout()
{
    TReadoutHooks hooks;
    // Each hook checks its controller when it is called. Until that controller exists, the cycle
    // reads nothing extra and shows nothing.
    hooks.panelReads = [this] { return fPanelControl ? fPanelControl->Reads() : std::vector<TRadio::Value>{}; };
    hooks.showPanelMeters = [this] {
        if (fPanelControl)
            fPanelControl->ShowMeters();
    };
    hooks.panelSettingReads = [this] {
        return fPanelControl ? fPanelControl->SettingReads() : std::vector<TRadio::SettingRead>{};
    };
    hooks.showPanelSettings = [this](const std::vector<TRadio::SettingRead>& reads) {
        if (fPanelControl)
            fPanelControl->ShowSettings(reads);
    };
    // Without a tuning controller the mark is 0, and nothing is hidden or counted as shown by
    // tuning.
    hooks.tuningMark = [this] { return fTuningControl ? fTuningControl->Mark() : quint64(0); };
    hooks.tuningHides = [this](quint64 mark) { return fTuningControl && fTuningControl->Hides(mark); };
    hooks.shownByTuning = [this] { return fTuningControl && fTuningControl->ShownByTuning(); };
    fReadout = new TReadoutCycle(this, fState, *fRunner,
                                 TReadoutWidgets{Timer1, ui->TimerBtn, ui->FrequencyLbl, ui->BandLbl, ui->PowerLbl},
                                 std::move(hooks));
}

QCoro::Task<> TCIVControl::StartBtnClick()
{
    if (!fState.connected)
        co_return;
    // One full refresh comes first, then the repeating timer starts. When disconnected, nothing
    // happens.
    auto refresh = RefreshDisplay();
    co_await refresh;
    SetTimer(true);
}

void TCIVControl::TimerBtnClick()
{
    fReadout->Toggle();
}

QCoro::Task<> TCIVControl::Timer1Timer()
{
    return fReadout->RunTick();
}

QCoro::Task<> TCIVControl::RefreshDisplay()
{
    // Zero means no pause.
    return RefreshDisplay(0);
}

QCoro::Task<> TCIVControl::RefreshDisplay(int pauseMs)
{
    return fReadout->Refresh(pauseMs);
}

QCoro::Task<QString> TCIVControl::GetPowerLevel()
{
    return fReadout->PowerLevel();
}

// These members forward to the cycle, which holds the timer, pause and tuning state. fReadout must
// already be built by SetUpReadout.
void TCIVControl::SetTimer(bool aRept)
{
    fReadout->SetTimer(aRept);
}

void TCIVControl::PauseTimer(bool aState)
{
    fReadout->PauseTimer(aState);
}

bool TCIVControl::TimerPauseState() const
{
    return fReadout->PauseState();
}

bool TCIVControl::Tuning() const
{
    return fReadout->Tuning();
}

QString TCIVControl::PreviousPower() const
{
    return fReadout->PreviousPower();
}

QString TCIVControl::PreviousMode() const
{
    return fReadout->PreviousMode();
}
