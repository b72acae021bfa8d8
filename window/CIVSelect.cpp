// SPDX-License-Identifier: GPL-3.0-or-later
// The window: creation and destruction, the port list, the handlers' queue and the
// guard around every slot.
#include "window/CIVSelect.h"

#include "window/BandMemory.h"
#include "window/BandPlan.h"
#include "radio/Radio.h"
#include "window/HandlerGuard.h"
#include "window/MemoriesWindow.h"
#include "window/ModeList.h"
#include "window/PanelController.h"
#include "window/ReadoutCycle.h"
#include "window/ReadoutLabel.h"
#include "window/ScopeController.h"
#include "window/TuningController.h"
#include "window/WindowSettings.h"
#include "platform/rtl/Exception.h"
#include "window/WindowFont.h"
#include "ui_CIVSelect.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {
// Stands in when no message boxes were given: nothing is lost, nothing blocks.
class LoggedMessageBoxes : public IMessageBoxes {
public:
    void ErrorBox(QWidget*, const QString& text) override { qWarning().noquote() << text; }
    void ErrorReport(QWidget*, const QString& message) override { qWarning().noquote() << message; }
};
}  // namespace

TCIVControl::TCIVControl(QWidget* parent, TCIVControlServices services)
    : QWidget(parent), ui(std::make_unique<Ui::TCIVControl>()), fServices(std::move(services))
{
    if (!fServices.boxes)
        fServices.boxes = std::make_shared<LoggedMessageBoxes>();
    setFont(WindowFont());
    // Also as a style sheet: an application style sheet would otherwise reset the family.
    setStyleSheet(QStringLiteral("* { font-family: \"%1\"; font-size: %2px; }")
                      .arg(WindowFontFamily())
                      .arg(WindowFont().pixelSize()));
    ui->setupUi(this);
    SetUpControls();
    ConnectHandlers();
    SetUpAccessibility();
    SetUpPanel();
    SetUpStatusLine();
    SetUpSettings();
    SetUpMemories();
    Guarded([this] { FormCreate(); });
    SetUpTuning();
    SetUpScope();
}

TCIVControl::~TCIVControl()
{
    FormDestroy();
}

void TCIVControl::SetUpControls()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(684, 410);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ui->ModeComboBox->setCurrentIndex(-1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    fRunner = new THandlerRunner(this, [this] {
        const QString message = CurrentExceptionMessage();
        Guarded([&message] { throw Exception(message); });
    });
    SetUpReadout();
    fBands = std::make_unique<TBandMemory>(fState, *fRunner);
}

TWindowCalls TCIVControl::Calls()
{
    return TWindowCalls{[this](const std::function<void()>& handler) { Guarded(handler); },
                        [this](const QString& text) { ShowErrorBox(text); },
                        [this](std::function<QCoro::Task<>()> handler) { Queue(std::move(handler)); }};
}

void TCIVControl::ConnectHandlers()
{
    auto on = [this](QPushButton* button, QCoro::Task<> (TCIVControl::*handler)(),
                     const std::function<void()>& atOnce = {}) {
        connect(button, &QPushButton::clicked, this, [this, handler, atOnce] {
            if (atOnce)
                atOnce();
            Queue([this, handler] { return (this->*handler)(); });
        });
    };
    on(ui->OpenBtn, &TCIVControl::OpenBtnClick);
    // Disconnect and Rig OFF stop the read-out at once; the rest waits its turn.
    on(ui->CloseBtn, &TCIVControl::CloseBtnClick, [this] { fReadout->Stop(); });
    on(ui->StartBtn, &TCIVControl::StartBtnClick);
    on(ui->ONButton, &TCIVControl::ONButtonClick);
    on(ui->OFFButton, &TCIVControl::OFFButtonClick, [this] {
        if (fState.connected)
            fReadout->Stop();
    });
    on(ui->FreqRead, &TCIVControl::FreqReadClick);
    on(ui->FreqWrite, &TCIVControl::FreqWriteClick);
    on(ui->ModeReadBtn, &TCIVControl::ModeReadBtnClick);
    on(ui->ModeWriteBtn, &TCIVControl::ModeWriteBtnClick);
    on(ui->TuneBtn, &TCIVControl::TuneBtnClick);
    connect(ui->TimerBtn, &QPushButton::clicked, this, [this] {
        // Auto takes effect at once, unless clicked behind other handlers: then it keeps its
        // place in the operator's order, as it always had.
        if (Working())
            Queue([this]() -> QCoro::Task<> {
                TimerBtnClick();
                co_return;
            });
        else
            Guarded([this] { TimerBtnClick(); });
    });

    for (QPushButton* b : {ui->Button1, ui->Button2, ui->Button3, ui->Button4, ui->Button5, ui->Button6, ui->Button7,
                           ui->Button8, ui->Button9, ui->Button10, ui->Button11})
        connect(b, &QPushButton::clicked, this, [this, b] { Queue([this, b] { return BandButtonClick(b); }); });
    for (QPushButton* b : {ui->Button12, ui->Button13, ui->Button14, ui->Button15, ui->Button16})
        connect(b, &QPushButton::clicked, this, [this, b] { Queue([this, b] { return PowerButtonClick(b); }); });

    connect(ui->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

void TCIVControl::Queue(std::function<QCoro::Task<>()> handler)
{
    if (!fState.radio)
        return;
    fRunner->Queue(std::move(handler));
}

void TCIVControl::OnBusyChanged(bool busy)
{
    // Told only for long work (TRadio::kLongWorkMs), so short exchanges never flicker it.
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TCIVControl::OnHungUp(const QString& port)
{
    SetConnected(false);
    fReadout->Stop();
    // What was under way, or waiting, was meant for the port that is gone.
    fRunner->EndRunning();
    fRunner->DropQueued();
    ShowErrorBox(QStringLiteral("The port %1 went away. Connect again once the device is back.").arg(port));
}

void TCIVControl::SetConnected(bool connected)
{
    fState.connected = connected;
    if (fPanelControl)
        fPanelControl->ConnectionChanged();
    if (fMemories)
        fMemories->SetConnected(connected);
}

void TCIVControl::Guarded(const std::function<void()>& handler)
{
    RunGuarded(*fServices.boxes, this, handler);
}

void TCIVControl::ShowErrorBox(const QString& text)
{
    fServices.boxes->ErrorBox(this, text);
}

bool TCIVControl::Done(const TRadioOutcome& outcome)
{
    return OutcomeDone(outcome);
}

int TCIVControl::Tag(const QObject* control)
{
    if (!control)
        return -1;
    const QVariant tag = control->property("Tag");
    return tag.isValid() ? tag.toInt() : -1;
}

void TCIVControl::FormCreate()
{
    fState.radio = new TRadio(this, fServices.makeLine, fServices.registry);
    connect(fState.radio, &TRadio::BusyChanged, this, &TCIVControl::OnBusyChanged);
    connect(fState.radio, &TRadio::HungUp, this, &TCIVControl::OnHungUp);
    fPanelControl->ConnectToGuard();
    connect(fState.radio, &TRadio::ValueSeen, this,
            [this](TRadio::Value v, const QString& value) { Guarded([&] { OnValueSeen(v, value); }); });
    // No exchange: only the radio's first job, so waiting for it here costs nothing.
    const QString settings = fSettings->StartText();
    const TRadioResult<TPortSetup> start = fState.radio->Setup(settings).result();
    if (!start.ok())
        throw Exception(TRadio::SettingsError(settings));
    fComPort = start.value.defaultPort;
    fPorts = start.value.ports;
    LoadPortList();
    fSettings->ApplyRemembered();
    fState.connected = false;
    ShowReadout(ui->PowerLbl, QString());
}

void TCIVControl::FormDestroy()
{
    if (!fState.closing && fSettings)
        fSettings->RememberPlace();
    fState.closing = true;
    if (Timer1)
        Timer1->stop();
    if (fRunner)
        fRunner->DropQueued();
    // Freeing the radio drops its waiting jobs, lets the running exchange end within its
    // time-out and closes the port; nothing else is sent.
    delete fState.radio;
    fState.radio = nullptr;
    // The handler that waited for that exchange ends here.
    if (fRunner)
        fRunner->Close();
    // Its handlers have ended with the runner; its radio is gone.
    delete fMemories;
    fState.connected = false;
}

void TCIVControl::LoadPortList()
{
    // The list keeps the entries' tips and the open list's width itself (PortComboBox.cpp).
    ui->PortComboBox->SetPorts(fPorts, fComPort);
}

int TCIVControl::LocateBandPlan(int aFreq)
{
    return ::LocateBandPlan(aFreq);
}
