// SPDX-License-Identifier: GPL-3.0-or-later
// Creation and serial port management.
#include "link/CIVPort.h"

#include "link/ScopeAssembler.h"
#include "platform/rtl/Exception.h"
#include "platform/serial/SerialLine.h"

#include <algorithm>
#include <iterator>

TQVCIVPort::TQVCIVPort(QObject* AOwner, std::unique_ptr<ISerialLine> line,
                       std::shared_ptr<const IPortRegistry> registry)
    : QObject(AOwner), fLine(line ? std::move(line) : std::make_unique<SerialLine>()),
      fRegistry(registry ? std::move(registry) : std::make_shared<SerialPortRegistry>())
{
    fScope = std::make_unique<ScopeAssembler>(kDefaultAddress, 0xE0);
    fScope->setSweepHandler([this](const rig::TScopeSweep& sweep) {
        if (fScopeObserver)
            fScopeObserver(sweep);
    });
    fPortCount = 0;
    fWaitTime = 25;
    fBaudRate = 9600;
    fParity = 0;
    fByteSize = 8;
    fStopBits = 0;
    fPreamble = QStringLiteral("FEFE") + rtl::IntToHex(kDefaultAddress, 2) + QStringLiteral("E0");
    // Bytes that came after an exchange's reply are read before the next purge.
    fLine->setArrivalNotice([this] {
        fArrived = true;
        fLineTells = true;
        if (fArrivalObserver)
            fArrivalObserver();
    });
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

namespace {

using rig::kBitRates;
const char* const kBitRatesAllowed = "50 to 2000000, a standard rate such as 9600";
// The fields every text has; the address after them may be left out.
constexpr int kFieldCount = 6;
constexpr int kAddressField = 6;
const char* const kFieldNames[kFieldCount] = {"port", "bit rate", "data bits", "parity", "stop bits", "read wait"};

// Field `index` of the settings text as a number within what the line can do.
int settingsNumber(const TStringList& fields, int index, int min, int max, const QString& allowed)
{
    if (index >= fields.Count())
        throw Exception(QStringLiteral("Settings text has no %1 (field %2 of %3)")
                            .arg(QLatin1String(kFieldNames[index]))
                            .arg(index + 1)
                            .arg(kFieldCount));
    const QString text = fields.Strings(index);
    const int v = rtl::StrToInt(text);
    if (v < min || v > max)
        throw Exception(QStringLiteral("Settings text: %1 '%2' out of range (%3)")
                            .arg(QLatin1String(kFieldNames[index]), text, allowed));
    return v;
}

// The transceiver's address: two hex digits naming one device on the bus, so neither
// 00 (every device) nor the controller's E0 or above.
quint8 settingsAddress(const TStringList& fields)
{
    if (fields.Count() <= kAddressField || fields.Strings(kAddressField).isEmpty())
        return TQVCIVPort::kDefaultAddress;
    const QString text = fields.Strings(kAddressField);
    const auto hexDigit = [](QChar c) { return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'); };
    bool ok = text.size() == 2 && hexDigit(text[0]) && hexDigit(text[1]);
    const int v = ok ? text.toInt(&ok, 16) : 0;
    if (!ok)
        throw Exception(QStringLiteral("Settings text: address '%1' is not two hex digits (01 to DF)").arg(text));
    if (v < TQVCIVPort::kLowestAddress || v > TQVCIVPort::kHighestAddress)
        throw Exception(
            QStringLiteral("Settings text: address '%1' out of range (01 to DF; 00 is every device, E0 the controller)")
                .arg(text));
    return static_cast<quint8>(v);
}

// A settings text's fields, read in order; `read` counts those read before a bad one.
struct ParsedSettings {
    int read = 0;
    QString port;
    int rate = 0;
    quint8 byteSize = 0;
    quint8 parity = 0;
    quint8 stopBits = 0;
    int waitMs = 0;
    quint8 address = TQVCIVPort::kDefaultAddress;
};

void parseSettings(const QString& text, ParsedSettings& s)
{
    TStringList fields;
    fields.SetDelimitedText(text, u';');
    if (fields.Count() == 0)
        throw Exception(QStringLiteral("Settings text has no port (field 1 of %1)").arg(kFieldCount));
    s.port = fields.Strings(0);
    s.read = 1;
    const int rate = settingsNumber(fields, 1, 0, INT_MAX, QLatin1String(kBitRatesAllowed));
    if (std::find(std::begin(kBitRates), std::end(kBitRates), rate) == std::end(kBitRates))
        throw Exception(QStringLiteral("Settings text: bit rate '%1' is not one the line supports (%2)")
                            .arg(fields.Strings(1), QLatin1String(kBitRatesAllowed)));
    s.rate = rate;
    s.read = 2;
    s.byteSize = static_cast<quint8>(settingsNumber(fields, 2, 5, 8, QStringLiteral("5 to 8")));
    s.read = 3;
    s.parity = static_cast<quint8>(settingsNumber(fields, 3, 0, 4, QStringLiteral("0 to 4")));
    s.read = 4;
    s.stopBits = static_cast<quint8>(settingsNumber(fields, 4, 0, 2, QStringLiteral("0 to 2")));
    s.read = 5;
    s.waitMs = settingsNumber(fields, 5, 0, TQVCIVPort::kMaxReadWaitMs,
                              QStringLiteral("0 to %1 ms").arg(TQVCIVPort::kMaxReadWaitMs));
    s.read = 6;
    s.address = settingsAddress(fields);
    s.read = 7;
}

}  // namespace

QList<int> TQVCIVPort::BitRates()
{
    return QList<int>(std::begin(kBitRates), std::end(kBitRates));
}

QString TQVCIVPort::SettingsError(const QString& text)
{
    ParsedSettings s;
    try {
        parseSettings(text, s);
    } catch (const Exception& e) {
        return e.Message;
    }
    return {};
}

void TQVCIVPort::SetupDefaults(const QString& aDefault)
{
    ParsedSettings s;
    // The fields before a bad one still apply, as they always have.
    const auto apply = [this, &s] {
        if (s.read >= 1)
            fDefComPort = s.port;
        if (s.read >= 2)
            fBaudRate = s.rate;
        if (s.read >= 3)
            fByteSize = s.byteSize;
        if (s.read >= 4)
            fParity = s.parity;
        if (s.read >= 5)
            fStopBits = s.stopBits;
        if (s.read >= 6)
            setReadWaitTime(s.waitMs);
        if (s.read >= 7)
            fPreamble = QStringLiteral("FEFE") + rtl::IntToHex(s.address, 2) + QStringLiteral("E0");
    };
    try {
        parseSettings(aDefault, s);
    } catch (...) {
        apply();
        throw;
    }
    apply();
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
    // Read only to learn that the device answers before it is set; the block is then
    // built whole, so nothing the device was left in carries over.
    if (DeviceControlBlock current; !fLine->getState(current))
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
