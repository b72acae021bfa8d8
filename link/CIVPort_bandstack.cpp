// SPDX-License-Identifier: GPL-3.0-or-later
// Band stacking registers: read-modify-write and recall.
// The transceiver's band memory must only ever receive what it reported itself, so a
// reply that is short, of another register, or undecodable stops the operation.
#include "link/CIVPort.h"

namespace {
constexpr int kRegisterReplyLength = 23;
}  // namespace

bool TQVCIVPort::ReadBandRegister(const QString& ABand, const QString& ARegister)
{
    return SendReceive(fPreamble + QStringLiteral("1A01") + ABand + ARegister + QStringLiteral("FD"),
                       kRegisterReplyLength);
}

bool TQVCIVPort::RegisterReplyMatches(const QString& ABand, const QString& ARegister) const
{
    if (fRxBufferCount != kRegisterReplyLength || ABand.size() != 2 || ARegister.size() != 2)
        return false;
    // Position 4 is the sender: on a shared bus another device's register is not ours.
    return fRxBuffer[3] == MyHexStrToInt(fPreamble.mid(4, 2)) && fRxBuffer[4] == 0x1A && fRxBuffer[5] == 0x01 &&
           fRxBuffer[6] == MyHexStrToInt(ABand) && fRxBuffer[7] == MyHexStrToInt(ARegister);
}

bool TQVCIVPort::ChangeBand(const QString& ABand, const QString& ARegister)
{
    if (!ReadBandRegister(ABand, ARegister) || !RegisterReplyMatches(ABand, ARegister))
        return false;
    // Taken now: the next exchange reuses fRxBuffer.
    const QString mode = BytesToHex(&fRxBuffer[13], 2);
    const QString freq = RxBufferToFreqStr(9);
    // Only a packed-decimal field (positions 9 to 13) is a frequency; a zero one is none.
    if (!rtl::IsDecimal(BytesToHex(&fRxBuffer[8], 5)) || !rtl::IsDecimal(freq))
        return false;
    if (!SetFrequency(freq))
        return false;
    return SetCurrentMode(mode);
}

bool TQVCIVPort::UpdateBandStack(const QString& ABand, const QString& ARegister, const QString& aFreq,
                                 const QString& aMode)
{
    QString f = aFreq;
    f.remove(u'.');
    StrToFreqBuffer(f);
    const QString freqDigits = FrBufferToString();
    // A failed mode read gives "": never write that (or any non-mode text) into the register.
    if (aMode.size() != 4 || !rtl::IsDecimal(aMode))
        return false;
    if (!ReadBandRegister(ABand, ARegister) || !RegisterReplyMatches(ABand, ARegister))
        return false;
    const QString further = BytesToHex(&fRxBuffer[15], 7);
    const QString frame =
        fPreamble + QStringLiteral("1A01") + ABand + ARegister + freqDigits + aMode + further + QStringLiteral("FD");
    return SendReceive(frame, 6) && ReplyAccepted();
}
