// SPDX-License-Identifier: GPL-3.0-or-later
// What the transceiver sends unasked: broadcasts skipped during an exchange, and the
// frames read between exchanges, so that a turn of the dial is heard when it happens
// and not purged unread by the next command.
#include "link/CIVListener.h"

#include "link/CIVFrame.h"
#include "link/ScopeAssembler.h"
#include "rig/FrequencyText.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The longest frame worth waiting for the end of (a frequency broadcast is 11 bytes):
// a frame that began with the last bytes read is read on to its FD within the wire time
// of this many bytes and the slack below, and no longer.
constexpr int kLongestUnasked = 16;
constexpr int kRestSlackMs = 3;
constexpr int kMostChunks = 8;

}  // namespace

CIVListener::CIVListener(CIVLine& line) : fLine(line)
{
    fScope = std::make_unique<ScopeAssembler>(fLine.radio, fLine.controller);
    fScope->setSweepHandler([this](const rig::TScopeSweep& sweep) {
        if (fScopeObserver)
            fScopeObserver(sweep);
    });
    // Bytes that came after an exchange's reply are read before the next purge.
    fLine.device.setArrivalNotice([this] {
        fLineTells = true;
        if (fArrivalObserver)
            fArrivalObserver();
    });
}

CIVListener::~CIVListener() = default;

void CIVListener::setBroadcastObserver(std::function<void(quint8 command, const QString& text)> observer)
{
    fBroadcastObserver = std::move(observer);
}

void CIVListener::setUnaskedObserver(std::function<void(const QByteArray& frame)> observer)
{
    fUnaskedObserver = std::move(observer);
}

QByteArray CIVListener::takeBegun()
{
    return fUnasked.takeBegun();
}

void CIVListener::listenBeforePurge()
{
    // A broadcast that came after the last reply is heard, not purged unread. While the
    // transceiver is telling changes (a dial turning), bytes still in the system's hands
    // are waited for a moment too: the purge would take a frame on its way. Only a line
    // that tells of arrivals has bytes in the system's hands.
    const bool telling =
        fLineTells && ((fLastBroadcast.isValid() && fLastBroadcast.elapsed() < kTellingMs) || scopeStreaming());
    // An arrival told during the last exchange was its reply, read already: only bytes
    // still waiting count.
    if ((telling || fLine.device.bytesWaiting() > 0) && fLine.isOpen() && fLine.device.isOpen())
        listen(telling ? kTellingWaitMs : 0);
}

void CIVListener::noteUnasked(const QByteArray& bytes)
{
    if (noteScope(bytes))
        return;
    // Only the transceiver telling every listener: never another device, never a reply.
    const std::optional<CIVFrame> frame = CIVFrame::Parse(bytes, CIVFrame::kEveryone, fLine.radio);
    if (!frame)
        return;
    fLastBroadcast.start();
    if (fUnaskedObserver)
        fUnaskedObserver(bytes);
    if (!fBroadcastObserver)
        return;
    const quint8 command = quint8(frame->body[0]);
    const QByteArrayView data = frame->body.sliced(1);
    if (command == 0x00 && data.size() == 5)
        fBroadcastObserver(command, rig::FreqFieldToStr(reinterpret_cast<const quint8*>(data.data())));
    else if (command == 0x01 && (data.size() == 1 || data.size() == 2))
        fBroadcastObserver(command, CIVFrame::ToHex(data));
}

int CIVListener::listen(int waitMs)
{
    if (!fLine.isOpen())
        return 0;
    int frames = 0;
    // While the scope streams an exchange purges nothing: there is no frame on its way to
    // wait for, and one begun stays for the exchange or the next look to read on. Waiting
    // here would only hold the next command back.
    const bool streaming = scopeStreaming();
    if (streaming)
        waitMs = 0;
    const QByteArray& begun = fUnasked.begun();
    const auto feed = [this, &frames](quint8 b) {
        if (fUnasked.feed(b) == CIVFrameCutter::Fed::Frame) {
            ++frames;
            noteUnasked(fUnasked.frame());
        }
    };

    // What is there already, without waiting.
    std::array<quint8, CIVFrame::kLongestFrame> chunk{};
    fLine.device.setTimeouts(
        CommTimeouts{0, 0, static_cast<quint32>(std::max(0, waitMs)), 0, CIVLine::kTotalTimeoutMs});
    // Bounded, so a line that never stops talking cannot hold the radio here.
    for (int reads = 0; reads < kMostChunks; ++reads) {
        int got = 0;
        const ReadOutcome outcome = fLine.device.read(chunk.data(), CIVFrame::kLongestFrame, &got);
        for (int i = 0; i < got; ++i)
            feed(chunk[i]);
        if (outcome != ReadOutcome::Complete || got < CIVFrame::kLongestFrame)
            break;
    }
    // A frame still coming in is read to its end, so the next command's purge does not
    // cut it; bounded by the wire time of the longest frame expected.
    if (begun.size() >= 2 && fLine.isOpen() && !streaming) {
        // A waveform frame of the scope is longer than any broadcast: its rest is read in
        // one go, and waited for as long as it takes on the wire.
        const auto scopeLength = [this, &begun]() -> int {
            if (!mayBeScopeFrame(begun))
                return 0;
            if (begun.size() < 9)
                return ScopeAssembler::kLongestFrame;
            return ScopeAssembler::ExpectedFrameLength(begun);
        };
        const int longest = std::max(kLongestUnasked, scopeLength());
        const int rest = std::max(1, longest - static_cast<int>(begun.size()));
        const QDeadlineTimer deadline(fLine.readTimeoutMs(0, rest) - static_cast<int>(CIVLine::kTotalTimeoutMs) +
                                      kRestSlackMs);
        while (begun.size() >= 2) {
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                break;
            fLine.device.setTimeouts(CommTimeouts{0, 0, static_cast<quint32>(remaining), 0, CIVLine::kTotalTimeoutMs});
            const int length = begun.size() >= 9 ? scopeLength() : 0;
            const int want = std::clamp(length - static_cast<int>(begun.size()), 1, CIVFrame::kLongestFrame);
            int got = 0;
            const ReadOutcome outcome = fLine.device.read(chunk.data(), want, &got);
            for (int i = 0; i < got; ++i)
                feed(chunk[i]);
            if (outcome != ReadOutcome::Complete)
                break;
        }
    }
    return frames;
}

// ---- Waveform frames ----

bool CIVListener::noteScope(const QByteArray& frame)
{
    fScope->setAddresses(fLine.radio, fLine.controller);
    if (!fScope->feed(frame))
        return false;
    fLastScope.start();
    return true;
}

bool CIVListener::mayBeScopeFrame(const QByteArray& begun) const
{
    const qsizetype n = begun.size();
    if (n < 2 || quint8(begun[0]) != CIVFrame::kPreamble || quint8(begun[1]) != CIVFrame::kPreamble)
        return false;
    // Two to five bytes could begin anything: taken for a waveform frame only while the
    // scope streams, so a broken broadcast is not waited for longer than before.
    if (n < 6 && !scopeStreaming())
        return false;
    if (n > CIVFrame::kToAt && quint8(begun[CIVFrame::kToAt]) != CIVFrame::kEveryone &&
        quint8(begun[CIVFrame::kToAt]) != fLine.controller)
        return false;
    if (n > CIVFrame::kFromAt && quint8(begun[CIVFrame::kFromAt]) != fLine.radio)
        return false;
    if (n > CIVFrame::kBodyAt && quint8(begun[CIVFrame::kBodyAt]) != ScopeAssembler::kCommand)
        return false;
    return n <= CIVFrame::kBodyAt + 1 || quint8(begun[CIVFrame::kBodyAt + 1]) == ScopeAssembler::kWaveform;
}

void CIVListener::setScopeObserver(std::function<void(const rig::TScopeSweep&)> observer)
{
    fScopeObserver = std::move(observer);
}

bool CIVListener::scopeStreaming() const
{
    return fLastScope.isValid() && fLastScope.elapsed() < kTellingMs;
}
