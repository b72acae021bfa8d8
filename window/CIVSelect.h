// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TCIVControl: the program's one window. It owns the radio, which keeps the port
// component on a thread of its own, and drives it from the operator's clicks and the
// ticks of Timer1. The handlers run on the window's thread and await each exchange, so
// the window never blocks on the transceiver. The read-out, the panel, the tuning, the
// band memory, the Scope view and the settings are helpers of their own, each given what
// it drives; the window keeps the form, the handlers and their queue.
#include "radio/Radio.h"
#include "window/HandlerRunner.h"
#include "window/MessageBoxes.h"
#include "window/WindowState.h"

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
class TFrequencyTuner;
class TMemoriesWindow;
class TScopeView;
class TBandMemory;
class TPanelController;
class TReadoutCycle;
class TScopeController;
class TTuningController;
class TWindowSettings;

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
    TRadio* Radio() const { return fState.radio; }
    // An operator's handler runs or waits.
    bool Working() const { return fRunner && fRunner->OperatorPending(); }
    // Nothing runs or waits, the read-out included.
    bool Idle() const { return !fRunner || fRunner->Idle(); }
    bool IAmConnected() const { return fState.connected; }
    bool TimerPauseState() const;
    bool Tuning() const;
    QString PreviousPower() const;
    QString PreviousMode() const;

    // The tag of a band or power button (band number or power level); -1 for anything else.
    static int Tag(const QObject* control);

    // --- Settings (CIVSelect_settings.cpp) ---
    // The settings text the link has now.
    QString SettingsText() const;
    // Where the window remembers things (the operating panel's state among them); null
    // when it remembers nothing.
    TRememberedSettings* Remembered() const;
    // The settings dialog while it is open, else null.
    TSettingsDialog* SettingsDialog() const;
    // Applies a settings text through the radio, in turn behind the handlers before it;
    // an open port is set up again for it. Remembers it once the link has it.
    QCoro::Task<> ApplySettings(QString text);

    // The operating panel below the window's own area (More).
    bool PanelOpen() const;
    void SetPanelOpen(bool open);
    TOperatingPanel* Panel() const { return fPanel; }

    // The status line below the form (CIVSelect_status.cpp): "" while it has nothing to say,
    // and then hidden. Shown, the window grows by its height.
    QString StatusText() const;
    void ShowStatus(const QString& text);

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
    // Suspends Timer1 for the life of the guard, released on every way out.
    class TimerPause {
    public:
        explicit TimerPause(TCIVControl& w) : fWindow(w) { fWindow.PauseTimer(true); }
        // A window that is closing starts nothing again.
        ~TimerPause()
        {
            if (!fWindow.fState.closing)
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
    // Every slot goes through here so that no exception reaches Qt.
    void Guarded(const std::function<void()>& handler);
    // What the helpers call back: the guard, the error box, the queue.
    TWindowCalls Calls();
    // A radio's job, co_await-ed in a handler.
    template <class T>
    THandlerRunner::Awaiter<T> Await(TRadioFuture<T> future)
    {
        return fRunner->Await(std::move(future));
    }
    // An operation's outcome as the handlers take it (OutcomeDone).
    static bool Done(const TRadioOutcome& outcome);
    // A button's handler, queued behind the ones clicked before it.
    void Queue(std::function<QCoro::Task<>()> handler);
    void OnBusyChanged(bool busy);
    void OnHungUp(const QString& port);
    void SetConnected(bool connected);
    // What the radio tells it remembers: to the read-out, the Scope view and the panel.
    void OnValueSeen(TRadio::Value v, const QString& value);
    void ShowErrorBox(const QString& text);

    // Each sets up its helper (CIVSelect_<topic>.cpp); the tuning and the Scope view once the
    // radio is.
    void SetUpReadout();
    void SetUpPanel();
    void SetUpTuning();
    void SetUpScope();
    void SetUpSettings();
    void SetUpMemories();
    void SetUpStatusLine();
    // The status line's height while it shows, else 0.
    int StatusLineHeight() const;

    std::unique_ptr<Ui::TCIVControl> ui;
    TCIVControlServices fServices;

    // The radio (a child of this window), the connection and the close, as the helpers see them.
    TWindowState fState;
    THandlerRunner* fRunner = nullptr;
    // The ports offered and the default settings' port, listed once at start-up.
    QStringList fPorts;
    QString fComPort;
    QTimer* Timer1 = nullptr;
    TOperatingPanel* fPanel = nullptr;
    QLabel* fStatusLine = nullptr;

    // The helpers, children of this window.
    TReadoutCycle* fReadout = nullptr;
    TPanelController* fPanelControl = nullptr;
    TTuningController* fTuningControl = nullptr;  // once the radio is
    TScopeController* fScope = nullptr;
    TWindowSettings* fSettings = nullptr;
    std::unique_ptr<TBandMemory> fBands;

    // --- Memories (CIVSelect_memories.cpp) ---
    QPointer<TMemoriesWindow> fMemories;  // a child window of this one
};
