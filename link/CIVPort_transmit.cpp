// SPDX-License-Identifier: GPL-3.0-or-later
// Transmit (1C 00), data mode (1A 06) and the meter read as text: one exchange each,
// and a release of the transmitter that does not give up on the first lost reply.
#include "link/CIVPort.h"

namespace {

bool isDataText(const QString& s)
{
    if (s == u"0000")
        return true;
    // Data mode 01..03 with filter 01..03.
    return s.size() == 4 && s.at(0) == u'0' && s.at(1) >= u'1' && s.at(1) <= u'3' && s.at(2) == u'0' &&
           s.at(3) >= u'1' && s.at(3) <= u'3';
}

}  // namespace

bool TQVCIVPort::ReplyIs(int length, quint8 command, quint8 sub) const
{
    // A short FA frame also ends in FD and passes the frame check; it answers nothing.
    return RxCount() == length && Rx()[4] == command && Rx()[5] == sub;
}

QString TQVCIVPort::GetTransmit()
{
    if (SendReceive(fPreamble + QStringLiteral("1C00FD"), 8) && ReplyIs(8, 0x1C, 0x00))
        return BytesToHex(&Rx()[6], 1);
    return QString();
}

QString TQVCIVPort::ReadTransmit()
{
    if (QuickRead(QStringLiteral("1C00"), 8) && ReplyIs(8, 0x1C, 0x00))
        return BytesToHex(&Rx()[6], 1);
    return QString();
}

bool TQVCIVPort::SetTransmit(bool aOn)
{
    const QString frame = fPreamble + (aOn ? QStringLiteral("1C0001FD") : QStringLiteral("1C0000FD"));
    if (aOn)
        fTransmitMayBeOn = true;
    const bool accepted = SendReceive(frame, 6) && ReplyAccepted();
    if (!aOn && accepted)
        fTransmitMayBeOn = false;
    return accepted;
}

bool TQVCIVPort::ReleaseTransmit()
{
    // The keyer first: it would key again after a bare release. Its stop failing does not
    // keep the release from going out.
    if (fCWMayBeOn)
        StopCW();
    // Each SendReceive already tries three times; a reply lost in a collision gets more
    // rounds, a refusal does not, as asking again would be refused again.
    for (int round = 0; round < kAttempts; ++round) {
        if (SetTransmit(false))
            return true;
        if (LastReplyRefused())
            return false;
    }
    return false;
}

QString TQVCIVPort::GetDataMode()
{
    if (SendReceive(fPreamble + QStringLiteral("1A06FD"), 9) && ReplyIs(9, 0x1A, 0x06))
        return BytesToHex(&Rx()[6], 2);
    return QString();
}

bool TQVCIVPort::SetDataMode(const QString& aData)
{
    if (!isDataText(aData))
        return false;
    return SendReceive(fPreamble + QStringLiteral("1A06") + aData + QStringLiteral("FD"), 6) && ReplyAccepted();
}

QString TQVCIVPort::GetSMeter()
{
    if (SendReceive(fPreamble + QStringLiteral("1502FD"), 9) && ReplyIs(9, 0x15, 0x02))
        return BytesToHex(&Rx()[6], 2);
    return QString();
}
