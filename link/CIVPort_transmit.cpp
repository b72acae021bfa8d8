// SPDX-License-Identifier: GPL-3.0-or-later
// Transmit (1C 00) and data mode (1A 06): one exchange each, and a release of the
// transmitter that does not give up on the first lost reply.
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

QString TQVCIVPort::ReadTransmitState(bool waitFirst)
{
    // FE FE E0 94 1C 00 <state> FD: the exchange takes no other frame as the answer.
    ExchangeStyle style;
    style.waitFirst = waitFirst;
    if (SendReceive(FrameText(QStringLiteral("1C00")), 8, style))
        return BytesToHex(&Rx()[6], 1);
    return QString();
}

QString TQVCIVPort::GetTransmit()
{
    return ReadTransmitState(true);
}

QString TQVCIVPort::ReadTransmit()
{
    return ReadTransmitState(false);
}

bool TQVCIVPort::SetTransmit(bool aOn)
{
    const QString frame = FrameText(aOn ? QStringLiteral("1C0001") : QStringLiteral("1C0000"));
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
    // The exchange takes only FE FE E0 94 1A 06 <two bytes> FD as the answer.
    if (SendReceive(FrameText(QStringLiteral("1A06")), 9))
        return BytesToHex(&Rx()[6], 2);
    return QString();
}

bool TQVCIVPort::SetDataMode(const QString& aData)
{
    if (!isDataText(aData))
        return false;
    return SendReceive(FrameText(QStringLiteral("1A06") + aData), 6) && ReplyAccepted();
}
