// SPDX-License-Identifier: GPL-3.0-or-later
// Band stacking registers: read-modify-write and recall, the data mode kept in each.
// The transceiver's band memory must only ever receive what it reported itself, so a
// reply that is short, of another register, or undecodable stops the operation.
#include "link/CIVPort.h"

namespace {
constexpr int kRegisterReplyLength = 23;
constexpr int kDataModeReplyLength = 9;
// Position of the data-and-tone byte in the register reply: the data mode in its high
// half, the tone setting in its low half.
constexpr int kDataAndTonePosition = 16;
constexpr int kFilterPosition = 15;
constexpr quint8 kHighestDataMode = 0x03;
}  // namespace

bool TQVCIVPort::ReadBandRegister(const QString& ABand, const QString& ARegister)
{
    return SendReceive(FrameText(QStringLiteral("1A01") + ABand + ARegister), kRegisterReplyLength);
}

bool TQVCIVPort::RegisterReplyMatches(const QString& ABand, const QString& ARegister) const
{
    if (RxCount() != kRegisterReplyLength || ABand.size() != 2 || ARegister.size() != 2)
        return false;
    // Position 4 is the sender: on a shared bus another device's register is not ours.
    return Rx()[3] == RadioAddress() && Rx()[4] == 0x1A && Rx()[5] == 0x01 && Rx()[6] == MyHexStrToInt(ABand) &&
           Rx()[7] == MyHexStrToInt(ARegister);
}

bool TQVCIVPort::ChangeBand(const QString& ABand, const QString& ARegister)
{
    if (!ReadBandRegister(ABand, ARegister) || !RegisterReplyMatches(ABand, ARegister))
        return false;
    // Taken now: the next exchange reuses the receive buffer.
    const QString mode = BytesToHex(&Rx()[13], 2);
    const QString freq = RxBufferToFreqStr(9);
    const qint64 hz = ReadHzField(9);
    const int dataMode = Rx()[kDataAndTonePosition - 1] >> 4;
    const QString filter = BytesToHex(&Rx()[kFilterPosition - 1], 1);
    // Only a packed-decimal field (positions 9 to 13) is a frequency; a zero one is none.
    if (!rtl::IsDecimal(BytesToHex(&Rx()[8], 5)) || !rtl::IsDecimal(freq) || hz <= 0)
        return false;
    // The register's whole frequency, its 1 Hz digit too.
    if (!SetFrequencyHz(hz))
        return false;
    if (!SetCurrentMode(mode))
        return false;
    // After the mode, which may switch the data mode off. Any other high half than a data
    // mode the link knows still means on.
    if (dataMode == 0)
        return SetDataMode(QStringLiteral("0000"));
    const int on = dataMode <= kHighestDataMode ? dataMode : 1;
    return SetDataMode(QStringLiteral("0%1").arg(on) + filter);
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
    // The data mode in use goes into the register. Refused, the transceiver has none to
    // tell, and the register keeps the one it holds; no answer, or no data mode in the
    // reply, and nothing is written.
    bool keepDataMode = false;
    quint8 dataMode = 0;
    if (QuickRead(QStringLiteral("1A06"), kDataModeReplyLength)) {
        dataMode = Rx()[6];
        if (dataMode > kHighestDataMode)
            return false;
    } else if (LastReplyRefused()) {
        keepDataMode = true;
    } else {
        return false;
    }
    if (!ReadBandRegister(ABand, ARegister) || !RegisterReplyMatches(ABand, ARegister))
        return false;
    quint8& dataAndTone = Rx()[kDataAndTonePosition - 1];
    if (!keepDataMode)
        dataAndTone = static_cast<quint8>(dataMode << 4 | (dataAndTone & 0x0F));
    const QString further = BytesToHex(&Rx()[15], 7);
    const QString frame = FrameText(QStringLiteral("1A01") + ABand + ARegister + freqDigits + aMode + further);
    return SendReceive(frame, 6) && ReplyAccepted();
}
