// The band buttons: store where the transceiver is, then recall the target band's register.
#include "window/BandPlan.h"
#include "link/CIVPort.h"
#include "window/CIVSelect.h"

void TCIVControl::BandButtonClick(QObject* Sender)
{
    TimerPause pause(*this);
    const QString freq = fCIVPort->GetFrequency();
    if (freq == QLatin1String("Error"))
        return;
    const int current = ::LocateBandPlan(FrequencyKHz(freq));
    const int target = Tag(Sender);
    if (current == target)
        return;
    const QString mode = fCIVPort->GetCurrentMode();
    // A register that could not be updated keeps the operator on this band.
    if (!fCIVPort->UpdateBandStack(BandCode(current), QStringLiteral("01"), freq, mode))
        return;
    fCIVPort->ChangeBand(BandCode(target), QStringLiteral("01"));
    RefreshDisplay();
}
