// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TCIVControl: the program's one window. It owns the radio, which keeps the port
// component on a thread of its own, and drives it from the operator's clicks and the
// ticks of Timer1. The handlers run on the window's thread and await each exchange, so
// the window never blocks on the transceiver.
#include "radio/Radio.h"
#include "window/HandlerRunner.h"
#include "window/MessageBoxes.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IPortRegistry;
class ISerialLine;
class TRememberedSettings;
class TSettingsDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TOperatingPanel;
class TPanelControls;
class TFrequencyTuner;
class TMemoriesWindow;
class TScopeView;

namespace Ui {
class TCIVControl;
}

// What the window needs from outside, passed in rather than reached for.
struct TCIVControlServices {
    // The serial ports offered; null means the system's.
    std::shared_ptr<const IPortRegistry> registry;
    // Error boxes and the standard error report; null only logs them.
    std::shared_ptr<IMessageBoxes> boxes;
    // Makes the serial line the radio opens ports on; null means the system's.
    std::function<std::unique_ptr<ISerialLine>()> makeLine;

    // --- Settings (CIVSelect_settings.cpp) ---
    // Where the port, the settings text and the window's place are remembered from one
    // run to the next; null remembers nothing.
    std::shared_ptr<TRememberedSettings> remembered{};
    // The settings text to start with, over the remembered one; empty: the remembered
    // one, else the built-in rig::kDefaultSettings.
    QString settingsText{};
};

class TCIVControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ComPort READ ComPort WRITE setComPort)

public:
    static constexpr const char* kNoPorts = "No Ports Active";

    explicit TCIVControl(QWidget* parent = nullptr, TCIVControlServices services = {});
    ~TCIVControl() override;

    QString ComPort() const { return fComPort; }
    void setComPort(const QString& port) { fComPort = port; }

    // Creation and destruction, the port list, the read-outs and the timer.
    void FormCreate();
    void FormDestroy();
    void LoadPortList();
    static int LocateBandPlan(int aFreq);
    QCoro::Task<> RefreshDisplay();
    // The same after a pause of pauseMs before the frequency read, waited on the radio's
    // thread; the read goes out only if the handler has not been ended by then.
    QCoro::Task<> RefreshDisplay(int pauseMs);
    QCoro::Task<QString> GetPowerLevel();
    void SetTimer(bool aRept);
    void PauseTimer(bool aState);

    // The handlers. Each awaits its exchanges; the buttons run them one at a time through
    // the window's runner, in the order they were clicked.
    // Connection, monitoring and band memory.
    QCoro::Task<> OpenBtnClick();
    QCoro::Task<> CloseBtnClick();
    QCoro::Task<> ONButtonClick();
    QCoro::Task<> OFFButtonClick();
    QCoro::Task<> StartBtnClick();
    void TimerBtnClick();
    QCoro::Task<> Timer1Timer();
    QCoro::Task<> StoreCurrentBand();

    // Band switching.
    QCoro::Task<> BandButtonClick(QObject* Sender);

    // Frequency, mode, power and tune.
    QCoro::Task<> FreqReadClick();
    QCoro::Task<> FreqWriteClick();
    QCoro::Task<> ModeReadBtnClick();
    QCoro::Task<> ModeWriteBtnClick();
    QCoro::Task<> PowerButtonClick(QObject* Sender);
    QCoro::Task<> TuneBtnClick();

    // Queries for other code.
    QCoro::Task<QString> GetFrequency();
    QCoro::Task<QString> GetFormattedFrequency();
    QCoro::Task<QString> GetMode();

    // State, for tests and diagnostics.
    TRadio* Radio() const { return fRadio; }
    // An operator's handler runs or waits.
    bool Working() const { return fRunner && fRunner->OperatorPending(); }
    // Nothing runs or waits, the read-out included.
    bool Idle() const { return !fRunner || fRunner->Idle(); }
    bool IAmConnected() const { return fIAmConnected; }
    bool TimerPauseState() const { return fTimerPauseState; }
    bool Tuning() const { return fTuning; }
    QString PreviousPower() const { return fPreviousPower; }
    QString PreviousMode() const { return fPreviousMode; }

    // The tag of a band or power button (band number or power level); -1 for anything else.
    static int Tag(const QObject* control);

    // --- Settings (CIVSelect_settings.cpp) ---
    // The settings text the link has now.
    QString SettingsText() const { return fSettingsText; }
    // Where the window remembers things (the operating panel's state among them); null
    // when it remembers nothing.
    TRememberedSettings* Remembered() const { return fServices.remembered.get(); }
    // The settings dialog while it is open, else null.
    TSettingsDialog* SettingsDialog() const;
    // Applies a settings text through the radio, in turn behind the handlers before it;
    // an open port is set up again for it. Remembers it once the link has it.
    QCoro::Task<> ApplySettings(QString text);

    // The operating panel below the window's own area (More).
    bool PanelOpen() const;
    void SetPanelOpen(bool open);
    TOperatingPanel* Panel() const { return fPanel; }

    // Tuning by the wheel and the keys over the frequency read-out (CIVSelect_tuning.cpp).
    TFrequencyTuner* FrequencyTuner() const;

    // --- Memories (CIVSelect_memories.cpp) ---
    // The memory channels' window once it was opened, else null.
    TMemoriesWindow* MemoriesWindow() const;
    // The Scope view, a window of its own (CIVSelect_scope.cpp): Ctrl+Shift+P and the
    // panel's Scope… open it. Null until first opened.
    TScopeView* ScopeView() const;
    void OpenScopeView();

public slots:
    // Opens the settings dialog (window-modal; Ctrl+, too); its OK applies the settings.
    void OpenSettingsDialog();
    // Shows the memory channels' window (the panel's Memories button; Ctrl+Shift+E).
    void OpenMemoriesWindow();

signals:
    void PanelOpenChanged(bool open);

private:
    static constexpr int kTimerIntervalMs = 25;

    // Suspends Timer1 for the life of the guard, released on every way out.
    class TimerPause {
    public:
        explicit TimerPause(TCIVControl& w) : fWindow(w) { fWindow.PauseTimer(true); }
        // A window that is closing starts nothing again.
        ~TimerPause()
        {
            if (!fWindow.fClosing)
                fWindow.PauseTimer(false);
        }
        TimerPause(const TimerPause&) = delete;
        TimerPause& operator=(const TimerPause&) = delete;

    private:
        TCIVControl& fWindow;
    };

    void ConnectHandlers();
    void SetUpControls();
    // Enter in the frequency box and the keyboard shortcuts; set up once, after the handlers.
    void SetUpAccessibility();
    // The read-out key behind other handlers: Start or Auto as the timer stands by then.
    QCoro::Task<> ReadoutKey();
    // Every read-out goes through here: the text, and an accessible name that says what the
    // value is ("Band 20M"), announced once when it changes.
    void ShowReadout(QLabel* label, const QString& text);
    // Every slot goes through here so that no exception reaches Qt.
    void Guarded(const std::function<void()>& handler);
    // A radio's job, co_await-ed in a handler.
    template <class T>
    THandlerRunner::Awaiter<T> Await(TRadioFuture<T> future)
    {
        return fRunner->Await(std::move(future));
    }
    // An operation's outcome as the handlers take it: true when it was done. With no port
    // open it raises why, as every exchange did, so the operator reads it.
    static bool Done(const TRadioOutcome& outcome);
    // A button's handler, queued behind the ones clicked before it.
    void Queue(std::function<QCoro::Task<>()> handler);
    void TimerTick();
    // A running tick holds Timer1 off; its end sets the next tick due.
    void HoldOffTicks();
    void ResumeTicks(qint64 tickMs);
    // Auto off now: no tick starts after this, and a running one ends after its exchange.
    void StopReadOut();
    void OnBusyChanged(bool busy);
    // Register 01 of a band takes the frequency read and the current mode; false if the
    // transceiver did not take it. The text by value, as a coroutine keeps its arguments.
    QCoro::Task<bool> StoreBand(int band, QString freq);
    // The level of a power read asked for already; none asked: not connected, "".
    QCoro::Task<QString> PowerLevelOf(std::optional<TRadioFuture<QString>> asked);
    // A frequency read that the read-out goes on from; the future's on any thread.
    static bool ShowsFrequency(const QString& freq);
    // Shows, and converts as the read-out does.
    static bool ShowsWholly(const QString& freq);
    void OnHungUp(const QString& port);
    void SetConnected(bool connected);

    // The operating panel (CIVSelect_panel.cpp).
    enum class PanelVfo { A, B, Swap };
    void SetUpPanel();
    void ConnectPanelToGuard();
    // What the next read-out reads for the panel: nothing while it is closed.
    std::vector<TRadio::Value> PanelReads();
    // The Receive and Transmit groups' settings the same read-out reads (window/PanelControls.h).
    std::vector<TRadio::SettingRead> PanelSettingReads();
    bool PanelTransmitting() const;
    // A tuning by wheel or keys shows its own target: nothing read before it lands shows.
    bool FrequencyShownByTuning() const;  // CIVSelect_tuning.cpp
    void OnValueSeen(TRadio::Value v, const QString& value);
    void ShowPanelValues();
    void ShowPanelMeters();
    void PanelConnectionChanged();
    QCoro::Task<> PanelSplitClick(bool on);
    QCoro::Task<> PanelDataModeClick(bool on);
    // Keys or releases through the transmitter guard, this window the keying client.
    void PanelPtt(bool on);
    QCoro::Task<> PanelVfoClick(PanelVfo which);
    void ShowErrorBox(const QString& text);

    // Tuning from the frequency read-out (CIVSelect_tuning.cpp): set up once the radio is.
    void SetUpTuning();
    void StepFrequency(qint64 deltaHz);
    void ShowTuningTarget(qint64 hz);
    // Taken before a read-out's frequency read; then true when that read may tell a frequency
    // from before the tuning's target, which the read-out must not show over it.
    quint64 TuningMark() const;
    bool TuningHides(quint64 mark) const;
    QPointer<TFrequencyTuner> fFreqTuner;  // a child of the radio, gone with it
    void SetUpScope();
    void ShowScopeTuned(qint64 hz);
    void ShowScopeMode(const QString& modeAndFilterHex);
    QPointer<TScopeView> fScopeView;
    int fScopeObserver = -1;
    void ScopeShown(bool shown);
    // A scope setting asked for; a refusal is told once in a box.
    void AskScope(TRadioFuture<TRadioOutcome> asked);
    // --- Settings (CIVSelect_settings.cpp) ---
    void SetUpSettings();
    // The text FormCreate applies: the given one, the remembered one, or the built-in.
    QString StartSettingsText();
    // After FormCreate has listed the ports: the remembered port and place.
    void ApplyRemembered();
    void RememberPort(const QString& port);
    void RememberPlace();
    void SelectPort(const QString& port);

    std::unique_ptr<Ui::TCIVControl> ui;
    TCIVControlServices fServices;

    TRadio* fRadio = nullptr;  // child of this window
    THandlerRunner* fRunner = nullptr;
    // The ports offered and the default settings' port, listed once at start-up.
    QStringList fPorts;
    QString fComPort;
    bool fClosing = false;
    bool fIAmConnected = false;
    bool fTimerPauseState = false;
    bool fTuning = false;
    QString fPreviousPower;
    QString fPreviousMode;
    QTimer* Timer1 = nullptr;
    TOperatingPanel* fPanel = nullptr;
    bool fPanelShown = false;
    unsigned fPanelRound = 0;
    TPanelControls* fPanelControls = nullptr;  // the panel's groups against the radio

    // --- Memories (CIVSelect_memories.cpp) ---
    void SetUpMemories();
    QPointer<TMemoriesWindow> fMemories;  // a child window of this one

    // --- Settings (CIVSelect_settings.cpp) ---
    QString fSettingsText;
    QPointer<TSettingsDialog> fSettingsDialog;
};
