// Creation and serial port management.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"
#include "platform/serial/SerialLine.h"


TQVCIVPort::TQVCIVPort(QObject* AOwner, std::unique_ptr<ISerialLine> line,
                       std::shared_ptr<const IPortRegistry> registry)
    : QObject(AOwner),
      fLine(line ? std::move(line) : std::make_unique<SerialLine>()),
      fRegistry(registry ? std::move(registry) : std::make_shared<SerialPortRegistry>())
{
    fPortCount = 0;
    fWaitTime = 25;
    fBaudRate = 9600;
    fParity = 0;
    fByteSize = 8;
    fStopBits = 0;
    fPreamble = QStringLiteral("FEFE94E0");
    GetAvailablePorts();
}

TQVCIVPort::~TQVCIVPort()
{
    CloseComFile();
}

void TQVCIVPort::setReadWaitTime(int ms)
{
    if (ms < 0)
        throw Exception(QStringLiteral("Read wait time out of range (%1 ms; it cannot be negative)").arg(ms));
    fWaitTime = ms;
}

void TQVCIVPort::GetAvailablePorts()
{
    // Marking the channel closed must not strand an open device.
    if (fLine->isOpen())
        fLine->close();
    fComFile = INVALID_HANDLE_VALUE;
    fPortList.Clear();
    for (const QString& name : fRegistry->ports())
        fPortList.Add(name);
    fPortCount = fPortList.Count();
}

QString TQVCIVPort::GetPort(int Pnumber) const
{
    if (Pnumber >= fPortList.Count())
        return QStringLiteral("End of List");
    return fPortList.Strings(Pnumber);
}

void TQVCIVPort::SetupDefaults(const QString& aDefault)
{
    TStringList fields;
    fields.SetDelimitedText(aDefault, u';');
    fDefComPort = fields.Strings(0);
    fBaudRate = rtl::StrToInt(fields.Strings(1));
    fByteSize = static_cast<quint8>(rtl::StrToInt(fields.Strings(2)) & 0xFF);
    fParity = static_cast<quint8>(rtl::StrToInt(fields.Strings(3)) & 0xFF);
    fStopBits = static_cast<quint8>(rtl::StrToInt(fields.Strings(4)) & 0xFF);
    setReadWaitTime(rtl::StrToInt(fields.Strings(5)));
}

bool TQVCIVPort::OpenComFile(const QString& aPort)
{
    if (aPort.size() >= kDeviceNameCapacity) {
        // No system path is this long; such a name cannot name a device. Like any failed
        // open, it leaves no port open behind a handle marked invalid.
        fLine->close();
        fComFile = INVALID_HANDLE_VALUE;
        return false;
    }
    fDeviceName.fill(0);
    std::copy(aPort.utf16(), aPort.utf16() + aPort.size(), fDeviceName.begin());
    fComFile = fLine->open(aPort) ? fLine->handle() : INVALID_HANDLE_VALUE;
    return fComFile != INVALID_HANDLE_VALUE;
}

QString TQVCIVPort::DeviceName() const
{
    return QString::fromUtf16(fDeviceName.data());
}

bool TQVCIVPort::SetupSerialPort()
{
    if (!fLine->setQueueSizes(kQueueSize, kQueueSize))
        return false;
    if (!fLine->getState(fDCB))
        return false;
    fDCB = DeviceControlBlock{};
    fDCB.length = sizeof(DeviceControlBlock);
    fDCB.XonLim = 512;
    fDCB.XoffLim = 768;
    fDCB.XonChar = 17;
    fDCB.XoffChar = 19;
    fDCB.BaudRate = static_cast<quint32>(fBaudRate);
    fDCB.Parity = fParity;
    fDCB.ByteSize = fByteSize;
    fDCB.StopBits = fStopBits;
    if (!fLine->setState(fDCB))
        return false;
    CommTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kTotalTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = kTotalTimeoutMs;
    return fLine->setTimeouts(timeouts);
}

void TQVCIVPort::CloseComFile()
{
    ClearTxRxBuffers();
    fLine->close();
    fComFile = INVALID_HANDLE_VALUE;
}

QStringList TQVCIVPort::ListComLines() const
{
    auto line = [](const char* label, qint64 v) { return QString::fromLatin1(label) + QString::number(v); };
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
}
