// Connecting and disconnecting, the power switch, the automatic read-out and the band
// memory kept when the connection is given up.
#include "window/BandPlan.h"
#include "link/CIVPort.h"
#include "window/CIVSelect.h"
#include "platform/rtl/Exception.h"
#include "ui_CIVSelect.h"

#include <QThread>
#include <QTimer>

void TCIVControl::OpenBtnClick()
{
    fIAmConnected = false;
    if (fCIVPort->PortCount() == 0) {
        // The ports are listed once, at start-up.
        LoadPortList();
        return;
    }
    fCIVPort->CloseComFile();
    const QString port = ui->PortComboBox->currentText();
    if (!fCIVPort->OpenComFile(port))
        throw Exception(QStringLiteral("Com File Open Error"));
    if (!fCIVPort->SetupSerialPort())
        throw Exception(QStringLiteral("Serial Port Setup Error"));
    fIAmConnected = true;
}

void TCIVControl::CloseBtnClick()
{
    SetTimer(false);
    StoreCurrentBand();
    fIAmConnected = false;
    fCIVPort->CloseComFile();
}

void TCIVControl::ONButtonClick()
{
    if (!fIAmConnected)
        OpenBtnClick();
    fCIVPort->RigON();
}

void TCIVControl::OFFButtonClick()
{
    if (!fIAmConnected)
        return;
    SetTimer(false);
    StoreCurrentBand();
    fCIVPort->RigOFF();
    fIAmConnected = false;
    fCIVPort->CloseComFile();
}

void TCIVControl::StartBtnClick()
{
    if (!fIAmConnected)
        return;
    RefreshDisplay();
    SetTimer(true);
}

void TCIVControl::TimerBtnClick()
{
    SetTimer(!Timer1->isActive());
}

void TCIVControl::Timer1Timer()
{
    if (!fIAmConnected)
        return;
    QThread::msleep(static_cast<unsigned long>(fCIVPort->ReadWaitTime()));
    RefreshDisplay();
}

void TCIVControl::StoreCurrentBand()
{
    TimerPause pause(*this);
    const QString freq = fCIVPort->GetFrequency();
    if (freq == QLatin1String("Error"))
        return;
    const int band = ::LocateBandPlan(FrequencyKHz(freq));
    // General coverage is stored only by a band button.
    if (band == kGeneralCoverageBand)
        return;
    const QString mode = fCIVPort->GetCurrentMode();
    fCIVPort->UpdateBandStack(BandCode(band), QStringLiteral("01"), freq, mode);
}
