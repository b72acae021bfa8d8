// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text and number conversions with the messages operators see.
#include <QString>
#include <QStringList>

namespace rtl {

// Decimal with optional sign, or hexadecimal after "$" or "0x"; leading blanks are skipped.
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);
// Same rules, but reports failure instead of raising.
bool TryStrToInt(const QString& text, int* value);

// Nothing but the digits 0..9; the empty text passes too (a fraction that is not there).
bool OnlyDigits(QStringView text);
// One or more of the digits 0..9, and nothing else: no sign, blank or hex digit.
bool IsDecimal(QStringView text);

QString IntToStr(qint64 value);
// Upper-case hex, at least `digits` digits.
QString IntToHex(quint64 value, int digits);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4). Raises Exception
// "Invalid floating point operation" for a value with no 64-bit integer.
qint64 Round(double value);

// Splits as a delimited-text reader does: `delimiter` ends a field, so do blanks and
// every code 1..32; a field may be quoted with '"' ("" inside stands for one quote).
QStringList SplitDelimitedText(const QString& text, QChar delimiter = u';');

}  // namespace rtl

// A list of strings whose out-of-range index raises "List index out of bounds (%d)".
class TStringList {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    void Add(const QString& s) { fItems.append(s); }
    void Clear() { fItems.clear(); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    void SetDelimitedText(const QString& text, QChar delimiter = u';');
    const QStringList& items() const { return fItems; }

private:
    void check(int index) const;
    QStringList fItems;
};
