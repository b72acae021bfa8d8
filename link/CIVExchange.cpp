// SPDX-License-Identifier: GPL-3.0-or-later
// The frame exchange every command goes through.
#include "link/CIVExchange.h"

#include "link/CIVListener.h"
#include "link/ScopeAssembler.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

QString frameTooLong(qsizetype characters)
{
    return QStringLiteral("Command frame too long (%1 hex digits; at most %2)")
        .arg(characters)
        .arg(2 * CIVExchange::kBufferSize);
}

}  // namespace

void CIVExchange::setTxText(const QString& aCode)
{
    fTxBufferCount = 0;
    if (aCode.size() > 2 * kBufferSize)
        throw Exception(frameTooLong(aCode.size()));
    for (int n = 1; 2 * n - 2 < aCode.size(); ++n) {
        fTxBuffer[n - 1] = static_cast<quint8>(CIVFrame::HexPair(aCode, 2 * n - 2));
        fTxBufferCount = n;
    }
}

void CIVExchange::clearBuffers()
{
    fTxBuffer.fill(0);
    fRxBuffer.fill(0);
    fLine.device.purge(PurgeFlag::TxAbort | PurgeFlag::TxClear);
    fLine.device.purge(PurgeFlag::RxAbort | PurgeFlag::RxClear);
    fListener.forgetBegun();  // what it had begun is purged
}

void CIVExchange::clearForExchange()
{
    if (!fListener.scopeStreaming()) {
        clearBuffers();
        return;
    }
    // Sweeps come back to back: a purge would cut the one on its way, and what waited
    // before it was read just now. A stale reply cannot pass for this command's: the
    // reader checks what answers. A frame the listening left half read stays with the
    // listener, for the exchange to read on.
    fTxBuffer.fill(0);
    fRxBuffer.fill(0);
    fLine.device.purge(PurgeFlag::TxAbort | PurgeFlag::TxClear);
}

namespace {

constexpr int kShortestFrame = CIVFrame::kShortestFrame;
constexpr int kSetReplyLength = CIVExchange::kSetReplyLength;
// Remaining time below the applied read time-out by more than this is handed to the line.
constexpr qint64 kRearmSlackMs = 20;

// What the frame just sent asks for, and so what may answer it.
struct Expectation {
    quint8 radio = CIVFrame::kTransceiver;
    quint8 controller = CIVFrame::kController;
    QByteArray command;      // the sent frame's bytes after the addresses, before FD
    int sentBodyLength = 0;  // addresses and command, as the echo carries them
    int replyLength = 0;
    int shortReplyLength = 0;  // another length that answers the read; 0: none
    bool isRead() const { return replyLength != kSetReplyLength; }
};

Expectation expectationOf(const quint8* frame, int count, quint8 radio, quint8 controller, int replyLength,
                          int shortReplyLength)
{
    Expectation e;
    e.radio = radio;
    e.controller = controller;
    e.replyLength = replyLength;
    e.shortReplyLength = shortReplyLength;
    int i = 0;
    while (i < count && frame[i] == CIVFrame::kPreamble)
        ++i;
    int end = count;
    if (end > i && frame[end - 1] == CIVFrame::kEndOfFrame)
        --end;
    if (end - i >= 2) {
        e.radio = frame[i];
        e.controller = frame[i + 1];
        e.command = QByteArray(reinterpret_cast<const char*>(frame + i + 2), end - i - 2);
    }
    e.sentBodyLength = std::max(0, end - i);
    return e;
}

// Judges each frame the cutter makes of the line's bytes against the expectation.
class ReplyReader {
public:
    enum class Verdict { More, Answer, Refusal };
    using Skipped = std::function<void(const QByteArray& frame)>;

    ReplyReader(const Expectation& e, Skipped skipped) : fE(e), fSkipped(std::move(skipped)) {}

    Verdict feed(quint8 b)
    {
        switch (fCutter.feed(b)) {
        case CIVFrameCutter::Fed::More: return Verdict::More;
        case CIVFrameCutter::Fed::Broken: fBroken = true; return Verdict::More;
        case CIVFrameCutter::Fed::Frame: break;
        }
        const QByteArray& frame = fCutter.frame();
        const Verdict v = judge(frame);
        if (v != Verdict::More)
            fAnswer = frame;
        else if (frame.size() >= kShortestFrame)
            fSkipped(frame);
        return v;
    }

    const QByteArray& answer() const { return fAnswer; }

    // A frame broke off, or one was still coming in when the reading stopped: the
    // answer may have been among them.
    bool unclear() const { return fBroken || fCutter.begun().size() > 2; }

    // The fewest bytes that can complete an answer from here, so that a read never waits
    // past the answer's FD.
    int need() const
    {
        const QByteArray& begun = fCutter.begun();
        const int have = static_cast<int>(begun.size());
        if (have < 5)
            return kShortestFrame - have;
        const auto at = [&begun](int i) { return quint8(begun[i]); };
        const quint8 to = at(2), from = at(3), first = at(4);
        int whole = 0;
        if (to == fE.controller && from == fE.radio) {
            if (first == CIVFrame::kOk || first == CIVFrame::kRefused)
                whole = kShortestFrame;
            else if (fE.isRead() &&
                     fE.command.startsWith(begun.mid(4, std::min<qsizetype>(have - 4, fE.command.size()))))
                // Not past the shorter answer's FD while it may still be that one.
                whole = have < fE.shortReplyLength ? fE.shortReplyLength : fE.replyLength;
        } else if (to == fE.radio && from == fE.controller) {
            whole = 2 + fE.sentBodyLength + 1;  // our own echo
        } else if (to == CIVFrame::kEveryone && from == fE.radio && first == 0x00) {
            whole = 11;  // a frequency broadcast
        }
        if (from == fE.radio && (to == CIVFrame::kEveryone || to == fE.controller) &&
            first == ScopeAssembler::kCommand && have >= 6 && at(5) == ScopeAssembler::kWaveform)
            whole = ScopeAssembler::ExpectedFrameLength(begun);  // no answer: read it whole
        return std::max(1, whole - have);
    }

private:
    Verdict judge(const QByteArray& bytes) const
    {
        const std::optional<CIVFrame> frame = CIVFrame::Parse(bytes, fE.controller, fE.radio);
        if (!frame)
            return Verdict::More;
        const int size = static_cast<int>(bytes.size());
        // Waveform data of the scope comes to the controller too, unasked.
        if (ScopeAssembler::IsScopeFrame(reinterpret_cast<const quint8*>(bytes.constData()), size, fE.radio,
                                         fE.controller))
            return Verdict::More;
        switch (frame->kind()) {
        case CIVFrame::Kind::Ok: return fE.isRead() ? Verdict::More : Verdict::Answer;
        case CIVFrame::Kind::Refused: return fE.isRead() ? Verdict::Refusal : Verdict::Answer;
        case CIVFrame::Kind::Data: break;
        }
        const bool answerLength = size == fE.replyLength || (fE.shortReplyLength > 0 && size == fE.shortReplyLength);
        if (fE.isRead() && answerLength && frame->body.startsWith(fE.command))
            return Verdict::Answer;
        return Verdict::More;
    }

    const Expectation& fE;
    Skipped fSkipped;
    CIVFrameCutter fCutter;
    QByteArray fAnswer;
    bool fBroken = false;
};

}  // namespace

bool CIVExchange::run(const QString& SendData, int rBytes, Style style)
{
    if (!fLine.isOpen())
        throw ENotOpen();
    // Refused before anything is sent: neither fits the 120-byte buffers.
    if (SendData.size() > 2 * kBufferSize)
        throw Exception(frameTooLong(SendData.size()));
    if (rBytes < 0 || rBytes > kBufferSize)
        throw Exception(QStringLiteral("Reply length out of range (%1 bytes; 0 to %2)").arg(rBytes).arg(kBufferSize));

    fRefused = false;
    fUnclear = false;
    const quint8 radio = fLine.radio;
    const quint8 controller = fLine.controller;
    // The transceiver telling every listener of a new frequency or mode.
    const auto skipped = [this](const QByteArray& frame) { fListener.noteUnasked(frame); };

    const std::vector<quint8> leadIn(static_cast<size_t>(std::max(0, style.leadInFE)), CIVFrame::kPreamble);
    const int leadInCount = static_cast<int>(leadIn.size());
    const int attempts = style.once ? 1 : kAttempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Only here: a close or a port set-up purges without listening (its observers
        // may be gone).
        fListener.listenBeforePurge();
        clearForExchange();
        setTxText(SendData);
        int written = 0;
        if (leadInCount > 0 && (!fLine.device.write(leadIn.data(), leadInCount, &written) || written != leadInCount))
            continue;
        // A frame that did not go out whole is as good as not sent, unless it goes only once:
        // the part that went may have been heard.
        if (!fLine.device.write(fTxBuffer.data(), fTxBufferCount, &written) || written != fTxBufferCount) {
            fUnclear = fUnclear || (style.once && written > 0);
            continue;
        }
        fLine.device.flush();
        if (rBytes == 0)
            return true;
        if (style.waitFirst)
            fLine.device.sleep(fWaitTime);

        const Expectation expected =
            expectationOf(fTxBuffer.data(), fTxBufferCount, radio, controller, rBytes, style.shortReplyLength);
        ReplyReader reader(expected, skipped);
        // The rest of a frame begun between exchanges comes first; it holds no FD yet.
        for (const char b : fListener.takeBegun())
            reader.feed(quint8(b));
        // One deadline for the whole reply, however many reads it takes.
        qint64 applied = fLine.readTimeoutMs(leadInCount + fTxBufferCount, rBytes) + std::max(0, style.extraReadMs);
        const QDeadlineTimer deadline(applied);
        fLine.device.setTimeouts(CommTimeouts{0, 0, static_cast<quint32>(applied), 0, CIVLine::kTotalTimeoutMs});
        ReplyReader::Verdict verdict = ReplyReader::Verdict::More;
        std::array<quint8, kBufferSize> chunk{};
        while (verdict == ReplyReader::Verdict::More) {
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                break;
            if (remaining < applied - kRearmSlackMs) {
                applied = remaining;
                fLine.device.setTimeouts(
                    CommTimeouts{0, 0, static_cast<quint32>(applied), 0, CIVLine::kTotalTimeoutMs});
            }
            const int want = std::min(reader.need(), kBufferSize);
            int got = 0;
            const ReadOutcome outcome = fLine.device.read(chunk.data(), want, &got);
            for (int i = 0; i < got && verdict == ReplyReader::Verdict::More; ++i)
                verdict = reader.feed(chunk[i]);
            // Fewer bytes than asked: the time-out passed or the line went away.
            if (outcome != ReadOutcome::Complete || got < want)
                break;
        }
        if (verdict == ReplyReader::Verdict::More) {
            fRxBufferCount = 0;
            // Sent once, silence too may be an answer still on its way.
            fUnclear = fUnclear || reader.unclear() || style.once;
            continue;
        }
        // An answer settles what any earlier attempt left open.
        fUnclear = false;
        const QByteArray& reply = reader.answer();
        std::copy(reply.cbegin(), reply.cend(), fRxBuffer.begin());
        if (verdict == ReplyReader::Verdict::Refusal) {
            // An answer all the same: asking again would only be refused again.
            fRxBufferCount = 0;
            fRefused = true;
            return false;
        }
        fRxBufferCount = static_cast<int>(reply.size());
        return true;
    }
    return false;
}
