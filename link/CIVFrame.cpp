// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CIVFrame.h"

#include "platform/rtl/Exception.h"

namespace {
const QString kHexDigits = QStringLiteral("0123456789ABCDEF");

int hexDigitValue(const QString& text, qsizetype index)
{
    if (index >= text.size())
        throw Exception(QStringLiteral("Number out of range"));
    // ASCII only: QChar::toUpper() would also map letters of other scripts.
    char16_t c = text[index].unicode();
    if (c >= u'a' && c <= u'f')
        c = static_cast<char16_t>(c - u'a' + u'A');
    const qsizetype v = kHexDigits.indexOf(QChar(c));
    if (v < 0)
        throw Exception(QStringLiteral("Number out of range"));
    return static_cast<int>(v);
}
}  // namespace

int CIVFrame::HexPair(const QString& text, qsizetype at)
{
    const int high = hexDigitValue(text, at);
    const int low = hexDigitValue(text, at + 1);
    return 16 * high + low;
}

QString CIVFrame::ToHex(const quint8* bytes, int count)
{
    QString out;
    out.reserve(2 * count);
    for (int i = 0; i < count; ++i) {
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0x0F];
    }
    return out;
}
