// SPDX-License-Identifier: GPL-3.0-or-later
// What the transceiver sends unasked: broadcasts skipped during an exchange, and the
// frames read between exchanges, so that a turn of the dial is heard when it happens
// and not purged unread by the next command.
#include "link/CIVPort.h"

#include "link/ScopeAssembler.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

constexpr quint8 kPreambleByte = 0xFE;
constexpr quint8 kEndOfFrame = 0xFD;
constexpr quint8 kEveryone = 0x00;
// The longest frame worth waiting for the end of (a frequency broadcast is 11 bytes):
// a frame that began with the last bytes read is read on to its FD within the wire time
// of this many bytes and the slack below, and no longer.
constexpr int kLongestUnasked = 16;
constexpr int kRestSlackMs = 3;
constexpr int kMostChunks = 8;

}  // namespace

void TQVCIVPort::setUnaskedObserver(std::function<void(const QByteArray& frame)> observer)
{
    fUnaskedObserver = std::move(observer);
}

void TQVCIVPort::NoteUnasked(const QByteArray& frame)
{
    if (NoteScope(frame))
        return;
    // Only the transceiver telling every listener: never another device, never a reply.
    if (frame.size() < 6 || quint8(frame[2]) != kEveryone || quint8(frame[3]) != RadioAddress())
        return;
    fLastBroadcast.start();
    if (fUnaskedObserver)
        fUnaskedObserver(frame);
    if (!fBroadcastObserver)
        return;
    const auto* body = reinterpret_cast<const quint8*>(frame.constData());
    const quint8 command = body[4];
    const int data = static_cast<int>(frame.size()) - 6;
    if (command == 0x00 && data == 5)
        fBroadcastObserver(command, FreqFieldToStr(body + 5));
    else if (command == 0x01 && (data == 1 || data == 2))
        fBroadcastObserver(command, BytesToHex(body + 5, data));
}

quint8 TQVCIVPort::RadioAddress() const
{
    return fPreamble.size() >= 6 ? static_cast<quint8>(MyHexStrToInt(fPreamble.mid(4, 2))) : kDefaultAddress;
}

int TQVCIVPort::ListenUnasked(int waitMs)
{
    if (fComFile == INVALID_HANDLE_VALUE)
        return 0;
    fArrived = false;
    int frames = 0;
    // While the scope streams an exchange purges nothing (ClearForExchange): there is no
    // frame on its way to wait for, and one begun stays in fUnasked for the exchange or the
    // next look to read on. Waiting here would only hold the next command back.
    const bool streaming = ScopeStreaming();
    if (streaming)
        waitMs = 0;
    const auto feed = [this, &frames](quint8 b) {
        if (b == kPreambleByte) {
            // More preamble is skipped; one inside a frame means the frame broke off, and
            // it starts the next.
            if (fUnasked.size() > 2)
                fUnasked.clear();
            if (fUnasked.size() < 2)
                fUnasked.append(char(b));
            return;
        }
        if (fUnasked.size() < 2) {
            fUnasked.clear();  // noise between frames
            return;
        }
        fUnasked.append(char(b));
        if (b == kEndOfFrame) {
            ++frames;
            NoteUnasked(fUnasked);
            fUnasked.clear();
        } else if (fUnasked.size() >= kBufferSize) {
            fUnasked.clear();  // its FD was lost: no frame of the transceiver is this long
        }
    };

    // What is there already, without waiting.
    std::array<quint8, kBufferSize> chunk{};
    fLine->setTimeouts(CommTimeouts{0, 0, static_cast<quint32>(std::max(0, waitMs)), 0, kTotalTimeoutMs});
    // Bounded, so a line that never stops talking cannot hold the radio here.
    for (int reads = 0; reads < kMostChunks; ++reads) {
        int got = 0;
        const ReadOutcome outcome = fLine->read(chunk.data(), kBufferSize, &got);
        for (int i = 0; i < got; ++i)
            feed(chunk[i]);
        if (outcome != ReadOutcome::Complete || got < kBufferSize)
            break;
    }
    // A frame still coming in is read to its end, so the next command's purge does not
    // cut it; bounded by the wire time of the longest frame expected.
    if (fUnasked.size() >= 2 && IsOpen() && !streaming) {
        // A waveform frame of the scope is longer than any broadcast: its rest is read in
        // one go, and waited for as long as it takes on the wire.
        const auto scopeLength = [this]() -> int {
            if (!MayBeScopeFrame(fUnasked))
                return 0;
            if (fUnasked.size() < 9)
                return ScopeAssembler::kLongestFrame;
            return ScopeAssembler::ExpectedFrameLength(fUnasked);
        };
        const int longest = std::max(kLongestUnasked, scopeLength());
        const int rest = std::max(1, longest - static_cast<int>(fUnasked.size()));
        const QDeadlineTimer deadline(ReadTimeoutMs(0, rest) - static_cast<int>(kTotalTimeoutMs) + kRestSlackMs);
        while (fUnasked.size() >= 2) {
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                break;
            fLine->setTimeouts(CommTimeouts{0, 0, static_cast<quint32>(remaining), 0, kTotalTimeoutMs});
            const int length = fUnasked.size() >= 9 ? scopeLength() : 0;
            const int want = std::clamp(length - static_cast<int>(fUnasked.size()), 1, kBufferSize);
            int got = 0;
            const ReadOutcome outcome = fLine->read(chunk.data(), want, &got);
            for (int i = 0; i < got; ++i)
                feed(chunk[i]);
            if (outcome != ReadOutcome::Complete)
                break;
        }
    }
    return frames;
}
