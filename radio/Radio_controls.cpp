// SPDX-License-Identifier: GPL-3.0-or-later
// The receive and transmit controls as typed operations: each one job, its checks made
// before anything goes out, from the capabilities table.
#include "radio/Radio.h"
#include "radio/RadioJob.h"

using namespace radiojob;

namespace {

// The transceiver's capability table, against which every check in this file is made before
// anything goes out.
const rig::ControlsTable& controls()
{
    return rig::Transceiver().controls;
}

// The gains ahead of the meter: a change of one makes the S-meter read otherwise.
bool movesMeter(rig::TControl control)
{
    // Setting one of these runs under Op::SetGain instead of Op::SetControl, so it makes stale
    // what that row of the table names.
    return control == rig::TControl::Preamp || control == rig::TControl::Attenuator || control == rig::TControl::Agc;
}

// The current mode's code, read in the job that needs it; -1 on failure.
int modeCodeOf(TQVCIVPort& port)
{
    // The first two of the four characters are read as hex: "0301" gives 3, and "0G01" fails to
    // parse and gives -1.
    const QString mode = port.GetCurrentMode();
    // Any other length, an empty text included, gives -1 without parsing.
    if (mode.size() != 4)
        return -1;
    bool ok = false;
    const int code = mode.left(2).toInt(&ok, 16);
    return ok ? code : -1;
}

}  // namespace

TRadioFuture<TRadioResult<int>> TRadio::ReadControl(rig::TControl control)
{
    return Run<TRadioResult<int>>(Op::ReadControl, [control](TQVCIVPort& port, bool wasOpen) {
        // A control the table has no row for fails as Invalid and nothing is sent.
        if (!controls().row(control))
            return failed<int>(TRadioFailure::Invalid);
        const int value = port.ReadControl(control);
        // A negative value from the link marks a failed read, and the port's state then says which
        // failure it was.
        return value < 0 ? failed<int>(FailureOf(port, wasOpen)) : result(value);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetControl(rig::TControl control, int value)
{
    // The op, and so what is made stale, is chosen when the call is made, not inside the job.
    return Run<TRadioOutcome>(movesMeter(control) ? Op::SetGain : Op::SetControl,
                              [control, value](TQVCIVPort& port, bool wasOpen) {
                                  const rig::ControlRow* row = controls().row(control);
                                  // Both the row and the value must pass; if either fails, nothing
                                  // goes out.
                                  if (!row || !row->allows(value))
                                      return outcome(TRadioFailure::Invalid);
                                  return setOutcome(port, wasOpen, port.SetControl(control, value));
                              });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadFilterWidthHz()
{
    return Run<TRadioResult<int>>(Op::ReadFilterWidth, [](TQVCIVPort& port, bool wasOpen) {
        // Widths depend on the mode, so the mode is read first, in the same job.
        const int mode = modeCodeOf(port);
        if (mode < 0)
            return failed<int>(FailureOf(port, wasOpen));
        // A mode with no widths in the table is Invalid, and the width is not asked for.
        if (!controls().takesWidth(static_cast<quint8>(mode)))
            return failed<int>(TRadioFailure::Invalid);
        const int index = port.GetFilterWidthIndex();
        if (index < 0)
            return failed<int>(FailureOf(port, wasOpen));
        const int hz = controls().widthHz(static_cast<quint8>(mode), index);
        // An index the mode has no width for: a reply this program cannot use.
        return hz < 0 ? failed<int>(TRadioFailure::NoAnswer) : result(hz);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetFilterWidthHz(int hz)
{
    return Run<TRadioOutcome>(Op::SetFilterWidth, [hz](TQVCIVPort& port, bool wasOpen) {
        // A width of zero or less fails before even the mode is read.
        if (hz <= 0)
            return outcome(TRadioFailure::Invalid);
        const int mode = modeCodeOf(port);
        if (mode < 0)
            return outcome(FailureOf(port, wasOpen));
        // The width is looked up for the current mode; a width that mode lacks fails as Invalid
        // after only the mode has been read.
        const int index = controls().widthIndex(static_cast<quint8>(mode), hz);
        if (index < 0)
            return outcome(TRadioFailure::Invalid);
        return setOutcome(port, wasOpen, port.SetFilterWidthIndex(index));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetFilter(int filter)
{
    return Run<TRadioOutcome>(Op::SetFilter, [filter](TQVCIVPort& port, bool wasOpen) {
        if (!rig::IsFilter(filter))
            return outcome(TRadioFailure::Invalid);
        return setOutcome(port, wasOpen, port.SetFilter(filter));
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadRitOffsetHz()
{
    return Run<TRadioResult<int>>(Op::ReadRitOffset, [](TQVCIVPort& port, bool wasOpen) {
        const std::optional<int> hz = port.GetRitOffsetHz();
        // An empty optional means the read failed, and the port's state says how.
        return hz ? result(*hz) : failed<int>(FailureOf(port, wasOpen));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetRitOffsetHz(int hz)
{
    return Run<TRadioOutcome>(Op::SetRitOffset, [hz](TQVCIVPort& port, bool wasOpen) {
        // The offset range comes from the table, so an offset outside it is never sent.
        if (!controls().offsetInRange(hz))
            return outcome(TRadioFailure::Invalid);
        return setOutcome(port, wasOpen, port.SetRitOffsetHz(hz));
    });
}

TRadioFuture<TRadioOutcome> TRadio::TuneAntenna()
{
    // Tuning runs under Op::KeyChange, so it makes stale the same values a key change does.
    return Run<TRadioOutcome>(
        Op::KeyChange, [](TQVCIVPort& port, bool wasOpen) { return setOutcome(port, wasOpen, port.StartTuning()); });
}
