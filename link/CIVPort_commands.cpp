// SPDX-License-Identifier: GPL-3.0-or-later
// Mode, power and the power switch: one exchange each.
#include "link/CIVPort.h"

namespace {

// Text that would go out as whole bytes. Anything else is left to the frame's own
// hex check, which raises "Number out of range".
bool isHexPairs(const QString& s)
{
    for (QChar c : s)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return false;
    return s.size() % 2 == 0;
}

}  // namespace

QString TQVCIVPort::GetCurrentMode()
{
    QString result;
    if (SendReceive(FrameText(QStringLiteral("04")), 8))
        result = BytesToHex(&Rx()[5], 2);
    return result;
}

bool TQVCIVPort::SetCurrentMode(const QString& aMode)
{
    // Only a mode, or a mode and filter, goes out: the "" of a failed read would turn
    // the set into a read, and a reply's "FD00" would end the frame early.
    if (isHexPairs(aMode) && !(rtl::IsDecimal(aMode) && (aMode.size() == 2 || aMode.size() == 4)))
        return false;
    return SendReceive(FrameText(QStringLiteral("06") + aMode), 6) && ReplyAccepted();
}

QString TQVCIVPort::GetPowerSetting()
{
    QString result;
    if (SendReceive(FrameText(QStringLiteral("140A")), 9))
        result = BytesToHex(&Rx()[6], 2);
    return result;
}

bool TQVCIVPort::SetPower(const QString& aPower)
{
    // Four decimal digits, 0000 to 0255; "" would turn the set into a read.
    if (isHexPairs(aPower) && !(rtl::IsDecimal(aPower) && aPower.size() == 4 && aPower.toInt() <= 255))
        return false;
    return SendReceive(FrameText(QStringLiteral("140A") + aPower), 6) && ReplyAccepted();
}

int TQVCIVPort::WakeUpPreambleLength(int bitsPerSecond)
{
    // The run the transceiver documents for each rate; a rate between two takes the
    // higher one's. At 9600 the link has always sent 16, more than the 13 asked for.
    static constexpr struct {
        int bitsPerSecond;
        int run;
    } kRuns[] = {{4800, 7}, {9600, 16}, {19200, 25}, {38400, 50}, {57600, 75}, {115200, 150}};
    constexpr int kLongest = 150;
    // An unknown rate gets the longest run: too long only costs wire time.
    if (bitsPerSecond <= 0)
        return kLongest;
    for (const auto& r : kRuns)
        if (bitsPerSecond <= r.bitsPerSecond)
            return r.run;
    return kLongest;
}

bool TQVCIVPort::RigON()
{
    // A sleeping transceiver needs a long run of FE bytes to wake up and sync; the frame's
    // own preamble brings the last two.
    const int run = WakeUpPreambleLength(fWire.bitRate);
    const QString frame = FrameText(QStringLiteral("1801"));
    const int frameBytes = static_cast<int>(frame.size() / 2);
    if (run - 2 + frameBytes <= kBufferSize)
        return SendReceive(CIVFrame::PreambleRunText(run - 2) + frame, 6) && ReplyAccepted();
    // Longer than the buffers: the run goes to the line just ahead of the frame.
    return SendReceive(frame, 6, ExchangeStyle{true, run - 2}) && ReplyAccepted();
}

bool TQVCIVPort::RigOFF()
{
    return SendReceive(FrameText(QStringLiteral("1800")), 6) && ReplyAccepted();
}
