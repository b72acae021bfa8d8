#pragma once
// TCIVControl: the program's one window. It owns the port component and drives it from
// the operator's clicks and the ticks of Timer1; everything runs on the window's thread.
#include "window/MessageBoxes.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class IPortRegistry;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TQVCIVPort;

namespace Ui {
class TCIVControl;
}

// What the window needs from outside, passed in rather than reached for.
struct TCIVControlServices {
    // The serial ports offered; null means the system's.
    std::shared_ptr<const IPortRegistry> registry;
    // Error boxes and the standard error report; null only logs them.
    std::shared_ptr<IMessageBoxes> boxes;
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
    void RefreshDisplay();
    QString GetPowerLevel();
    void SetTimer(bool aRept);
    void PauseTimer(bool aState);

    // Connection, monitoring and band memory.
    void OpenBtnClick();
    void CloseBtnClick();
    void ONButtonClick();
    void OFFButtonClick();
    void StartBtnClick();
    void TimerBtnClick();
    void Timer1Timer();
    void StoreCurrentBand();

    // Band switching.
    void BandButtonClick(QObject* Sender);

    // Frequency, mode, power and tune.
    void FreqReadClick();
    void FreqWriteClick();
    void ModeReadBtnClick();
    void ModeWriteBtnClick();
    void PowerButtonClick(QObject* Sender);
    void TuneBtnClick();

    // Queries for other code.
    QString GetFrequency();
    QString GetFormattedFrequency();
    QString GetMode();

    // State, for tests and diagnostics.
    TQVCIVPort* CIVPort() const { return fCIVPort; }
    bool IAmConnected() const { return fIAmConnected; }
    bool TimerPauseState() const { return fTimerPauseState; }
    bool Tuning() const { return fTuning; }
    QString PreviousPower() const { return fPreviousPower; }
    QString PreviousMode() const { return fPreviousMode; }

    // The tag of a band or power button (band number or power level); -1 for anything else.
    static int Tag(const QObject* control);

private:
    // Suspends Timer1 for the life of the guard, released on every way out.
    class TimerPause {
    public:
        explicit TimerPause(TCIVControl& w) : fWindow(w) { fWindow.PauseTimer(true); }
        ~TimerPause() { fWindow.PauseTimer(false); }
        TimerPause(const TimerPause&) = delete;
        TimerPause& operator=(const TimerPause&) = delete;

    private:
        TCIVControl& fWindow;
    };

    void ConnectHandlers();
    void SetUpControls();
    // Every slot goes through here so that no exception reaches Qt.
    void Guarded(const std::function<void()>& handler);
    void ShowErrorBox(const QString& text);
    void SelectModeEntry();

    std::unique_ptr<Ui::TCIVControl> ui;
    TCIVControlServices fServices;

    TQVCIVPort* fCIVPort = nullptr;  // child of this window
    QString fComPort;
    bool fIAmConnected = false;
    bool fTimerPauseState = false;
    bool fTuning = false;
    QString fPreviousPower;
    QString fPreviousMode;
    QTimer* Timer1 = nullptr;
};
