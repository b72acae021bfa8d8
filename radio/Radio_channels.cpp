// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channels as typed operations. A write is only as good as its read-back:
// the record is read again after every write and compared field by field, so a write the
// transceiver kept differently is never taken for done.
#include "radio/Radio.h"
#include "radio/RadioJob.h"

namespace {

// Every return path of a channel job yields a TRadioOutcome, so a lambda with several returns
// deduces one return type.
TRadioOutcome failedWith(TRadioFailure failure, QString detail = {})
{
    TRadioOutcome o;
    o.failure = failure;
    o.detail = std::move(detail);
    return o;
}

// The upper bound comes from the transceiver's table: with 99 numbered channels, number 0 gives
// "channel 0: not a channel (1 to 99, P1, P2)".
QString notAChannel(int number)
{
    return QStringLiteral("channel %1: not a channel (1 to %2, P1, P2)")
        .arg(number)
        .arg(rig::Transceiver().channels.numbered);
}

// The link's word on a failed read or write, when it has one.
TRadioOutcome portFailure(TQVCIVPort& port, bool wasOpen)
{
    // Pairs the kind of failure that radiojob::FailureOf judges from the port with the link's own
    // detail text, which may be empty.
    return failedWith(radiojob::FailureOf(port, wasOpen), port.LastChannelError());
}

// Reads the channel back and holds it against what was meant.
TRadioOutcome readBack(TQVCIVPort& port, bool wasOpen, const rig::TMemoryChannel& meant, const QString& doing)
{
    // The read uses the meant channel's number, so the comparison is with the very record that was
    // written or cleared.
    const std::optional<rig::TMemoryChannel> got = port.ReadMemoryChannel(meant.number);
    const QString ch = rig::ChannelText(meant.number);
    if (!got) {
        TRadioOutcome o = portFailure(port, wasOpen);
        // When the link gave no detail, the failure's general message fills in, so the composed
        // text never ends in an empty cause.
        const QString why = o.detail.isEmpty() ? RadioFailureText(o.failure) : o.detail;
        o.detail = QStringLiteral("channel %1: not read back after %2: %3").arg(ch, doing, why);
        return o;
    }
    const QStringList differ = rig::ChannelDifferences(meant, *got);
    if (differ.isEmpty())
        return {};
    // For a clear, one phrase stands in for the list of fields that differ from the blank record.
    if (meant.blank)
        return failedWith(TRadioFailure::Mismatch, QStringLiteral("channel %1: not blank after %2").arg(ch, doing));
    // The verb follows the count: one field gives "name differs after writing", two give "name,
    // mode differ after writing".
    return failedWith(TRadioFailure::Mismatch,
                      QStringLiteral("channel %1: %2 %3 after %4")
                          .arg(ch, differ.join(QStringLiteral(", ")),
                               differ.size() == 1 ? QStringLiteral("differs") : QStringLiteral("differ"), doing));
}

// Checked, written, read back: the one way a channel is written.
TRadioOutcome writeChecked(TQVCIVPort& port, bool wasOpen, const rig::TMemoryChannel& channel)
{
    // A channel the table rejects fails as Invalid with the table's words, and nothing is sent.
    if (const QString error = rig::ChannelError(channel); !error.isEmpty())
        return failedWith(TRadioFailure::Invalid, error);
    // A blank record is cleared rather than written, so ClearChannel and a write of a blank
    // channel take the same path and the same read-back.
    const bool accepted = channel.blank ? port.ClearMemoryChannel(channel.number) : port.WriteMemoryChannel(channel);
    if (!accepted)
        return portFailure(port, wasOpen);
    // Even an accepted write counts only when the read-back matches; otherwise the outcome is
    // Mismatch or the read's own failure.
    return readBack(port, wasOpen, channel, channel.blank ? QStringLiteral("clearing") : QStringLiteral("writing"));
}

// For commands the link answers only with accepted or not: accepted is success, anything else is
// the port's failure.
TRadioOutcome setOutcome(TQVCIVPort& port, bool wasOpen, bool accepted)
{
    return accepted ? TRadioOutcome{} : portFailure(port, wasOpen);
}

}  // namespace

TRadioFuture<TRadioResult<rig::TMemoryChannel>> TRadio::ReadChannel(int number)
{
    using R = TRadioResult<rig::TMemoryChannel>;
    return Run<R>(Op::ReadChannel, [number](TQVCIVPort& port, bool wasOpen) {
        R r;
        // The number is checked before the port is touched, so an invalid number sends nothing.
        if (!rig::IsChannel(number)) {
            r.failure = TRadioFailure::Invalid;
            r.detail = notAChannel(number);
            return r;
        }
        std::optional<rig::TMemoryChannel> channel = port.ReadMemoryChannel(number);
        if (!channel) {
            // Only the outcome part is assigned, so a failed read leaves value as a
            // default-constructed channel.
            static_cast<TRadioOutcome&>(r) = portFailure(port, wasOpen);
            return r;
        }
        r.value = std::move(*channel);
        return r;
    });
}

TRadioFuture<TRadioOutcome> TRadio::WriteChannel(rig::TMemoryChannel channel)
{
    return Run<TRadioOutcome>(Op::WriteChannel, [channel = std::move(channel)](TQVCIVPort& port, bool wasOpen) {
        return writeChecked(port, wasOpen, channel);
    });
}

TRadioFuture<TRadioOutcome> TRadio::EditChannel(int number, std::function<void(rig::TMemoryChannel&)> edit)
{
    // Runs under Op::WriteChannel, so it makes stale what a write does; the read, the edit and the
    // write all happen inside this one job.
    return Run<TRadioOutcome>(Op::WriteChannel, [number, edit = std::move(edit)](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsChannel(number))
            return failedWith(TRadioFailure::Invalid, notAChannel(number));
        const std::optional<rig::TMemoryChannel> read = port.ReadMemoryChannel(number);
        if (!read)
            return portFailure(port, wasOpen);
        rig::TMemoryChannel edited = *read;
        // A null edit leaves the record as read, so it matches and nothing is sent.
        if (edit)
            edit(edited);
        // A changed number would send the edited record to a different channel than the one read.
        if (edited.number != number)
            return failedWith(
                TRadioFailure::Invalid,
                QStringLiteral("channel %1: an edit may not move it to another channel").arg(rig::ChannelText(number)));
        // Nothing changed: nothing to write, and nothing is sent.
        if (rig::ChannelDifferences(*read, edited).isEmpty())
            return TRadioOutcome{};
        return writeChecked(port, wasOpen, edited);
    });
}

TRadioFuture<TRadioOutcome> TRadio::ClearChannel(int number)
{
    return Run<TRadioOutcome>(Op::ClearChannel, [number](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsChannel(number))
            return failedWith(TRadioFailure::Invalid, notAChannel(number));
        rig::TMemoryChannel blank;
        blank.number = number;
        blank.blank = true;
        // Going through writeChecked, a clear is also read back and must come back blank.
        return writeChecked(port, wasOpen, blank);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SelectChannel(int number)
{
    return Run<TRadioOutcome>(Op::SelectChannel, [this, number](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsChannel(number))
            return failedWith(TRadioFailure::Invalid, notAChannel(number));
        // Sent, it may have left the VFOs whether or not its answer came.
        SetSelection(TVfoSelection::Unknown);
        // The tracked selection has already been forgotten, so a failure here still leaves it
        // Unknown.
        return setOutcome(port, wasOpen, port.SelectMemoryChannel(number));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SelectMemoryMode()
{
    return Run<TRadioOutcome>(Op::SelectMemoryMode, [this](TQVCIVPort& port, bool wasOpen) {
        // Forgotten before sending, as in SelectChannel.
        SetSelection(TVfoSelection::Unknown);
        return setOutcome(port, wasOpen, port.SelectMemoryMode());
    });
}

TRadioFuture<TRadioOutcome> TRadio::MemoryToVfo()
{
    return Run<TRadioOutcome>(Op::MemoryToVfo, [this](TQVCIVPort& port, bool wasOpen) {
        SetSelection(TVfoSelection::Unknown);
        return setOutcome(port, wasOpen, port.MemoryToVFO());
    });
}

TRadioFuture<TRadioOutcome> TRadio::VfoToMemory()
{
    // Unlike SelectChannel, SelectMemoryMode and MemoryToVfo, this leaves the tracked selection as
    // it is.
    return Run<TRadioOutcome>(
        Op::VfoToMemory, [](TQVCIVPort& port, bool wasOpen) { return setOutcome(port, wasOpen, port.VFOToMemory()); });
}

TRadioFuture<TRadioOutcome> TRadio::ClearSelectedChannel()
{
    return Run<TRadioOutcome>(Op::ClearSelectedChannel, [](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.ClearSelectedChannel());
    });
}
