// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between the protocol's values and the link's texts: frequencies, VFO
// words, the signal meter and the power setting.
#include <QString>
#include <QStringView>

#include <optional>

// A VFO as a client names it. Current: none named ("currVFO", "VFO", or no VFO word).
enum class TRigVfo { Current, A, B, C, Main, MainA, MainB, MainC, Sub, SubA, SubB, SubC, Memory, Tx, Rx };

namespace rigvalues {

// The frequency text (tens of hertz) the link sends covers up to this, exclusive.
constexpr qint64 kMaxSettableHz = 10'000'000'000;

// "14074055", "14074055.000000" -> hertz, a decimal part rounded to the nearest hertz
// ("14074000.6" -> 14074001); nothing for anything else.
std::optional<qint64> ParseHz(const QString& text);
// Hertz to the link's frequency text, to the 10 Hz below: 14074055 -> "1407405".
QString FrequencyText(qint64 hz);
// The link's frequency text to hertz; nothing when it is not one ("Error", "F").
std::optional<qint64> HzFromFrequencyText(const QString& text);

// The VFO a word names, case as sent ("VFOA", "Sub", "currVFO"); nothing for another word.
std::optional<TRigVfo> ParseVfo(QStringView word);
// The VFO the server serves: the current one, VFO A, the main receiver's.
bool IsOurVfo(TRigVfo vfo);

// The transceiver's VFO a word names: false VFO A (VFOA, Main, MainA), true VFO B (VFOB,
// Sub, MainB); nothing for the others, which leave it to the command or name none we have.
std::optional<bool> NamesVfoB(TRigVfo vfo);
// A VFO the server serves: VFO A or B, or one it finds itself (currVFO, TX, RX).
bool IsServedVfo(TRigVfo vfo);

enum class Vfo { Ours, Other, NotAVfo };
// The one VFO we serve ("VFOA", "currVFO", ...), another one ("VFOB", "Sub", ...), or
// a word that names no VFO.
Vfo ClassifyVfo(const QString& word);

// Signal meter 0..241 to decibels above S9: 0 -> -54, 120 -> 0, 241 -> +60.
int StrengthDb(int meter);
// Power text "0128" -> "0.501961"; nothing when it is not a power text.
std::optional<QString> PowerLevel(const QString& powerText);
// "0.5" -> "0128": round(x * 255) as a power text; nothing outside 0..1.
std::optional<QString> PowerTextFromLevel(const QString& level);
// A whole number in [low, high]; nothing for anything else.
std::optional<int> ParseInt(const QString& text, int low, int high);

}  // namespace rigvalues
