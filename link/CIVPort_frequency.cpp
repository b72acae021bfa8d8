// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency read and set, and the three forms a frequency takes.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"

#include <algorithm>

QString TQVCIVPort::GetFrequency()
{
    if (SendReceive(FrameText(QStringLiteral("03")), 11))
        return RxBufferToFreqStr(6);
    return QStringLiteral("Error");
}

QString TQVCIVPort::RxBufferToFreqStr(int bfst) const
{
    if (bfst < 1 || bfst + 4 > kBufferSize)
        throw Exception(QStringLiteral("Buffer position out of range"));
    return FreqFieldToStr(&Rx()[bfst - 1]);
}

void TQVCIVPort::StrToFreqBuffer(const QString& freqstr)
{
    // All five bytes: ten digits of hertz, up to 9 999 999 990 Hz.
    fFrBuffer.fill(0);
    QString s = freqstr + u'0';
    while (s.size() < 10)
        s.prepend(u'0');
    auto digit = [&s](int i) { return rtl::StrToInt(QString(s[i])); };
    for (int pair = 0; pair < 5; ++pair) {
        const int high = digit(2 * pair);
        const int low = digit(2 * pair + 1);
        fFrBuffer[4 - pair] = static_cast<quint8>(16 * high + low);
    }
}

QString TQVCIVPort::FrBufferToString() const
{
    return BytesToHex(fFrBuffer.data(), static_cast<int>(fFrBuffer.size()));
}

bool TQVCIVPort::SetFrequency(const QString& aFreq)
{
    QString f = aFreq;
    f.remove(u'.');
    StrToFreqBuffer(f);
    // Zero hertz cannot be read back: never send it.
    if (std::all_of(fFrBuffer.cbegin(), fFrBuffer.cend(), [](quint8 b) { return b == 0; }))
        return false;
    const QString frame = FrameText(QStringLiteral("05") + FrBufferToString());
    return SendReceive(frame, 6) && ReplyAccepted();
}
