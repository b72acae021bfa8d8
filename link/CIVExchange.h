// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One frame out and its answer back: the attempts, their time-outs and what they leave.
// A frame given as hex text goes into the transmit buffer and out on the line; the line's
// bytes are cut into frames and only the frame that answers the command is kept, in the
// receive buffer (noise, echoes, broadcasts and other devices' frames on a shared bus are
// skipped, and go to the listener). Positions in the buffers count from 0 here.
#include "link/CIVFrame.h"
#include "link/CIVLine.h"
#include "platform/rtl/Exception.h"

#include <QString>

#include <array>

class CIVListener;

// No port is open, so no exchange can go out: raised by every command then. Callers that
// must tell it from a transceiver that did not answer catch it by its type.
class ENotOpen : public Exception {
public:
    ENotOpen() : Exception(QStringLiteral("Communication is not open")) {}
};

class CIVExchange {
public:
    static constexpr int kBufferSize = CIVFrame::kLongestFrame;
    static constexpr int kAttempts = 3;
    // FE FE to from FB FD: what a set is answered; any other reply length is a read's.
    static constexpr int kSetReplyLength = CIVFrame::kShortestFrame;
    using Buffer = std::array<quint8, kBufferSize>;

    // What an exchange does beyond its frame. The reads added for the whole transceiver end
    // at their FD without the read wait first; a wake-up run too long for the buffers goes
    // out ahead of the frame. A command whose effect must not repeat goes out `once`: no
    // further attempt after a lost, broken or late reply (a failed write is not retried
    // either). `extraReadMs` lengthens each attempt's read for an answer that comes only
    // when the command's work is done.
    struct Style {
        bool waitFirst = true;
        int leadInFE = 0;
        // A shorter reply that answers a read as well (a blank memory channel's); 0: none.
        int shortReplyLength = 0;
        // Sent once: a command whose effect adds up (a swap, CW text) is never repeated
        // after a broken or late reply; that reply leaves the outcome unclear instead.
        bool once = false;
        // Read this much longer than the reply's own time: a command answered only once its
        // work is done (a tuning).
        int extraReadMs = 0;
    };

    CIVExchange(CIVLine& line, CIVListener& listener) : fLine(line), fListener(listener) {}

    // TQVCIVPort::SendReceive: true with the answer in the receive buffer.
    bool run(const QString& frameText, int replyBytes, Style style);

    // How long the line is left to the transceiver before the reply is read.
    int waitMs() const { return fWaitTime; }
    void setWaitMs(int ms) { fWaitTime = ms; }  // never negative: the port checks

    // The buffers, as the last exchange left them.
    void setTxText(const QString& aCode);
    QString txText() const { return CIVFrame::ToHex(fTxBuffer.data(), fTxBufferCount); }
    QString rxText() const { return CIVFrame::ToHex(fRxBuffer.data(), fRxBufferCount); }
    int txCount() const { return fTxBufferCount; }
    int rxCount() const { return fRxBufferCount; }
    const Buffer& tx() const { return fTxBuffer; }
    const Buffer& rx() const { return fRxBuffer; }
    Buffer& rx() { return fRxBuffer; }
    // Zeroes both buffers and purges the line both ways, keeping the counts.
    void clearBuffers();

    // See TQVCIVPort::LastReplyRefused and LastReplyUnclear.
    bool refused() const
    {
        return fRefused ||
               (fRxBufferCount >= CIVFrame::kShortestFrame && fRxBuffer[CIVFrame::kBodyAt] == CIVFrame::kRefused);
    }
    bool unclear() const { return fUnclear; }
    // The answer is the transceiver's FB.
    bool accepted() const { return fRxBuffer[CIVFrame::kBodyAt] == CIVFrame::kOk; }

private:
    // The exchange's purge: the line's input stays while the scope streams.
    void clearForExchange();

    CIVLine& fLine;
    CIVListener& fListener;
    Buffer fTxBuffer{};
    int fTxBufferCount = 0;
    Buffer fRxBuffer{};
    int fRxBufferCount = 0;
    int fWaitTime = 25;
    bool fRefused = false;
    bool fUnclear = false;
};
