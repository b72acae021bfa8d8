// SPDX-License-Identifier: GPL-3.0-or-later
// CW: text for the keyer (17), stopping it (17 FF), and the keyer speed (14 0C).
#include "link/CIVPort.h"

namespace {

constexpr int kKeyerLevels = 255;

// Round half up: (n + d/2) / d for n, d >= 0.
int roundedDivision(int n, int d)
{
    return (2 * n + d) / (2 * d);
}

}  // namespace

bool TQVCIVPort::IsCWText(const QString& text)
{
    static const QString kSigns = QStringLiteral(" /?.,-=+'():\"@");
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool letterOrDigit = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!letterOrDigit && !kSigns.contains(c))
            return false;
    }
    return true;
}

bool TQVCIVPort::SendCW(const QString& text)
{
    if (!IsCWText(text))
        return false;
    // ASCII only, so the upper case is the keyer's own.
    const QByteArray ascii = text.toLatin1().toUpper();
    for (qsizetype at = 0; at < ascii.size(); at += kCWFrameChars) {
        const QByteArray part = ascii.mid(at, kCWFrameChars);
        // Keyed from the first frame on; each frame once, or its text would go out twice.
        fCWMayBeOn = true;
        if (!SentOnceAccepted(QStringLiteral("17") + QString::fromLatin1(part.toHex().toUpper())))
            return false;
    }
    return true;
}

bool TQVCIVPort::StopCW()
{
    const bool stopped = SetAccepted(QStringLiteral("17FF"));
    if (stopped)
        fCWMayBeOn = false;
    return stopped;
}

int TQVCIVPort::GetKeyerSpeed()
{
    if (!QuickRead(QStringLiteral("140C"), 9))
        return -1;
    const int level = ReadLevel(7);
    if (level < 0)
        return -1;
    return kMinKeyerWpm + roundedDivision(level * (kMaxKeyerWpm - kMinKeyerWpm), kKeyerLevels);
}

bool TQVCIVPort::SetKeyerSpeed(int wpm)
{
    if (wpm < kMinKeyerWpm || wpm > kMaxKeyerWpm)
        return false;
    const int level = roundedDivision((wpm - kMinKeyerWpm) * kKeyerLevels, kMaxKeyerWpm - kMinKeyerWpm);
    return SetAccepted(QStringLiteral("140C%1").arg(level, 4, 10, QLatin1Char('0')));
}
