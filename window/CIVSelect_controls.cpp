// Reading and setting frequency, mode and power, the tune setting, and the queries.
#include "link/CIVPort.h"
#include "window/CIVSelect.h"
#include "platform/rtl/Exception.h"
#include "window/ModeList.h"
#include "platform/rtl/Rtl.h"
#include "ui_CIVSelect.h"

namespace {
const char* const kTunePower = "0038";
const char* const kTuneMode = "05";

// "0" before the decimal level, and one more while that is shorter than four characters.
QString PowerText(int level)
{
    QString text = QStringLiteral("0") + rtl::IntToStr(level);
    if (text.size() < 4)
        text.prepend(u'0');
    return text;
}
}  // namespace

void TCIVControl::FreqReadClick()
{
    const QString freq = fCIVPort->GetFrequency();
    if (freq != QLatin1String("Error"))
        ui->FreqDisplay->setText(TQVCIVPort::FormatFreqStr(freq));
}

void TCIVControl::FreqWriteClick()
{
    if (!fCIVPort->SetFrequency(TQVCIVPort::OperatorFreqText(ui->FreqDisplay->text())))
        ShowErrorBox(QStringLiteral("Frequency Did not Update"));
}

void TCIVControl::SelectModeEntry()
{
    // The mode code alone; the filter digits are ignored. A failed read ("") does not convert.
    const int code = rtl::StrToInt(fCIVPort->GetCurrentMode().left(2));
    ui->ModeComboBox->setCurrentIndex(EntryOfModeCode(code));
}

void TCIVControl::ModeReadBtnClick()
{
    SelectModeEntry();
}

void TCIVControl::ModeWriteBtnClick()
{
    const QString code = ModeCodeOfEntry(ui->ModeComboBox->currentIndex());
    if (code.isEmpty())
        throw Exception(QStringLiteral("Number out of range"));
    fCIVPort->SetCurrentMode(code);
}

void TCIVControl::PowerButtonClick(QObject* Sender)
{
    if (!fCIVPort->SetPower(PowerText(Tag(Sender))))
        ShowErrorBox(QStringLiteral("Power did not set"));
    ui->PowerLbl->setText(GetPowerLevel());
}

void TCIVControl::TuneBtnClick()
{
    TimerPause pause(*this);
    if (fTuning) {
        if (!fCIVPort->SetPower(fPreviousPower))
            ShowErrorBox(QStringLiteral("Power did not set"));
        if (!fCIVPort->SetCurrentMode(fPreviousMode))
            ShowErrorBox(QStringLiteral("Mode did not set"));
        fTuning = false;
        ui->TuneBtn->setText(QStringLiteral("Tune"));
    } else {
        // Kept aside until the press completes: one that ends by an exception changes nothing.
        const QString power = fCIVPort->GetPowerSetting();
        const QString mode = fCIVPort->GetCurrentMode();
        if (!fCIVPort->SetPower(QString::fromLatin1(kTunePower)))
            ShowErrorBox(QStringLiteral("Power did not set"));
        if (!fCIVPort->SetCurrentMode(QString::fromLatin1(kTuneMode)))
            ShowErrorBox(QStringLiteral("Mode did not set"));
        fPreviousPower = power;
        fPreviousMode = mode;
        fTuning = true;
        ui->TuneBtn->setText(QStringLiteral("Tuning"));
    }
}

QString TCIVControl::GetFrequency()
{
    if (!fIAmConnected)
        return QString();
    return fCIVPort->GetFrequency();
}

QString TCIVControl::GetFormattedFrequency()
{
    if (!fIAmConnected)
        return QString();
    const QString freq = fCIVPort->GetFrequency();
    return freq == QLatin1String("Error") ? freq : TQVCIVPort::FormatFreqStr(freq);
}

QString TCIVControl::GetMode()
{
    if (!fIAmConnected)
        return QString();
    SelectModeEntry();
    return ui->ModeComboBox->currentIndex() < 0 ? QString() : ui->ModeComboBox->currentText();
}
