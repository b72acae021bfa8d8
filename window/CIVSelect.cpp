// The window: creation and destruction, the port list, the read-outs and the timer.
#include "window/CIVSelect.h"

#include "window/BandPlan.h"
#include "link/CIVPort.h"
#include "window/HandlerGuard.h"
#include "window/ModeList.h"
#include "platform/rtl/Rtl.h"
#include "window/WindowFont.h"
#include "ui_CIVSelect.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kTimerIntervalMs = 25;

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
    Guarded([this] { FormCreate(); });
}

TCIVControl::~TCIVControl()
{
    FormDestroy();
}

void TCIVControl::SetUpControls()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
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
    Timer1->setInterval(kTimerIntervalMs);
    Timer1->stop();
}

void TCIVControl::ConnectHandlers()
{
    auto on = [this](QPushButton* button, void (TCIVControl::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    on(ui->OpenBtn, &TCIVControl::OpenBtnClick);
    on(ui->CloseBtn, &TCIVControl::CloseBtnClick);
    on(ui->StartBtn, &TCIVControl::StartBtnClick);
    on(ui->ONButton, &TCIVControl::ONButtonClick);
    on(ui->OFFButton, &TCIVControl::OFFButtonClick);
    on(ui->FreqRead, &TCIVControl::FreqReadClick);
    on(ui->FreqWrite, &TCIVControl::FreqWriteClick);
    on(ui->ModeReadBtn, &TCIVControl::ModeReadBtnClick);
    on(ui->ModeWriteBtn, &TCIVControl::ModeWriteBtnClick);
    on(ui->TuneBtn, &TCIVControl::TuneBtnClick);
    on(ui->TimerBtn, &TCIVControl::TimerBtnClick);

    for (QPushButton* b : {ui->Button1, ui->Button2, ui->Button3, ui->Button4, ui->Button5, ui->Button6, ui->Button7,
                           ui->Button8, ui->Button9, ui->Button10, ui->Button11})
        connect(b, &QPushButton::clicked, this, [this, b] { Guarded([this, b] { BandButtonClick(b); }); });
    for (QPushButton* b : {ui->Button12, ui->Button13, ui->Button14, ui->Button15, ui->Button16})
        connect(b, &QPushButton::clicked, this, [this, b] { Guarded([this, b] { PowerButtonClick(b); }); });

    connect(ui->BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
}

void TCIVControl::Guarded(const std::function<void()>& handler)
{
    RunGuarded(*fServices.boxes, this, handler);
}

void TCIVControl::ShowErrorBox(const QString& text)
{
    fServices.boxes->ErrorBox(this, text);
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
    fCIVPort = new TQVCIVPort(this, nullptr, fServices.registry);
    fCIVPort->SetupDefaults(QString::fromLatin1(TQVCIVPort::kDefaultSettings));
    fComPort = fCIVPort->DefaultComPort();
    LoadPortList();
    fIAmConnected = false;
    ui->PowerLbl->setText(QString());
}

void TCIVControl::FormDestroy()
{
    if (Timer1)
        Timer1->stop();
    // Freeing the component closes its port; nothing is sent.
    delete fCIVPort;
    fCIVPort = nullptr;
    fIAmConnected = false;
}

void TCIVControl::LoadPortList()
{
    QComboBox* list = ui->PortComboBox;
    list->clear();
    for (int i = 0; i < fCIVPort->PortCount(); ++i)
        list->addItem(fCIVPort->GetPort(i));
    if (fCIVPort->PortCount() == 0)
        list->addItem(QString::fromLatin1(kNoPorts));
    int selected = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == fComPort)
            selected = i;
    list->setCurrentIndex(selected);
    // Device paths can be far wider than the list's place: the open list shows them whole,
    // and each entry names its whole path as a tip.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        list->setItemData(i, list->itemText(i), Qt::ToolTipRole);
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    }
    list->view()->setMinimumWidth(widest + 2 * list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int TCIVControl::LocateBandPlan(int aFreq)
{
    return ::LocateBandPlan(aFreq);
}

void TCIVControl::RefreshDisplay()
{
    const QString freq = fCIVPort->GetFrequency();
    // A field of zeros decodes to nothing: as failed a read as no reply.
    if (freq == QLatin1String("Error") || freq.isEmpty())
        return;
    const int kHz = FrequencyKHz(freq);
    ui->FrequencyLbl->setText(TQVCIVPort::FormatFreqStr(freq));
    ui->BandLbl->setText(BandName(::LocateBandPlan(kHz)));
    ui->PowerLbl->setText(GetPowerLevel());
}

QString TCIVControl::GetPowerLevel()
{
    if (!fIAmConnected)
        return QString();
    const int level = rtl::StrToInt(fCIVPort->GetPowerSetting());
    return rtl::IntToStr(rtl::Round(level / 255.0 * 100.0));
}

void TCIVControl::SetTimer(bool aRept)
{
    if (aRept)
        Timer1->start();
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
