// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The forms a frequency takes as text: the frequency text (tens of hertz, as the frequency
// read gives it), the display form with its two dots, what an operator types, and the
// five-byte packed-decimal field the transceiver sends. Pure: every layer may use them.
#include <QString>
#include <QtGlobal>

namespace rig {

// Most digits a frequency text can have: tens of hertz up to 9 999 999 990 Hz.
inline constexpr int kFreqDigits = 9;
// The most the five-byte field holds, in hertz.
inline constexpr qint64 kMaxFrequencyHz = 9'999'999'999;

// "1407400" as the display shows it: "14.074.00".
QString FormatFreqStr(const QString& aFreq);
// The frequency text of what an operator typed: the display form (14.074.00) or plain
// tens of hertz (1407400), above zero. Anything else raises an Exception that says
// what is expected; a character that is no digit raises the conversion error.
QString OperatorFreqText(const QString& text);
// The frequency text of a five-byte field, least significant byte first.
QString FreqFieldToStr(const quint8* field);
// The same field in hertz, all ten digits; -1 when a digit is no decimal digit.
qint64 FreqFieldToHz(const quint8* field);

}  // namespace rig
