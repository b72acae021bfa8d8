// Hex text and the frame exchange every command goes through.
#include "link/CIVPort.h"

#include "platform/rtl/Exception.h"

namespace {
const QString kHexDigits = QStringLiteral("0123456789ABCDEF");

int hexDigitValue(const QString& text, qsizetype index)
{
    if (index >= text.size())
        throw Exception(QStringLiteral("Number out of range"));
    // ASCII only: QChar::toUpper() would also map letters of other scripts.
    char16_t c = text[index].unicode();
    if (c >= u'a' && c <= u'f')
        c = static_cast<char16_t>(c - u'a' + u'A');
    const qsizetype v = kHexDigits.indexOf(QChar(c));
    if (v < 0)
        throw Exception(QStringLiteral("Number out of range"));
    return static_cast<int>(v);
}

QString frameTooLong(qsizetype characters)
{
    return QStringLiteral("Command frame too long (%1 hex digits; at most %2)")
        .arg(characters)
        .arg(2 * TQVCIVPort::kBufferSize);
}
}  // namespace

int TQVCIVPort::MyHexStrToInt(const QString& aHex)
{
    const int high = hexDigitValue(aHex, 0);
    const int low = hexDigitValue(aHex, 1);
    return 16 * high + low;
}

void TQVCIVPort::StringToTxBuffer(const QString& aCode)
{
    fTxBufferCount = 0;
    if (aCode.size() > 2 * kBufferSize)
        throw Exception(frameTooLong(aCode.size()));
    for (int n = 1; 2 * n - 2 < aCode.size(); ++n) {
        fTxBuffer[n - 1] = static_cast<quint8>(MyHexStrToInt(aCode.mid(2 * n - 2, 2)));
        fTxBufferCount = n;
    }
}

QString TQVCIVPort::BytesToHex(const quint8* bytes, int count) const
{
    QString out;
    out.reserve(2 * count);
    for (int i = 0; i < count; ++i) {
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0x0F];
    }
    return out;
}

QString TQVCIVPort::TxBufferToString() const
{
    return BytesToHex(fTxBuffer.data(), fTxBufferCount);
}

QString TQVCIVPort::RxBufferToString() const
{
    return BytesToHex(fRxBuffer.data(), fRxBufferCount);
}

void TQVCIVPort::ClearTxRxBuffers()
{
    fTxBuffer.fill(0);
    fRxBuffer.fill(0);
    fLine->purge(PurgeFlag::TxAbort | PurgeFlag::TxClear);
    fLine->purge(PurgeFlag::RxAbort | PurgeFlag::RxClear);
}

bool TQVCIVPort::ReplyAccepted() const
{
    return fRxBuffer[4] == 0xFB;
}

bool TQVCIVPort::SendReceive(const QString& SendData, int rBytes)
{
    if (fComFile == INVALID_HANDLE_VALUE)
        throw Exception(QStringLiteral("Communication is not open"));
    // Refused before anything is sent: neither fits the 120-byte buffers.
    if (SendData.size() > 2 * kBufferSize)
        throw Exception(frameTooLong(SendData.size()));
    if (rBytes < 0 || rBytes > kBufferSize)
        throw Exception(QStringLiteral("Reply length out of range (%1 bytes; 0 to %2)").arg(rBytes).arg(kBufferSize));

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        ClearTxRxBuffers();
        StringToTxBuffer(SendData);
        int written = 0;
        // A frame that did not go out whole is as good as not sent.
        if (!fLine->write(fTxBuffer.data(), fTxBufferCount, &written) || written != fTxBufferCount)
            continue;
        fLine->flush();
        if (rBytes == 0)
            return true;
        fLine->sleep(fWaitTime);
        int k = 0;
        fLine->read(fRxBuffer.data(), rBytes, &k);
        fRxBufferCount = k;
        if (k <= 0 || fRxBuffer[0] != 0xFE || fRxBuffer[1] != 0xFE || fRxBuffer[2] != 0xE0 || fRxBuffer[k - 1] != 0xFD)
            fRxBufferCount = 0;
        if (fRxBufferCount != 0)
            return true;
    }
    return false;
}
