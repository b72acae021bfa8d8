// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text and the frame exchange every command goes through: the faces of the codec,
// the exchange (link/CIVExchange.h) and the listener (link/CIVListener.h).
#include "link/CIVPort.h"

// Kept for callers that parse one hex pair; CIVFrame::HexPair does the work.
int TQVCIVPort::MyHexStrToInt(const QString& aHex)
{
    return CIVFrame::HexPair(aHex);
}

void TQVCIVPort::StringToTxBuffer(const QString& aCode)
{
    fExchange.setTxText(aCode);
}

QString TQVCIVPort::TxBufferToString() const
{
    return fExchange.txText();
}

QString TQVCIVPort::RxBufferToString() const
{
    return fExchange.rxText();
}

void TQVCIVPort::ClearTxRxBuffers()
{
    fExchange.clearBuffers();
}

// The wait for a reply grows with both the bytes sent and the bytes expected back; fWire works out
// the figure.
int TQVCIVPort::ReadTimeoutMs(int sentBytes, int replyBytes) const
{
    return fWire.readTimeoutMs(sentBytes, replyBytes);
}

void TQVCIVPort::setBroadcastObserver(std::function<void(quint8 command, const QString& text)> observer)
{
    fListener.setBroadcastObserver(std::move(observer));
}

void TQVCIVPort::setUnaskedObserver(std::function<void(const QByteArray& frame)> observer)
{
    fListener.setUnaskedObserver(std::move(observer));
}

int TQVCIVPort::ListenUnasked(int waitMs)
{
    return fListener.listen(waitMs);
}

// The default style, the one the set commands use, which may send the frame again when no good
// reply comes.
bool TQVCIVPort::SendReceive(const QString& SendData, int rBytes)
{
    return SendReceive(SendData, rBytes, ExchangeStyle{});
}

// Sent once and not retried. For commands whose effect adds up, where a second copy would act
// twice.
bool TQVCIVPort::SendReceiveOnce(const QString& SendData, int rBytes)
{
    ExchangeStyle once;
    once.once = true;
    return SendReceive(SendData, rBytes, once);
}

bool TQVCIVPort::SendReceive(const QString& SendData, int rBytes, ExchangeStyle style)
{
    return fExchange.run(SendData, rBytes, style);
}

// Wraps a hex body in the preamble, the radio and controller addresses from fWire, and the end
// byte.
QString TQVCIVPort::FrameText(const QString& body) const
{
    return CIVFrame::Text(fWire.radio, fWire.controller, body);
}

// The third style field lets a shorter reply of shortReplyBytes count too, as a blank memory
// channel's FF FD answer does. The first two fields stay false and zero.
bool TQVCIVPort::QuickRead(const QString& body, int rBytes, int shortReplyBytes)
{
    return SendReceive(FrameText(body), rBytes, ExchangeStyle{false, 0, shortReplyBytes});
}

// True only if a reply of the set-reply length came and it is an acceptance. A refusal or a lost
// reply both give false.
bool TQVCIVPort::SetAccepted(const QString& body)
{
    return SendReceive(FrameText(body), CIVExchange::kSetReplyLength) && ReplyAccepted();
}

// The same check as SetAccepted, but the frame goes out a single time, as CW text and the VFO swap
// need.
bool TQVCIVPort::SentOnceAccepted(const QString& body)
{
    ExchangeStyle once;
    once.once = true;
    return SendReceive(FrameText(body), CIVExchange::kSetReplyLength, once) && ReplyAccepted();
}
