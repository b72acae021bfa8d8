// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and serial port management.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"
#include "platform/serial/SerialLine.h"
#include "rig/SettingsText.h"

#include <algorithm>
#include <iterator>

// A null line or registry falls back to the system serial line and port registry. fWire refers to
// *fLine, and the listener and exchange share fWire, so each must be built after what it holds.
TQVCIVPort::TQVCIVPort(QObject* AOwner, std::unique_ptr<ISerialLine> line,
                       std::shared_ptr<const IPortRegistry> registry)
    : QObject(AOwner), fLine(line ? std::move(line) : std::make_unique<SerialLine>()),
      fRegistry(registry ? std::move(registry) : std::make_shared<SerialPortRegistry>()), fWire(*fLine),
      fListener(fWire), fExchange(fWire, fListener)
{
    fPortCount = 0;
    // This also marks the handle invalid, so a new port starts closed.
    GetAvailablePorts();
}

TQVCIVPort::~TQVCIVPort()
{
    // The buffers are cleared and the line purged while the device is still open.
    CloseComFile();
}

void TQVCIVPort::setReadWaitTime(int ms)
{
    // Negative waits are stopped here, so the exchange never holds one.
    if (ms < 0)
        throw Exception(QStringLiteral("Read wait time out of range (%1 ms; it cannot be negative)").arg(ms));
    fExchange.setWaitMs(ms);
}

void TQVCIVPort::GetAvailablePorts()
{
    // Marking the channel closed must not strand an open device.
    if (fLine->isOpen())
        fLine->close();
    // With the handle invalid, isOpen() is false, and the exchange and listener treat the port as
    // closed.
    fWire.handle = INVALID_HANDLE_VALUE;
    fPortList.Clear();
    for (const QString& name : fRegistry->ports())
        fPortList.Add(name);
    fPortCount = fPortList.Count();
}

QString TQVCIVPort::GetPort(int Pnumber) const
{
    // A caller stepping through indexes stops when it gets this text back instead of a name.
    if (Pnumber >= fPortList.Count())
        return QStringLiteral("End of List");
    return fPortList.Strings(Pnumber);
}

using rig::kBitRates;

QList<int> TQVCIVPort::BitRates()
{
    return QList<int>(std::begin(kBitRates), std::end(kBitRates));
}

QString TQVCIVPort::SettingsError(const QString& text)
{
    // An empty result means the whole text was read.
    return rig::ReadSettingsText(text).error;
}

void TQVCIVPort::SetupDefaults(const QString& aDefault)
{
    // r.read counts the fields read before the first bad one. With read = 3 and a bad parity, the
    // port, bit rate and data bits are set and then the error is raised.
    const rig::TSettingsRead r = rig::ReadSettingsText(aDefault);
    const rig::TSettingsValues& v = r.values;
    // The fields before a bad one still apply, as they always have.
    if (r.read >= 1)
        fDefComPort = v.port;
    if (r.read >= 2)
        fWire.bitRate = v.bitRate;
    if (r.read >= 3)
        fWire.byteSize = v.dataBits;
    if (r.read >= 4)
        fWire.parity = v.parity;
    if (r.read >= 5)
        fWire.stopBits = v.stopBits;
    // This can raise its own range error before the settings error below.
    if (r.read >= 6)
        setReadWaitTime(v.readWaitMs);
    if (r.read >= 7)
        fWire.radio = v.address;
    if (!r.error.isEmpty())
        throw Exception(r.error);
}

bool TQVCIVPort::OpenComFile(const QString& aPort)
{
    // Longer names are refused, so a name that is copied always leaves at least one zero at the
    // end of fDeviceName. DeviceName() reads the name up to that zero.
    if (aPort.size() >= kDeviceNameCapacity) {
        // No system path is this long; such a name cannot name a device. Like any failed
        // open, it leaves no port open behind a handle marked invalid.
        fLine->close();
        fWire.handle = INVALID_HANDLE_VALUE;
        return false;
    }
    fDeviceName.fill(0);
    std::copy(aPort.utf16(), aPort.utf16() + aPort.size(), fDeviceName.begin());
    // A failed open leaves the handle invalid.
    fWire.handle = fLine->open(aPort) ? fLine->handle() : INVALID_HANDLE_VALUE;
    return fWire.isOpen();
}

quint8 TQVCIVPort::RadioAddress() const
{
    return fWire.radio;
}

QString TQVCIVPort::DeviceName() const
{
    return QString::fromUtf16(fDeviceName.data());
}

bool TQVCIVPort::SetupSerialPort()
{
    if (!fLine->setQueueSizes(kQueueSize, kQueueSize))
        return false;
    // Read only to learn that the device answers before it is set; the block is then
    // built whole, so nothing the device was left in carries over.
    if (DeviceControlBlock current; !fLine->getState(current))
        return false;
    // The block starts from zero, so only the fields set below differ from zero.
    fDCB = DeviceControlBlock{};
    fDCB.length = sizeof(DeviceControlBlock);
    fDCB.XonLim = 512;
    fDCB.XoffLim = 768;
    fDCB.XonChar = 17;
    fDCB.XoffChar = 19;
    // The line format comes from fWire, which SetupDefaults fills, so the settings must be read
    // before the port is set up.
    fDCB.BaudRate = static_cast<quint32>(fWire.bitRate);
    fDCB.Parity = fWire.parity;
    fDCB.ByteSize = fWire.byteSize;
    fDCB.StopBits = fWire.stopBits;
    if (!fLine->setState(fDCB))
        return false;
    CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    // These are the base time-outs. The listener replaces them with its own before it reads.
    timeouts.ReadTotalTimeoutConstant = kTotalTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = kTotalTimeoutMs;
    return fLine->setTimeouts(timeouts);
}

void TQVCIVPort::CloseComFile()
{
    ClearTxRxBuffers();
    fLine->close();
    fWire.handle = INVALID_HANDLE_VALUE;
}

QStringList TQVCIVPort::ListComLines() const
{
    auto line = [](const char* label, qint64 v) { return QString::fromLatin1(label) + QString::number(v); };
    // clang-format off
    return {
        line("Length ", fDCB.length),
        line("Baud Rate ", fDCB.BaudRate),
        line("wReserved ", fDCB.wReserved),
        line("XonLim ", fDCB.XonLim),
        line("XOffLim ", fDCB.XoffLim),
        line("ByteSize ", fDCB.ByteSize),
        line("Parity ", fDCB.Parity),
        line("StopBits ", fDCB.StopBits),
        line("XonChar ", fDCB.XonChar),
        line("XOffChar ", fDCB.XoffChar),
        line("ErrorChar ", fDCB.ErrorChar),
        line("EofChar ", fDCB.EofChar),
        line("EvtChar ", fDCB.EvtChar),
        line("wReserved1 ", fDCB.wReserved1),
    };
    // clang-format on
}
