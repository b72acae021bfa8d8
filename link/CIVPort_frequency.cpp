// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency read and set, and the three forms a frequency takes.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"

#include <QRegularExpression>

#include <algorithm>

QString TQVCIVPort::GetFrequency()
{
    if (SendReceive(fPreamble + QStringLiteral("03FD"), 11))
        return RxBufferToFreqStr(6);
    return QStringLiteral("Error");
}

QString TQVCIVPort::RxBufferToFreqStr(int bfst) const
{
    if (bfst < 1 || bfst + 4 > kBufferSize)
        throw Exception(QStringLiteral("Buffer position out of range"));
    return FreqFieldToStr(&fRxBuffer[bfst - 1]);
}

QString TQVCIVPort::FreqFieldToStr(const quint8* field)
{
    QString s;
    for (int i = 4; i >= 0; --i)
        s += rtl::IntToHex(field[i], 2);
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

QString TQVCIVPort::OperatorFreqText(const QString& text)
{
    // A stray character keeps the conversion error it always raised.
    for (QChar c : text)
        if (c != u'.' && (c < u'0' || c > u'9'))
            rtl::StrToInt(QString(c));
    static const QRegularExpression displayForm(QStringLiteral("^[0-9]+\\.[0-9]{3}\\.[0-9]{2}$"));
    QString digits = text;
    digits.remove(u'.');
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    if ((!displayForm.match(text).hasMatch() && !rtl::IsDecimal(text)) || digits.isEmpty() ||
        digits.size() > kFreqDigits)
        throw Exception(QStringLiteral("'%1' is not a frequency: give it as shown (14.074.00) or in tens of hertz "
                                       "(1407400), above zero and at most %2 digits")
                            .arg(text)
                            .arg(kFreqDigits));
    return digits;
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
    const QString frame = fPreamble + QStringLiteral("05") + FrBufferToString() + QStringLiteral("FD");
    return SendReceive(frame, 6) && ReplyAccepted();
}
