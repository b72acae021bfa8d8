// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig/FrequencyText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

#include <QRegularExpression>

namespace rig {

// Dots go in from the right after two digits, then after three more: "1407400" becomes
// "14.074.00". Two characters or fewer come back unchanged.
QString FormatFreqStr(const QString& aFreq)
{
    QString s = aFreq;
    if (s.size() > 2)
        s.insert(s.size() - 2, u'.');
    if (s.size() > 6)
        s.insert(s.size() - 6, u'.');
    return s;
}

QString OperatorFreqText(const QString& text)
{
    // A stray character keeps the conversion error it always raised.
    for (QChar c : text)
        if (c != u'.' && (c < u'0' || c > u'9'))
            rtl::StrToInt(QString(c));
    static const QRegularExpression displayForm(QStringLiteral("^[0-9]+\\.[0-9]{3}\\.[0-9]{2}$"));
    // "014.074.00" and "1407400" both give "1407400". All zeros leave nothing, which the check
    // below refuses as not above zero.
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

QString FreqFieldToStr(const quint8* field)
{
    QString s;
    // Most significant byte first, two hex digits each, which for packed decimal are its decimal
    // digits. So 00 40 07 14 00 gives "14074000" once leading zeros are stripped, and "1407400"
    // after the chop.
    for (int i = 4; i >= 0; --i)
        s += rtl::IntToHex(field[i], 2);
    while (s.startsWith(u'0'))
        s.remove(0, 1);
    s.chop(1);  // the 1 Hz digit
    return s;
}

qint64 FreqFieldToHz(const quint8* field)
{
    qint64 hz = 0;
    for (int i = 4; i >= 0; --i) {
        const int high = field[i] >> 4, low = field[i] & 0x0F;
        if (high > 9 || low > 9)
            return -1;
        // Two decimal digits per byte: the same field gives 14074000 Hz.
        hz = hz * 100 + high * 10 + low;
    }
    return hz;
}

}  // namespace rig
