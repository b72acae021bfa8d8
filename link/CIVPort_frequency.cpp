// Frequency read and set, and the three forms a frequency takes.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"

QString TQVCIVPort::GetFrequency()
{
    if (SendReceive(fPreamble + QStringLiteral("03FD"), 11))
        return RxBufferToFreqStr(6);
    return QStringLiteral("Error");
}

QString TQVCIVPort::RxBufferToFreqStr(int bfst) const
{
    if (bfst < 1 || bfst + 3 > kBufferSize)
        throw Exception(QStringLiteral("Buffer position out of range"));
    QString s;
    for (int pos = bfst + 3; pos >= bfst; --pos)
        s += rtl::IntToHex(fRxBuffer[pos - 1], 2);
    while (s.startsWith(u'0'))
        s.remove(0, 1);
    s.chop(1);  // the 1 Hz digit
    return s;
}

QString TQVCIVPort::FormatFreqStr(const QString& aFreq)
{
    QString s = aFreq;
    if (s.size() > 2)
        s.insert(s.size() - 2, u'.');
    if (s.size() > 6)
        s.insert(s.size() - 6, u'.');
    return s;
}

void TQVCIVPort::StrToFreqBuffer(const QString& freqstr)
{
    fFrBuffer.fill(0);
    QString s = freqstr + u'0';
    while (s.size() < 8)
        s.prepend(u'0');
    auto digit = [&s](int i) { return rtl::StrToInt(QString(s[i])); };
    for (int pair = 0; pair < 4; ++pair) {
        const int high = digit(2 * pair);
        const int low = digit(2 * pair + 1);
        fFrBuffer[3 - pair] = static_cast<quint8>(16 * high + low);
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
    const QString frame = fPreamble + QStringLiteral("05") + FrBufferToString() + QStringLiteral("FD");
    return SendReceive(frame, 6) && ReplyAccepted();
}
