// Mode, power, signal meter and the power switch: one exchange each.
#include "CIVPort.h"

QString TQVCIVPort::GetCurrentMode()
{
    QString result;
    if (SendReceive(fPreamble + QStringLiteral("04FD"), 8))
        result = BytesToHex(&fRxBuffer[5], 2);
    return result;
}

bool TQVCIVPort::SetCurrentMode(const QString& aMode)
{
    return SendReceive(fPreamble + QStringLiteral("06") + aMode + QStringLiteral("FD"), 6) && ReplyAccepted();
}

QString TQVCIVPort::GetPowerSetting()
{
    QString result;
    if (SendReceive(fPreamble + QStringLiteral("140AFD"), 9))
        result = BytesToHex(&fRxBuffer[6], 2);
    return result;
}

bool TQVCIVPort::SetPower(const QString& aPower)
{
    return SendReceive(fPreamble + QStringLiteral("140A") + aPower + QStringLiteral("FD"), 6) && ReplyAccepted();
}

int TQVCIVPort::ReadSMeter()
{
    if (!SendReceive(fPreamble + QStringLiteral("1502FD"), 9))
        return 0;
    // Packed decimal: the hex digits read as a decimal number.
    return rtl::StrToInt(BytesToHex(&fRxBuffer[6], 2));
}

bool TQVCIVPort::RigON()
{
    // A sleeping transceiver needs a long run of FE bytes to wake up and sync.
    const QString frame = QStringLiteral("FE").repeated(14) + fPreamble + QStringLiteral("1801FD");
    return SendReceive(frame, 6) && ReplyAccepted();
}

bool TQVCIVPort::RigOFF()
{
    return SendReceive(fPreamble + QStringLiteral("1800FD"), 6) && ReplyAccepted();
}
