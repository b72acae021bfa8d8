// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CIVLine.h"

namespace {

int bitsPerCharacter(int byteSize, int parity, int stopBits)
{
    // Tenths of a bit: one and a half stop bits is the odd one out.
    const int stop = stopBits == 1 ? 15 : stopBits == 2 ? 20 : 10;
    return 10 * (1 + byteSize + (parity != 0 ? 1 : 0)) + stop;
}

}  // namespace

int CIVLine::readTimeoutMs(int sentBytes, int replyBytes) const
{
    if (bitRate <= 0)
        return static_cast<int>(kTotalTimeoutMs);
    const qint64 tenthBits = qint64(sentBytes + replyBytes) * bitsPerCharacter(byteSize, parity, stopBits);
    const qint64 wireMs = (tenthBits * 100 + bitRate - 1) / bitRate;
    return static_cast<int>(kTotalTimeoutMs + wireMs);
}
