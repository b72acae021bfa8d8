// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/DumpState.h"

#include "server/RigLevels.h"
#include "server/RigModes.h"

#include "rig/Capabilities.h"

namespace {

QString maskText(quint64 mask)
{
    return QStringLiteral("0x") + QString::number(mask, 16);
}

QString hzText(qint64 hz)
{
    return QStringLiteral("%1.000000").arg(hz);
}

// A range line: from, to, its modes, the lowest and the highest power in milliwatts (-1
// for a receive range), its VFOs (VFO A's bit) and antennas.
QString rangeLine(qint64 lowHz, qint64 highHz, int lowMw, int highMw)
{
    return QStringLiteral("%1 %2 %3 %4 %5 0x1 0x0")
        .arg(hzText(lowHz), hzText(highHz), maskText(rigmodes::Mask()))
        .arg(lowMw)
        .arg(highMw);
}

// The filters, a line a width: the modes that share their widths together, each
// group's normal filter first, in the order of the table.
QStringList filterLines()
{
    const rig::Capabilities& caps = rig::Transceiver();
    QStringList lines;
    for (size_t i = 0; i < caps.modes.size(); ++i) {
        bool told = false;
        for (size_t j = 0; j < i; ++j)
            told = told || caps.modes[j].filterHz == caps.modes[i].filterHz;
        if (told)
            continue;
        quint64 mask = 0;
        for (const rig::ModeRow& row : caps.modes)
            if (row.filterHz == caps.modes[i].filterHz)
                mask |= rigmodes::MaskOf(row.code);
        for (int f = 1; f <= caps.filters; ++f)
            lines
                << QStringLiteral("%1 %2").arg(maskText(mask)).arg(caps.modes[i].filterHz[static_cast<size_t>(f - 1)]);
    }
    return lines;
}

}  // namespace

QStringList DumpStateLines()
{
    const rig::Capabilities& caps = rig::Transceiver();
    QStringList lines{
        // protocol version, the model number of a network server, the ITU region
        QStringLiteral("0"),
        QStringLiteral("2"),
        QStringLiteral("1"),
        // receive range, then its end
        rangeLine(caps.lowestHz, caps.highestHz, -1, -1),
        QStringLiteral("0 0 0 0 0 0 0"),
        // transmit range (milliwatts), then its end
        rangeLine(caps.txLowestHz, caps.txHighestHz, caps.lowestWatts * 1000, caps.fullWatts * 1000),
        QStringLiteral("0 0 0 0 0 0 0"),
        // tuning steps
        QStringLiteral("%1 %2").arg(maskText(rigmodes::Mask())).arg(caps.tuningStepHz),
        QStringLiteral("0 0"),
    };
    lines << filterLines();
    lines << QStringList{
        QStringLiteral("0 0"),
        // max RIT, max XIT, max IF shift, announcements, preamplifiers, attenuators
        QString::number(caps.controls.ritOffset.highestHz),
        QString::number(caps.controls.ritOffset.highestHz),
        QStringLiteral("0"),
        QStringLiteral("0"),
        QStringLiteral("10 20"),
        QStringLiteral("20"),
        // get/set function, get/set level (server/RigLevels.h), get/set parameter
        riglevels::FuncMaskText(),
        riglevels::FuncMaskText(),
        riglevels::MaskText(false),
        riglevels::MaskText(true),
        QStringLiteral("0x0"),
        QStringLiteral("0x0"),
    };
    return lines;
}

QStringList DumpCapsLines()
{
    const QString yes = QStringLiteral("Y");
    const QString no = QStringLiteral("N");
    const rig::Capabilities& caps = rig::Transceiver();
    QStringList lines{
        QStringLiteral("Model name: ") +
            QString::fromLatin1(caps.name.data(), static_cast<qsizetype>(caps.name.size())),
        QStringLiteral("Mfg name: civctl"),
        QStringLiteral("Rig type: Transceiver"),
        QStringLiteral("PTT type: Rig capable"),
        QStringLiteral("DCD type: None"),
        QStringLiteral("Port type: Network link"),
        QStringLiteral("Mode list: ") + rigmodes::Names(),
        QStringLiteral("VFO list: VFOA VFOB"),
        QStringLiteral("Get level: ") + riglevels::Names(false),
        QStringLiteral("Set level: ") + riglevels::Names(true),
        QStringLiteral("Get functions: ") + riglevels::FuncNames(),
        QStringLiteral("Set functions: ") + riglevels::FuncNames(),
        QStringLiteral("Get parameters:"),
        QStringLiteral("Set parameters:"),
        // As \dump_state gives them.
        QStringLiteral("RX range: %1 Hz - %2 Hz").arg(caps.lowestHz).arg(caps.highestHz),
        QStringLiteral("TX range: %1 Hz - %2 Hz, %3 W - %4 W")
            .arg(caps.txLowestHz)
            .arg(caps.txHighestHz)
            .arg(caps.lowestWatts)
            .arg(caps.fullWatts),
        QStringLiteral("Tuning steps: %1 Hz").arg(caps.tuningStepHz),
        QStringLiteral("Max RIT: -%1.%2kHz/+%1.%2kHz")
            .arg(caps.controls.ritOffset.highestHz / 1000)
            .arg(caps.controls.ritOffset.highestHz % 1000 / 10, 2, 10, QLatin1Char('0')),
        QStringLiteral("Preamp: 10dB 20dB"),
        QStringLiteral("Attenuator: 20dB"),
        QStringLiteral("VFO Ops: FROM_VFO TO_VFO MCL TUNE"),
        QStringLiteral("Satellite mode: N"),
        // The scan edges P1 and P2 follow the numbered channels.
        QStringLiteral("Memories: 1..%1 (%2: P1, %3: P2)")
            .arg(caps.channels.count)
            .arg(caps.channels.numbered + 1)
            .arg(caps.channels.numbered + 2),
    };
    // What a client can do here, named as clients look for it.
    const std::pair<const char*, bool> kCan[]{
        {"set Frequency", true},  {"get Frequency", true},  {"set Mode", true},       {"get Mode", true},
        {"set VFO", true},        {"get VFO", true},        {"set PTT", true},        {"get PTT", true},
        {"get DCD", false},       {"set Split", true},      {"get Split", true},      {"set Split VFO", true},
        {"get Split VFO", true},  {"set Split Freq", true}, {"get Split Freq", true}, {"set Split Mode", true},
        {"get Split Mode", true}, {"set Level", true},      {"get Level", true},      {"set Func", true},
        {"get Func", true},       {"send Morse", true},     {"stop Morse", true},     {"get VFO info", true},
        {"get Rig info", true},   {"set Power Stat", true}, {"get Power Stat", true}, {"set Lock Mode", false},
        {"get Lock Mode", true},  {"set RIT", true},        {"get RIT", true},        {"set XIT", true},
        {"get XIT", true},        {"set VFO Ops", true},
    };
    for (const auto& [what, can] : kCan)
        lines << QStringLiteral("Can %1: %2").arg(QLatin1String(what), can ? yes : no);
    return lines;
}
