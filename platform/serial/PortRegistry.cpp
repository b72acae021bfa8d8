// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/serial/PortRegistry.h"

#include <QSerialPortInfo>

// Lists each serial port Qt's QSerialPortInfo finds, as its system location (device path), in the
// order Qt reports them.
QStringList SerialPortRegistry::ports() const
{
    QStringList out;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        out.append(info.systemLocation());
    return out;
}
