// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waveform frames of the scope spelt out byte by byte for the tests, so that a mistake
// in the assembler is not mirrored here.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <algorithm>

namespace civtest {

inline quint8 packedByte(int v)  // 0..99
{
    return static_cast<quint8>((v / 10) << 4 | (v % 10));
}

// Five bytes, least significant pair first; below 0 Hz with F as the highest digit.
inline QByteArray scopeHzField(qint64 hz)
{
    const bool negative = hz < 0;
    qint64 v = negative ? -hz : hz;
    QByteArray f;
    for (int i = 0; i < 5; ++i, v /= 100)
        f.append(char(packedByte(static_cast<int>(v % 100))));
    if (negative)
        f[4] = char(0xF0 | (quint8(f[4]) & 0x0F));
    return f;
}

inline QByteArray scopeFrame(int division, const QByteArray& data, int divisions = 11, quint8 to = 0x00,
                             quint8 from = 0x94)
{
    QByteArray f("\xFE\xFE", 2);
    f.append(char(to)).append(char(from)).append(char(0x27)).append(char(0x00)).append(char(0x00));
    f.append(char(packedByte(division))).append(char(packedByte(divisions)));
    return f + data + char(0xFD);
}

// Division 01: mode, the two frequency fields, the out-of-range flag.
inline QByteArray scopeFirst(quint8 mode, qint64 a, qint64 b, bool outOfRange = false, int divisions = 11,
                             quint8 to = 0x00)
{
    return scopeFrame(1, QByteArray(1, char(mode)) + scopeHzField(a) + scopeHzField(b) + char(outOfRange ? 1 : 0),
                      divisions, to);
}

// Amplitude `i` of a sweep is i % 161, so a test can tell where each point landed.
inline quint8 scopePoint(int i)
{
    return static_cast<quint8>(i % 161);
}

// Divisions 02..11 of a sweep: fifty points each, the last 25.
inline QList<QByteArray> scopeAmplitudeFrames(quint8 to = 0x00)
{
    QList<QByteArray> frames;
    for (int division = 2; division <= 11; ++division) {
        QByteArray data;
        const int start = (division - 2) * 50;
        for (int i = start; i < std::min(start + 50, 475); ++i)
            data.append(char(scopePoint(i)));
        frames.append(scopeFrame(division, data, 11, to));
    }
    return frames;
}

// A whole sweep in centre mode around `centreHz`, `spanHz` either side.
inline QList<QByteArray> scopeSweep(qint64 centreHz = 14'074'000, qint64 spanHz = 25'000, quint8 to = 0x00)
{
    return QList<QByteArray>{scopeFirst(0x00, centreHz, spanHz, false, 11, to)} + scopeAmplitudeFrames(to);
}

inline QByteArray joined(const QList<QByteArray>& frames)
{
    QByteArray all;
    for (const QByteArray& f : frames)
        all += f;
    return all;
}

}  // namespace civtest
