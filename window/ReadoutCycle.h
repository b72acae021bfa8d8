// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TReadoutCycle: the read-out. Start, Auto and the ticks of Timer1, the frequency, band and
// power shown, the timer paused around the handlers that must not meet a tick, and what
// Tune set aside to restore.
#include "window/HandlerRunner.h"
#include "window/WindowState.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;

// The widgets the read-out drives.
struct TReadoutWidgets {
    QTimer* timer = nullptr;  // Timer1, the form's own
    QPushButton* timerButton = nullptr;
    QLabel* frequency = nullptr;
    QLabel* band = nullptr;
    QLabel* power = nullptr;
};

// What the read-out asks of the panel and of the tuning.
struct TReadoutHooks {
    // What the next read-out reads for the panel, and its meters shown once they are read.
    std::function<std::vector<TRadio::Value>()> panelReads;
    std::function<void()> showPanelMeters;
    // The panel's groups, a few settings a tick (asked after panelReads, which counts the
    // ticks), and what was read of them.
    std::function<std::vector<TRadio::SettingRead>()> panelSettingReads;
    std::function<void(const std::vector<TRadio::SettingRead>&)> showPanelSettings;
    // Taken before a frequency read; then true when that read must not show over a tuning's target.
    std::function<quint64()> tuningMark;
    std::function<bool(quint64)> tuningHides;
    // A tuning by wheel or keys shows its own target: no broadcast shows over it.
    std::function<bool()> shownByTuning;
};

class TReadoutCycle : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimerIntervalMs = 25;

    TReadoutCycle(QObject* parent, const TWindowState& state, THandlerRunner& runner, TReadoutWidgets widgets,
                  TReadoutHooks hooks);

    bool Running() const;
    bool PauseState() const { return fTimerPauseState; }
    void SetTimer(bool aRept);
    void PauseTimer(bool aState);
    // Auto: on when off, off when on.
    void Toggle();
    // Auto off now: no tick starts after this, and a running one ends after its exchange.
    void Stop();
    // Timer1's timeout: a tick, unless something is busy.
    void Tick();
    // One tick's read-out, after the pause the link waits before each.
    QCoro::Task<> RunTick();
    // Reads and shows the frequency, band and power (and the panel's values when it is open)
    // after a pause of pauseMs before the frequency read, waited on the radio's thread.
    QCoro::Task<> Refresh(int pauseMs);
    QCoro::Task<QString> PowerLevel();
    // A frequency the transceiver broadcast shows at once while the read-out runs.
    void ShowSeenFrequency(const QString& freq);

    // What Tune set aside: the power and the mode it restores.
    bool Tuning() const { return fTuning; }
    QString PreviousPower() const { return fPreviousPower; }
    QString PreviousMode() const { return fPreviousMode; }
    void StartTuning(const QString& power, const QString& mode);
    void EndTuning() { fTuning = false; }

    // A frequency read that the read-out goes on from; the future's on any thread.
    static bool ShowsFrequency(const QString& freq);
    // Shows, and converts as the read-out does.
    static bool ShowsWholly(const QString& freq);

private:
    // A running tick holds Timer1 off; its end sets the next tick due.
    void HoldOffTicks();
    void ResumeTicks(qint64 tickMs);
    // The level of a power read asked for already; none asked: not connected, "".
    QCoro::Task<QString> PowerLevelOf(std::optional<TRadioFuture<QString>> asked);

    const TWindowState& fState;
    THandlerRunner& fRunner;
    TReadoutWidgets fWidgets;
    TReadoutHooks fHooks;
    bool fTimerPauseState = false;
    bool fTuning = false;
    QString fPreviousPower;
    QString fPreviousMode;
};
