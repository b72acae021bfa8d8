// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeSerialLine.h"

#include <algorithm>
#include <cstring>

namespace civtest {

FakeSerialLine::FakeSerialLine() = default;

void FakeSerialLine::queueReply(const QString& hex)
{
    queueReplyBytes(fromHex(hex));
}

void FakeSerialLine::queueReplyBytes(const QByteArray& bytes)
{
    fReplies.push_back(Reply{Reply::Kind::Bytes, bytes});
}

void FakeSerialLine::queueSilence(int times)
{
    // Each silent entry answers one written frame with no bytes, so the read for that frame times
    // out.
    for (int i = 0; i < times; ++i)
        fReplies.push_back(Reply{Reply::Kind::Silent, {}});
}

void FakeSerialLine::queueHangUp()
{
    fReplies.push_back(Reply{Reply::Kind::HangUp, {}});
}

void FakeSerialLine::injectInput(const QString& hex)
{
    fInput += fromHex(hex);
}

void FakeSerialLine::failWrites(int count)
{
    // A positive count fails that many writes; a negative count never counts down, so every write
    // fails until it is reset.
    fWriteFailures = count;
}

void FakeSerialLine::failStep(Step step, bool fail)
{
    if (fail)
        fFailing.insert(step);
    else
        fFailing.erase(step);
}

QStringList FakeSerialLine::writes() const
{
    return fWrites;
}

bool FakeSerialLine::open(const QString& path)
{
    fCalls << QStringLiteral("open ") + path;
    // A failing Open step leaves the line closed, with a not-found failure and the matching error
    // text.
    if (fFailing.count(Step::Open)) {
        fOpen = false;
        fOpenFailure = OpenFailure::NotFound;
        fErrorText = QStringLiteral("No such file or directory");
        return false;
    }
    fOpen = true;
    fPath = path;
    // Input left over from an earlier opening is dropped, so it cannot answer a new exchange.
    fInput.clear();
    fOpenFailure = OpenFailure::None;
    return true;
}

void FakeSerialLine::close()
{
    fCalls << QStringLiteral("close");
    fOpen = false;
    fInput.clear();
}

bool FakeSerialLine::setQueueSizes(int inBytes, int outBytes)
{
    fCalls << QStringLiteral("queues %1 %2").arg(inBytes).arg(outBytes);
    // This succeeds only while the line is open and the step is not made to fail; the sizes
    // themselves are not kept.
    return fOpen && !fFailing.count(Step::QueueSizes);
}

bool FakeSerialLine::getState(DeviceControlBlock& dcb)
{
    fCalls << QStringLiteral("get state");
    if (!fOpen || fFailing.count(Step::GetState))
        return false;
    dcb = fDeviceState;
    return true;
}

bool FakeSerialLine::setState(const DeviceControlBlock& dcb)
{
    fCalls << QStringLiteral("set state");
    if (!fOpen || fFailing.count(Step::SetState))
        return false;
    fApplied = dcb;
    fStateApplied = true;
    return true;
}

bool FakeSerialLine::setTimeouts(const CommTimeouts& t)
{
    fCalls << QStringLiteral("timeouts %1 %2 %3 %4 %5")
                  .arg(t.ReadIntervalTimeout)
                  .arg(t.ReadTotalTimeoutMultiplier)
                  .arg(t.ReadTotalTimeoutConstant)
                  .arg(t.WriteTotalTimeoutMultiplier)
                  .arg(t.WriteTotalTimeoutConstant);
    if (!fOpen || fFailing.count(Step::Timeouts))
        return false;
    fTimeouts = t;
    return true;
}

bool FakeSerialLine::purge(unsigned purgeFlags)
{
    const unsigned tx = PurgeFlag::TxAbort | PurgeFlag::TxClear;
    const unsigned rx = PurgeFlag::RxAbort | PurgeFlag::RxClear;
    // Only the exact transmit or receive pair gets a name in the call log; any other set of flags
    // is logged in hex, and any receive bit still clears the input.
    if (purgeFlags == tx)
        fCalls << QStringLiteral("purge tx");
    else if (purgeFlags == rx)
        fCalls << QStringLiteral("purge rx");
    else
        fCalls << QStringLiteral("purge %1").arg(purgeFlags, 0, 16);
    if (!fOpen)
        return false;
    if (purgeFlags & rx)
        fInput.clear();
    return true;
}

bool FakeSerialLine::write(const quint8* data, int count, int* written)
{
    const QString hex = toHex(QByteArray(reinterpret_cast<const char*>(data), count));
    fCalls << QStringLiteral("write ") + hex;
    fWrites << hex;
    *written = 0;
    if (!fOpen)
        return false;
    // A failed write leaves `written` at 0 and sets no reply as due, so the next read takes no
    // scripted reply.
    if (fWriteFailures != 0) {
        if (fWriteFailures > 0)
            --fWriteFailures;
        return false;
    }
    *written = count;
    fSucceeded << hex;
    // The next read will take one scripted reply for this frame.
    fReplyDue = true;
    return true;
}

bool FakeSerialLine::flush()
{
    fCalls << QStringLiteral("flush");
    return fOpen;
}

qint64 FakeSerialLine::readTimeoutMs(int count) const
{
    // A read that comes up short costs the full timeout: with a multiplier of 10, a constant of
    // 100 and 6 bytes asked, that is 160 ms.
    return qint64(fTimeouts.ReadTotalTimeoutMultiplier) * count + fTimeouts.ReadTotalTimeoutConstant;
}

ReadOutcome FakeSerialLine::read(quint8* buffer, int count, int* got)
{
    fCalls << QStringLiteral("read %1").arg(count);
    *got = 0;
    if (!fOpen)
        return fLastOutcome = ReadOutcome::NotOpen;
    // One scripted reply answers each frame written, however many reads take it in.
    Reply reply;
    // A reply is taken only after a successful write. Later reads in the same exchange get only
    // leftover input, and the due flag is cleared even when the queue is empty.
    if (fReplyDue && !fReplies.empty()) {
        reply = fReplies.front();
        fReplies.pop_front();
    }
    fReplyDue = false;
    // A hang-up closes the line and drops its input, so every later read returns NotOpen until the
    // line is opened again.
    if (reply.kind == Reply::Kind::HangUp) {
        fOpen = false;
        fInput.clear();
        return fLastOutcome = ReadOutcome::HungUp;
    }
    fInput += reply.bytes;
    const int n = std::min<int>(count, static_cast<int>(fInput.size()));
    std::memcpy(buffer, fInput.constData(), static_cast<size_t>(n));
    fInput.remove(0, n);
    *got = n;
    // A short read hands over what bytes there are and moves the fake clock on by the timeout,
    // instead of waiting.
    if (n < count) {
        fNowMs += readTimeoutMs(count);
        return fLastOutcome = ReadOutcome::TimedOut;
    }
    return fLastOutcome = ReadOutcome::Complete;
}

void FakeSerialLine::sleep(int milliseconds)
{
    fCalls << QStringLiteral("sleep %1").arg(milliseconds);
    // Sleeping only moves the fake clock on; zero or negative times are logged but add nothing.
    if (milliseconds > 0)
        fNowMs += milliseconds;
}

}  // namespace civtest
