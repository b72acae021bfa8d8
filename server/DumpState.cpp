// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/DumpState.h"

QStringList DumpStateLines()
{
    return {
        // protocol version, the model number of a network server, the ITU region
        QStringLiteral("0"),
        QStringLiteral("2"),
        QStringLiteral("1"),
        // receive range, then its end
        QStringLiteral("30000.000000 74800000.000000 0xdbf -1 -1 0x1 0x0"),
        QStringLiteral("0 0 0 0 0 0 0"),
        // transmit range (milliwatts), then its end
        QStringLiteral("1800000.000000 54000000.000000 0xdbf 2000 100000 0x1 0x0"),
        QStringLiteral("0 0 0 0 0 0 0"),
        // tuning steps
        QStringLiteral("0xdbf 10"),
        QStringLiteral("0 0"),
        // filters, each mode's normal filter first: FIL1, FIL2, FIL3
        QStringLiteral("0xc0c 3000"),
        QStringLiteral("0xc0c 2400"),
        QStringLiteral("0xc0c 1800"),
        QStringLiteral("0x82 1200"),
        QStringLiteral("0x82 500"),
        QStringLiteral("0x82 250"),
        QStringLiteral("0x110 2400"),
        QStringLiteral("0x110 500"),
        QStringLiteral("0x110 250"),
        QStringLiteral("0x1 9000"),
        QStringLiteral("0x1 6000"),
        QStringLiteral("0x1 3000"),
        QStringLiteral("0x20 15000"),
        QStringLiteral("0x20 10000"),
        QStringLiteral("0x20 7000"),
        QStringLiteral("0 0"),
        // max RIT, max XIT, max IF shift, announcements, preamplifiers, attenuators
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("0"),
        // get/set function, get/set level (STRENGTH and RFPOWER / RFPOWER), get/set parameter
        QStringLiteral("0x0"),
        QStringLiteral("0x0"),
        QStringLiteral("0x40001000"),
        QStringLiteral("0x1000"),
        QStringLiteral("0x0"),
        QStringLiteral("0x0"),
    };
}
