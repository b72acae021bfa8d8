// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/DumpState.h"

#include "server/RigLevels.h"
#include "server/RigModes.h"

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
        // get/set function, get/set level (server/RigLevels.h), get/set parameter
        QStringLiteral("0x0"),
        QStringLiteral("0x0"),
        riglevels::MaskText(false),
        riglevels::MaskText(true),
        QStringLiteral("0x0"),
        QStringLiteral("0x0"),
    };
}

QStringList DumpCapsLines()
{
    const QString yes = QStringLiteral("Y");
    const QString no = QStringLiteral("N");
    QStringList lines{
        QStringLiteral("Model name: CI-V transceiver"),
        QStringLiteral("Mfg name: civctl"),
        QStringLiteral("Rig type: Transceiver"),
        QStringLiteral("PTT type: Rig capable"),
        QStringLiteral("DCD type: None"),
        QStringLiteral("Port type: Network link"),
        QStringLiteral("Mode list: ") + rigmodes::Names(),
        QStringLiteral("VFO list: VFOA VFOB"),
        QStringLiteral("Get level: ") + riglevels::Names(false),
        QStringLiteral("Set level: ") + riglevels::Names(true),
        QStringLiteral("Get functions:"),
        QStringLiteral("Set functions:"),
        QStringLiteral("Get parameters:"),
        QStringLiteral("Set parameters:"),
        // As \dump_state gives them.
        QStringLiteral("RX range: 30000 Hz - 74800000 Hz"),
        QStringLiteral("TX range: 1800000 Hz - 54000000 Hz, 2 W - 100 W"),
        QStringLiteral("Tuning steps: 10 Hz"),
        QStringLiteral("Satellite mode: N"),
    };
    // What a client can do here, named as clients look for it.
    const std::pair<const char*, bool> kCan[]{
        {"set Frequency", true},  {"get Frequency", true},  {"set Mode", true},       {"get Mode", true},
        {"set VFO", true},        {"get VFO", true},        {"set PTT", true},        {"get PTT", true},
        {"get DCD", false},       {"set Split", true},      {"get Split", true},      {"set Split VFO", true},
        {"get Split VFO", true},  {"set Split Freq", true}, {"get Split Freq", true}, {"set Split Mode", true},
        {"get Split Mode", true}, {"set Level", true},      {"get Level", true},      {"set Func", false},
        {"get Func", false},      {"send Morse", true},     {"stop Morse", true},     {"get VFO info", true},
        {"get Rig info", true},   {"set Power Stat", true}, {"get Power Stat", true}, {"set Lock Mode", false},
        {"get Lock Mode", true},
    };
    for (const auto& [what, can] : kCan)
        lines << QStringLiteral("Can %1: %2").arg(QLatin1String(what), can ? yes : no);
    return lines;
}
