// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rtl/Rtl.h"

#include "platform/rtl/Exception.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace rtl {

// Accepts leading spaces, one sign and a $ or 0x hex prefix, and then only digits: trailing
// spaces, an empty digit part and overflow all return false. "-2147483648" fits, but "2147483648"
// does not.
bool TryStrToInt(const QString& text, int* value)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    // Hex may fill all 32 bits (and wraps to negative); decimal must fit a signed int.
    const quint64 limit =
        base == 16 ? 0xFFFFFFFFull : static_cast<quint64>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    quint64 acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        acc = acc * base + d;
        if (acc > limit)
            return false;
    }
    // Hex wraps through 32 bits, so "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
    qint64 v =
        base == 16 ? static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(acc))) : static_cast<qint64>(acc);
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Throws EConvertError where TryStrToInt would return false.
int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, &v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// True for an empty view; IsDecimal() adds the non-empty rule.
bool OnlyDigits(QStringView text)
{
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool IsDecimal(QStringView text)
{
    return !text.isEmpty() && OnlyDigits(text);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(quint64 value, int digits)
{
    // Uppercase and padded with zeros on the left; a longer number is not cut: IntToHex(255, 4)
    // gives "00FF".
    return QString::number(value, 16).toUpper().rightJustified(digits, u'0');
}

// Ties go to the even integer, so 2.5 gives 2 and 3.5 gives 4. The caller's rounding mode is
// restored afterwards.
qint64 Round(double value)
{
    // nearbyint follows the current rounding mode; make sure it is to-nearest-even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    // Outside the 64-bit range (or not a number) there is no integer to give.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw Exception(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint64>(r);
}

// Blanks (codes 1 to 32) end unquoted fields and are trimmed around delimiters, and a doubled
// quote inside quotes is one quote. The text a b,"c""d", splits into a, b, c"d and an empty last
// field.
QStringList SplitDelimitedText(const QString& text, QChar delimiter)
{
    // A NUL ends the text, as it would a zero-terminated string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QString s = nul >= 0 ? text.left(nul) : text;
    const qsizetype n = s.size();
    auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    QStringList out;
    qsizetype p = 0;
    while (p < n && blank(s[p]))
        ++p;
    while (p < n) {
        QString field;
        if (s[p] == u'"') {
            ++p;
            while (p < n) {
                if (s[p] == u'"') {
                    if (p + 1 < n && s[p + 1] == u'"') {
                        field += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += s[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !blank(s[p]) && s[p] != delimiter)
                ++p;
            field = s.mid(start, p - start);
        }
        out.append(field);
        while (p < n && blank(s[p]))
            ++p;
        if (p < n && s[p] == delimiter) {
            // Without this, a trailing delimiter would not yield its empty last field, because the
            // loop ends at the end of the text.
            if (p + 1 == n)
                out.append(QString());
            do {
                ++p;
            } while (p < n && blank(s[p]));
        }
    }
    return out;
}

}  // namespace rtl

// Throws EStringListError for any index outside 0..Count()-1, so the accessors below never index
// out of range.
void TStringList::check(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

const QString& TStringList::Strings(int index) const
{
    check(index);
    return fItems[index];
}

void TStringList::SetStrings(int index, const QString& s)
{
    check(index);
    fItems[index] = s;
}

void TStringList::SetDelimitedText(const QString& text, QChar delimiter)
{
    // Replaces every item; the split rules are those of rtl::SplitDelimitedText.
    fItems = rtl::SplitDelimitedText(text, delimiter);
}
