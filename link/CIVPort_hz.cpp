// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency in hertz: the five-byte field with all ten digits, the 1 Hz digit included.
#include "link/CIVPort.h"

namespace {

bool isPackedDecimal(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

}  // namespace

// Position counts from 1 and the lowest pair comes first, so the loop starts at the fifth byte.
// Bytes 00 50 34 12 00 build 12, 1234, 123450 and then 12345000 Hz. Any byte that is not packed
// decimal gives -1.
qint64 TQVCIVPort::ReadHzField(int position) const
{
    qint64 hz = 0;
    for (int i = 4; i >= 0; --i) {
        const quint8 b = Rx().at(position - 1 + i);
        if (!isPackedDecimal(b))
            return -1;
        hz = hz * 100 + (b >> 4) * 10 + (b & 0x0F);
    }
    return hz;
}

// Writes the lowest two digits into the first byte. Digits above the tenth are not encoded, so
// callers check kMaxFrequencyHz first.
QString TQVCIVPort::HzField(qint64 hz)
{
    std::array<quint8, 5> field{};
    for (quint8& b : field) {
        const int pair = static_cast<int>(hz % 100);
        b = static_cast<quint8>((pair / 10) << 4 | (pair % 10));
        hz /= 100;
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(field.data()), 5).toHex().toUpper());
}

qint64 TQVCIVPort::GetFrequencyHz()
{
    if (!QuickRead(QStringLiteral("03"), 11))
        return -1;
    return ReadHzField(6);
}

bool TQVCIVPort::SetFrequencyHz(qint64 hz)
{
    if (hz < 0 || hz > kMaxFrequencyHz)
        return false;
    return SetAccepted(QStringLiteral("05") + HzField(hz));
}
