// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's typed operations: each one job on the radio's thread, with the remembered
// values it makes stale said once, in the table below.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "radio/RadioJob.h"
#include "radio/RadioLine.h"
#include "radio/RadioText.h"
#include "radio/RawKeying.h"
#include "radio/TransmitGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

using Value = TRadio::Value;
using namespace radiojob;

namespace {

// One bit per remembered value, at the value's place in TRadio::Value; a value whose enumerator is
// 3 gives 1u << 3 = 8. The values must number fewer than 32 for the shift to fit a quint32.
constexpr quint32 bitOf(Value v)
{
    return 1u << static_cast<int>(v);
}
template <class... V>
constexpr quint32 mask(V... v)
{
    // Folds the values' bits together with OR, starting from 0, so a mask of no values is 0. A
    // mask of the values numbered 0 and 2 is 1 | 4 = 5.
    return (0u | ... | bitOf(v));
}

// The frequency both as text and in hertz: setting one makes the other stale too.
constexpr quint32 kFrequency = mask(Value::Frequency, Value::FrequencyHz);
constexpr quint32 kModes = mask(Value::Mode, Value::DataMode);
// What both VFOs hold: a selection or a swap changes which is which.
constexpr quint32 kVfos = kFrequency | kModes | mask(Value::TxFrequencyHz, Value::TxMode);
// A key change: the transmit state, and the meters that read differently on the air.
constexpr quint32 kKeyChange = mask(Value::Transmit, Value::SMeter, Value::PoMeter, Value::SwrMeter, Value::AlcMeter);
// The low kValueCount bits all set: five values would give 0x1F. Like bitOf, this needs
// kValueCount below 32.
constexpr quint32 kEverything = (1u << TRadio::kValueCount) - 1;

// One row of the table: an operation and the mask of values it makes stale.
struct OpRow {
    TRadio::Op op;
    quint32 stale;  // the remembered values it makes stale, from its asking to its end
};

// Which remembered values each operation makes stale: here and nowhere else.
constexpr OpRow kOps[] = {
    {TRadio::Op::Setup, 0},
    // Another port may hold another transceiver.
    {TRadio::Op::Connect, kEverything},
    {TRadio::Op::Disconnect, kKeyChange},
    {TRadio::Op::ApplySettings, kEverything},
    {TRadio::Op::RigOn, kEverything},
    {TRadio::Op::RigOff, kEverything},
    {TRadio::Op::SetFrequency, kFrequency},
    // The mode may switch the data mode off.
    {TRadio::Op::SetMode, kModes},
    {TRadio::Op::SetDataMode, mask(Value::DataMode)},
    {TRadio::Op::SetPower, mask(Value::Power)},
    {TRadio::Op::ReadMeter, 0},
    {TRadio::Op::ReadTransmit, 0},
    {TRadio::Op::ChangeBand, kFrequency | kModes},
    {TRadio::Op::StoreBand, 0},
    {TRadio::Op::SelectVfo, kVfos},
    {TRadio::Op::SwapVfos, kVfos},
    // A read by name that must select first counts as a selection (SelectVfo's row).
    {TRadio::Op::ReadVfoFrequency, 0},
    // Either VFO's: a VFO by name is the selected one or the other as the job finds it.
    {TRadio::Op::SetVfoFrequency, kFrequency | mask(Value::TxFrequencyHz)},
    {TRadio::Op::ReadVfoMode, 0},
    {TRadio::Op::SetVfoMode, kModes | mask(Value::TxMode)},
    {TRadio::Op::ReadSplit, 0},
    {TRadio::Op::SetSplit, mask(Value::Split)},
    {TRadio::Op::ReadKeyerSpeed, 0},
    {TRadio::Op::SetKeyerSpeed, 0},
    // Whatever the frame did, nothing remembered can be trusted after it.
    {TRadio::Op::Exchange, kEverything},
    {TRadio::Op::KeyChange, kKeyChange},
    // Added for the window. ApplySettingsOrClose as ApplySettings; the window's own opening of
    // a port is no set of anything, as it has always been to those who share its radio.
    {TRadio::Op::ApplySettingsOrClose, kEverything},
    {TRadio::Op::Open, 0},
    {TRadio::Op::ReadValue, 0},
    // Memory channels. What a channel holds is no remembered value. In memory mode the
    // reads of "the VFO" tell the channel, split and all; memory to VFO changes the VFO.
    {TRadio::Op::ReadChannel, 0},
    {TRadio::Op::WriteChannel, 0},
    {TRadio::Op::ClearChannel, 0},
    {TRadio::Op::SelectChannel, kVfos | mask(Value::Split)},
    {TRadio::Op::SelectMemoryMode, kVfos | mask(Value::Split)},
    {TRadio::Op::MemoryToVfo, kVfos | mask(Value::Split)},
    {TRadio::Op::VfoToMemory, 0},
    {TRadio::Op::ClearSelectedChannel, 0},
    // The controls: the meter reads differently behind another gain; the filter is part of
    // the mode's text.
    {TRadio::Op::ReadControl, 0},
    {TRadio::Op::SetGain, mask(Value::SMeter)},
    {TRadio::Op::SetControl, 0},
    {TRadio::Op::ReadFilterWidth, 0},
    {TRadio::Op::SetFilterWidth, 0},
    {TRadio::Op::SetFilter, kModes},
    {TRadio::Op::ReadRitOffset, 0},
    {TRadio::Op::SetRitOffset, 0},
    // The scope's settings are none of the remembered values.
    {TRadio::Op::ScopeOutput, 0},
    {TRadio::Op::SetScope, 0},
    {TRadio::Op::ReadScope, 0},
};
// One row per operation before Count. An operation added to TRadio::Op without a row here stops
// the build.
static_assert(std::size(kOps) == static_cast<size_t>(TRadio::Op::Count));

// Checked while compiling: row i names the operation numbered i. With the count above, this means
// no operation is left out, doubled or out of place.
constexpr bool tableInOrder()
{
    for (size_t i = 0; i < std::size(kOps); ++i)
        if (static_cast<size_t>(kOps[i].op) != i)
            return false;
    return true;
}
static_assert(tableInOrder(), "one row per operation, in the order of TRadio::Op");

}  // namespace

// A linear search of the table. An op with no row, such as Count, counts as making everything
// stale, so nothing remembered outlives it unchecked.
quint32 RadioStaleOf(TRadio::Op op)
{
    for (const OpRow& row : kOps)
        if (row.op == op)
            return row.stale;
    return kEverything;
}

namespace {

// Three two-digit decimal fields, zero-padded: code 3, data on and filter 2 give "030102".
// parseModeDataFilter reads this form back.
QString modeDataFilterText(const TVfoMode& m)
{
    return QStringLiteral("%1%2%3")
        .arg(m.code, 2, 10, QLatin1Char('0'))
        .arg(m.data ? 1 : 0, 2, 10, QLatin1Char('0'))
        .arg(m.filter, 2, 10, QLatin1Char('0'));
}

// "010102": mode, data mode, filter.
std::optional<TVfoMode> parseModeDataFilter(const QString& text)
{
    // Exactly six characters. "010102" splits into code 1, data 1 and filter 2.
    if (text.size() != 6)
        return std::nullopt;
    // Each field must parse as a number on its own; one non-digit in any pair rejects the whole
    // text.
    bool ok[3] = {};
    const int code = text.left(2).toInt(&ok[0]);
    const int data = text.mid(2, 2).toInt(&ok[1]);
    const int filter = text.right(2).toInt(&ok[2]);
    // The data field is 0 or 1, and the filter must be one that rig::IsFilter accepts. The mode
    // code is not checked against the modes here.
    if (!ok[0] || !ok[1] || !ok[2] || data > 1 || !rig::IsFilter(filter))
        return std::nullopt;
    return TVfoMode{static_cast<quint8>(code), data == 1, filter};
}

// A snapshot of the port's setup as the caller sees it: the default port, each listed port in
// order, the line settings and the read wait.
TPortSetup setupOf(const TQVCIVPort& port)
{
    TPortSetup s;
    s.defaultPort = port.DefaultComPort();
    for (int i = 0; i < port.PortCount(); ++i)
        s.ports << port.GetPort(i);
    s.lineSettings = port.ListComLines();
    s.readWaitMs = port.ReadWaitTime();
    return s;
}

}  // namespace

// Forwards to the table's lookup, so the table stays the only place that says what an operation
// makes stale.
quint32 TRadio::StaleOf(Op op)
{
    return RadioStaleOf(op);
}

// The text shown for each failure. None gives an empty string, and so does any value outside the
// enumerators, through the last return.
QString RadioFailureText(TRadioFailure failure)
{
    switch (failure) {
    case TRadioFailure::None: return QString();
    case TRadioFailure::NotConnected: return QStringLiteral("Communication is not open");
    case TRadioFailure::HungUp: return QStringLiteral("The port went away (hung up)");
    case TRadioFailure::NoAnswer: return QStringLiteral("no valid reply came in time");
    case TRadioFailure::Unclear: return QStringLiteral("the reply was broken off on the bus or came late");
    case TRadioFailure::Refused: return QStringLiteral("The transceiver refused the command");
    case TRadioFailure::Invalid: return QStringLiteral("Not a value the transceiver takes");
    case TRadioFailure::Mismatch: return QStringLiteral("What was read back differs from what was written");
    }
    return QString();
}

// Settings text that fails SettingsError is turned down before the port is touched, so the
// defaults stay as they were. Its row is 0, so nothing remembered is marked stale.
TRadioFuture<TRadioResult<TPortSetup>> TRadio::Setup(const QString& settingsText)
{
    return Run<TRadioResult<TPortSetup>>(Op::Setup, [settingsText](TQVCIVPort& port, bool) {
        if (!SettingsError(settingsText).isEmpty())
            return failed<TPortSetup>(TRadioFailure::Invalid);
        port.SetupDefaults(settingsText);
        return result(setupOf(port));
    });
}

TRadioFuture<TRadioResult<TConnectResult>> TRadio::Connect(const QString& path, const QString& settingsText)
{
    // ConnectPort tells how far it got through its stage. The result's own failure is set only
    // when Run catches ENotOpen.
    return Run<TRadioResult<TConnectResult>>(Op::Connect, [this, path, settingsText](TQVCIVPort& port, bool) {
        return result(ConnectPort(port, path, settingsText));
    });
}

// Connects in order: optional new defaults, then the device name, the old port closed, the
// selection forgotten, the new port opened and set up. Each failed step returns at once, with its
// stage and, where known, its cause.
TConnectResult TRadio::ConnectPort(TQVCIVPort& port, const QString& path, const QString& settingsText)
{
    TConnectResult c;
    // An empty settings text keeps the port's current defaults; Open passes one.
    if (!settingsText.isEmpty()) {
        // Bad text stops the connection before the old port is closed.
        if (const QString error = SettingsError(settingsText); !error.isEmpty()) {
            c.stage = TConnectResult::Stage::BadSettings;
            c.cause = error;
            return c;
        }
        port.SetupDefaults(settingsText);
    }
    // A relative path as the shell gave it: from the working folder.
    QString device = path.isEmpty() ? port.DefaultComPort() : path;
    // Only a relative name that exists as a file is made absolute. A name that names no file here
    // passes through as it was given.
    if (!device.isEmpty() && QFileInfo(device).isRelative() && QFileInfo::exists(device))
        device = QFileInfo(device).absoluteFilePath();
    c.device = device;
    // The name is recorded before the open, so it stands even when the open fails.
    SetPortName(device);
    // The scope is released while the old port is still in hand. It is forgotten only after that
    // port is closed.
    ReleaseScope(port);
    port.CloseComFile();
    ForgetScope();
    // Another transceiver, or one changed at its front panel meanwhile.
    SetSelection(TVfoSelection::Unknown);
    // The cause comes from the line's record of its last open failure and its error text.
    if (!port.OpenComFile(device)) {
        c.stage = TConnectResult::Stage::NotOpened;
        c.cause = OpenFailureCause(port.Line().lastOpenFailure(), port.Line().lastErrorText());
        return c;
    }
    // A port that opened but could not be set up is closed again, so it is not left open under
    // settings it never took.
    if (!port.SetupSerialPort()) {
        port.CloseComFile();
        c.stage = TConnectResult::Stage::NotSetUp;
        return c;
    }
    c.stage = TConnectResult::Stage::Open;
    // The scope's observers outlive a port: its output goes on at each opening.
    KeepScope(port);
    return c;
}

TRadioFuture<TRadioOutcome> TRadio::Disconnect()
{
    // Always a plain success: closing the port has no failure to report. Its row makes only the
    // key state and meters stale.
    return Run<TRadioOutcome>(Op::Disconnect, [this](TQVCIVPort& port, bool) {
        // A transmitter keyed here (PTT, CW, a client of the server) is not left keyed
        // behind a closed port.
        if (port.IsOpen() && TransmitMayBeOn(port))
            ReleaseKeyed(port);
        // The same order as in ConnectPort: release, close, forget.
        ReleaseScope(port);
        port.CloseComFile();
        ForgetScope();
        return TRadioOutcome{};
    });
}

TRadioFuture<TRadioResult<TPortSetup>> TRadio::ApplySettings(const QString& settingsText)
{
    // If the open port will not take the new line settings, this reports NoAnswer and leaves the
    // port open. ApplySettingsOrClose closes it in that case.
    return Run<TRadioResult<TPortSetup>>(Op::ApplySettings, [settingsText](TQVCIVPort& port, bool) {
        if (!SettingsError(settingsText).isEmpty())
            return failed<TPortSetup>(TRadioFailure::Invalid);
        port.SetupDefaults(settingsText);
        // The open line takes the new bit rate and format at once.
        if (port.IsOpen() && !port.SetupSerialPort())
            return failed<TPortSetup>(TRadioFailure::NoAnswer);
        return result(setupOf(port));
    });
}

QString TRadio::SettingsError(const QString& text)
{
    // An empty string means the text is acceptable, as every caller here checks with isEmpty().
    return TQVCIVPort::SettingsError(text);
}

TRadioFuture<TRadioOutcome> TRadio::RigOn()
{
    // setOutcome turns the link's false into the failure the port's state tells of.
    return Run<TRadioOutcome>(Op::RigOn,
                              [](TQVCIVPort& port, bool wasOpen) { return setOutcome(port, wasOpen, port.RigON()); });
}

TRadioFuture<TRadioOutcome> TRadio::RigOff()
{
    return Run<TRadioOutcome>(Op::RigOff,
                              [](TQVCIVPort& port, bool wasOpen) { return setOutcome(port, wasOpen, port.RigOFF()); });
}

TRadioFuture<TRadioOutcome> TRadio::SetFrequency(const QString& tensOfHz)
{
    // The frequency as text in tens of hertz, passed to the link as given.
    return Run<TRadioOutcome>(Op::SetFrequency, [tensOfHz](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.SetFrequency(tensOfHz));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetFrequencyHz(qint64 hz)
{
    return Run<TRadioOutcome>(Op::SetFrequency, [hz](TQVCIVPort& port, bool wasOpen) {
        // Both ends are allowed: 0 and kMaxFrequencyHz are sent. Anything outside is Invalid, and
        // no frame goes out.
        if (hz < 0 || hz > TQVCIVPort::kMaxFrequencyHz)
            return outcome(TRadioFailure::Invalid);
        return setOutcome(port, wasOpen, port.SetFrequencyHz(hz));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetMode(const QString& modeText)
{
    // Its row marks the data mode stale too, since a mode change may turn it off.
    return Run<TRadioOutcome>(Op::SetMode, [modeText](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.SetCurrentMode(modeText));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetDataMode(const QString& dataText)
{
    return Run<TRadioOutcome>(Op::SetDataMode, [dataText](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.SetDataMode(dataText));
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetPower(const QString& powerText)
{
    return Run<TRadioOutcome>(Op::SetPower, [powerText](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.SetPower(powerText));
    });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadMeter(rig::Meter meter)
{
    // A negative level is the link's sign of failure. Otherwise the level is remembered by meter
    // and returned.
    return Run<TRadioResult<int>>(Op::ReadMeter, [this, meter](TQVCIVPort& port, bool wasOpen) {
        const int level = port.ReadMeter(rig::MeterOf(meter).sub);
        if (level < 0)
            return failed<int>(FailureOf(port, wasOpen));
        switch (meter) {
        // The S meter is kept as four zero-padded digits, so 120 becomes "0120". The other meters
        // are kept as plain numbers.
        case rig::Meter::S: Remember(Value::SMeter, QStringLiteral("%1").arg(level, 4, 10, QLatin1Char('0'))); break;
        case rig::Meter::Po: Remember(Value::PoMeter, QString::number(level)); break;
        case rig::Meter::Swr: Remember(Value::SwrMeter, QString::number(level)); break;
        case rig::Meter::Alc: Remember(Value::AlcMeter, QString::number(level)); break;
        // Count is no meter. Its level is returned but not remembered.
        case rig::Meter::Count: break;
        }
        return result(level);
    });
}

TRadioFuture<TRadioResult<bool>> TRadio::ReadTransmitting()
{
    return Run<TRadioResult<bool>>(Op::ReadTransmit, [this](TQVCIVPort& port, bool wasOpen) {
        // An empty answer is failure. Any other text is remembered as it came, and only "01" reads
        // as transmitting.
        const QString t = port.GetTransmit();
        if (t.isEmpty())
            return failed<bool>(FailureOf(port, wasOpen));
        Remember(Value::Transmit, t);
        return result(t == u"01");
    });
}

TRadioFuture<TRadioOutcome> TRadio::ChangeBand(const QString& band, const QString& reg)
{
    return Run<TRadioOutcome>(Op::ChangeBand, [band, reg](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.ChangeBand(band, reg));
    });
}

TRadioFuture<TRadioOutcome> TRadio::StoreBand(const QString& band, const QString& reg, const QString& freq,
                                              const QString& mode)
{
    // Writing the band stack changes nothing remembered, so its row is 0.
    return Run<TRadioOutcome>(Op::StoreBand, [band, reg, freq, mode](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.UpdateBandStack(band, reg, freq, mode));
    });
}

// ---- The VFOs ----

namespace {

// Whether `vfo` is the unselected one, against a known selection; nothing when the
// selection must be made first.
std::optional<bool> unselectedOf(TVfoRef vfo, TVfoSelection selection)
{
    // Selected and Unselected need no knowledge of the selection. A names the unselected VFO only
    // when B is selected, and B only when A is. For A or B with the selection Unknown, the answer
    // is nothing, so the caller must select first.
    switch (vfo) {
    case TVfoRef::Selected: return false;
    case TVfoRef::Unselected: return true;
    case TVfoRef::A:
        if (selection == TVfoSelection::Unknown)
            return std::nullopt;
        return selection == TVfoSelection::B;
    case TVfoRef::B:
        if (selection == TVfoSelection::Unknown)
            return std::nullopt;
        return selection == TVfoSelection::A;
    }
    // Reached only for a value outside the enumerators; it is treated like an unknown selection.
    return std::nullopt;
}

}  // namespace

TRadioFuture<TRadioOutcome> TRadio::SelectVfo(TVfoRef vfo)
{
    // Selected and Unselected already name a VFO as it stands: success, with no frame sent.
    return Run<TRadioOutcome>(Op::SelectVfo, [this, vfo](TQVCIVPort& port, bool wasOpen) {
        if (vfo != TVfoRef::A && vfo != TVfoRef::B)
            return TRadioOutcome{};
        const bool toB = vfo == TVfoRef::B;
        // Sent even when it is the one selected last: the front panel may have changed it.
        if (toB ? port.SelectVFOB() : port.SelectVFOA()) {
            // What is remembered follows what the transceiver accepted.
            SetSelection(toB ? TVfoSelection::B : TVfoSelection::A);
            return TRadioOutcome{};
        }
        const TRadioFailure f = FailureOf(port, wasOpen);
        // Unanswered, it may have been done or not.
        if (f != TRadioFailure::Refused)
            SetSelection(TVfoSelection::Unknown);
        return outcome(f);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SwapVfos()
{
    // This overload of the job ends its mark itself, before the reads below, so the values it
    // reads back count as fresh.
    return Run<TRadioOutcome>(Op::SwapVfos, [this](TQVCIVPort& port, bool wasOpen, SetMark& mark) {
        const bool swapped = port.SwapVFO();
        const TRadioOutcome o = swapped ? TRadioOutcome{} : outcome(FailureOf(port, wasOpen));
        mark.End();
        // Whatever its reply said, both VFOs as they are now.
        if (o.failure != TRadioFailure::Refused && port.IsOpen()) {
            ReadAndRemember(port, Value::FrequencyHz);
            ReadQuicklyAndRemember(port, Value::Mode);
            ReadAndRemember(port, Value::TxFrequencyHz);
            ReadAndRemember(port, Value::TxMode);
        }
        return o;
    });
}

TRadio::VfoPlace TRadio::ReachVfo(TQVCIVPort& port, TVfoRef vfo)
{
    // With a known selection, no frame is needed: A while B is selected gives Unselected. With the
    // selection Unknown, A is selected and then counts as Selected.
    if (const auto unselected = unselectedOf(vfo, SelectedVfo()))
        return *unselected ? VfoPlace::Unselected : VfoPlace::Selected;
    const bool toB = vfo == TVfoRef::B;
    // A failed select leaves it unclear which VFO is in use, so the selection becomes Unknown.
    if (!(toB ? port.SelectVFOB() : port.SelectVFOA())) {
        SetSelection(TVfoSelection::Unknown);
        return VfoPlace::NotReached;
    }
    SetSelection(toB ? TVfoSelection::B : TVfoSelection::A);
    return VfoPlace::Selected;
}

TRadioFuture<TRadioResult<qint64>> TRadio::ReadVfoFrequencyHz(TVfoRef vfo)
{
    // Chosen on the caller's thread from the selection as it stands then. A read that may have to
    // select is marked as SelectVfo, so both VFOs' values count as stale while it runs.
    const Op op = unselectedOf(vfo, SelectedVfo()) ? Op::ReadVfoFrequency : Op::SelectVfo;
    return Run<TRadioResult<qint64>>(op, [this, vfo](TQVCIVPort& port, bool wasOpen) {
        const VfoPlace place = ReachVfo(port, vfo);
        if (place == VfoPlace::NotReached)
            return failed<qint64>(FailureOf(port, wasOpen));
        const bool unselected = place == VfoPlace::Unselected;
        // A negative frequency is the link's sign of failure.
        const qint64 hz = port.GetVFOFrequencyHz(unselected);
        if (hz < 0)
            return failed<qint64>(FailureOf(port, wasOpen));
        // The unselected VFO is kept as the transmit frequency and the selected one as the
        // frequency. The selected one is also kept in tens of hertz: 14074000 becomes "1407400".
        // Below 10 Hz the tens form is not updated.
        Remember(unselected ? Value::TxFrequencyHz : Value::FrequencyHz, QString::number(hz));
        if (!unselected && hz >= 10)
            Remember(Value::Frequency, QString::number(hz / 10));
        return result(hz);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetVfoFrequencyHz(TVfoRef vfo, qint64 hz)
{
    return Run<TRadioOutcome>(Op::SetVfoFrequency, [this, vfo, hz](TQVCIVPort& port, bool wasOpen) {
        // The range is checked before ReachVfo, so an invalid value never selects a VFO.
        if (hz < 0 || hz > TQVCIVPort::kMaxFrequencyHz)
            return outcome(TRadioFailure::Invalid);
        const VfoPlace place = ReachVfo(port, vfo);
        if (place == VfoPlace::NotReached)
            return outcome(FailureOf(port, wasOpen));
        const bool unselected = place == VfoPlace::Unselected;
        // The VFO in use by the frequency command, as the form's sets are.
        const bool set = unselected ? port.SetVFOFrequencyHz(true, hz) : port.SetFrequencyHz(hz);
        return set ? TRadioOutcome{} : outcome(FailureOf(port, wasOpen));
    });
}

TRadioFuture<TRadioResult<TVfoMode>> TRadio::ReadVfoMode(TVfoRef vfo)
{
    const Op op = unselectedOf(vfo, SelectedVfo()) ? Op::ReadVfoMode : Op::SelectVfo;
    return Run<TRadioResult<TVfoMode>>(op, [this, vfo](TQVCIVPort& port, bool wasOpen) {
        const VfoPlace place = ReachVfo(port, vfo);
        if (place == VfoPlace::NotReached)
            return failed<TVfoMode>(FailureOf(port, wasOpen));
        const bool unselected = place == VfoPlace::Unselected;
        const QString text = port.GetVFOMode(unselected);
        if (text.isEmpty())
            return failed<TVfoMode>(FailureOf(port, wasOpen));
        // Text that came but does not parse counts as no valid answer.
        const auto mode = parseModeDataFilter(text);
        if (!mode)
            return failed<TVfoMode>(TRadioFailure::NoAnswer);
        // The unselected VFO's text is kept whole. The selected one is split: "030102" gives Mode
        // "0302" (code and filter) and DataMode "0102". With data off, DataMode is "0000".
        if (unselected) {
            Remember(Value::TxMode, text);
        } else {
            Remember(Value::Mode, text.left(2) + text.right(2));
            Remember(Value::DataMode, mode->data ? text.mid(2, 2) + text.right(2) : QStringLiteral("0000"));
        }
        return result(*mode);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetVfoMode(TVfoRef vfo, TVfoMode mode)
{
    return Run<TRadioOutcome>(Op::SetVfoMode, [this, vfo, mode](TQVCIVPort& port, bool wasOpen) {
        const rig::ModeRow* row = rig::ModeByCode(mode.code);
        // The code must be a known mode, data may be asked only of a mode that takes it, and the
        // filter is 0 or a valid one. Any of these failing is Invalid, before any frame.
        if (!row || (mode.data && !row->takesData) || (mode.filter != 0 && !rig::IsFilter(mode.filter)))
            return outcome(TRadioFailure::Invalid);
        const VfoPlace place = ReachVfo(port, vfo);
        if (place == VfoPlace::NotReached)
            return outcome(FailureOf(port, wasOpen));
        const bool unselected = place == VfoPlace::Unselected;
        TVfoMode m = mode;
        // Filter 0 keeps the VFO's current filter. Code 3 without data, on a VFO that reads
        // "010002", is sent as "030002". A read that fails or does not parse fails the set.
        if (m.filter == 0) {
            const auto had = parseModeDataFilter(port.GetVFOMode(unselected));
            if (!had)
                return outcome(FailureOf(port, wasOpen));
            m.filter = had->filter;
        }
        return setOutcome(port, wasOpen, port.SetVFOMode(unselected, modeDataFilterText(m)));
    });
}

TRadioFuture<TRadioResult<bool>> TRadio::ReadSplit()
{
    return Run<TRadioResult<bool>>(Op::ReadSplit, [this](TQVCIVPort& port, bool wasOpen) {
        // A negative answer is failure. 0 is remembered as "00" and gives false, and 1 as "01" and
        // gives true.
        const int split = port.GetSplit();
        if (split < 0)
            return failed<bool>(FailureOf(port, wasOpen));
        Remember(Value::Split, split ? QStringLiteral("01") : QStringLiteral("00"));
        return result(split == 1);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetSplit(bool on)
{
    return Run<TRadioOutcome>(
        Op::SetSplit, [on](TQVCIVPort& port, bool wasOpen) { return setOutcome(port, wasOpen, port.SetSplit(on)); });
}

TRadioFuture<TRadioResult<int>> TRadio::ReadKeyerSpeed()
{
    return Run<TRadioResult<int>>(Op::ReadKeyerSpeed, [](TQVCIVPort& port, bool wasOpen) {
        // A negative speed is failure. Reading changes nothing remembered.
        const int wpm = port.GetKeyerSpeed();
        return wpm < 0 ? failed<int>(FailureOf(port, wasOpen)) : result(wpm);
    });
}

TRadioFuture<TRadioOutcome> TRadio::SetKeyerSpeed(int wpm)
{
    return Run<TRadioOutcome>(Op::SetKeyerSpeed, [wpm](TQVCIVPort& port, bool wasOpen) {
        // Both limits of the transceiver's range are allowed; outside them it is Invalid, and no
        // frame goes out.
        if (wpm < rig::Transceiver().lowestWpm || wpm > rig::Transceiver().highestWpm)
            return outcome(TRadioFailure::Invalid);
        return setOutcome(port, wasOpen, port.SetKeyerSpeed(wpm));
    });
}

TRadioFuture<TRadioResult<QString>> TRadio::Exchange(const QString& frameHex, int replyBytes)
{
    return Run<TRadioResult<QString>>(Op::Exchange, [this, frameHex, replyBytes](TQVCIVPort& port, bool wasOpen) {
        // A hex frame takes two characters per byte, so it may be up to twice the buffer's size in
        // characters. The reply may be from 0 up to the whole buffer.
        if (replyBytes < 0 || replyBytes > TQVCIVPort::kBufferSize || frameHex.size() > 2 * TQVCIVPort::kBufferSize)
            return failed<QString>(TRadioFailure::Invalid);
        // Counted as keyed before it is sent, as the link counts its own: a lost reply may
        // still have keyed it. With no port nothing goes out.
        if (port.IsOpen())
            NoteRawKeying(RawKeyingOf(frameHex));
        if (!port.SendReceiveOnce(frameHex, replyBytes))
            return failed<QString>(FailureOf(port, wasOpen));
        // A reply size of 0 asks for no reply, and the result is then an empty string.
        return result(replyBytes == 0 ? QString() : port.RxBufferToString());
    });
}

// ---- The transmitter, for the guard ----

TTransmitGuard& TRadio::Transmitter()
{
    // The guard must exist for as long as the radio does; the reference is taken without a check.
    return *fGuard;
}

TRadioFuture<TRadioOutcome> TRadio::KeyDown()
{
    // Its row marks the key state and the on-air meters stale.
    return Run<TRadioOutcome>(Op::KeyChange, [](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, port.SetTransmit(true));
    });
}

TRadioFuture<TRadioOutcome> TRadio::ReleaseTransmitter()
{
    return Run<TRadioOutcome>(Op::KeyChange, [this](TQVCIVPort& port, bool wasOpen) {
        // The same release that Disconnect uses before it closes a keyed port.
        return setOutcome(port, wasOpen, ReleaseKeyed(port));
    });
}

TRadioFuture<TRadioResult<int>> TRadio::SendCWText(const QString& text)
{
    // The value is the speed used to time the keying, even when sending fails, so the caller can
    // still count. An unknown speed counts as the slowest.
    return Run<TRadioResult<int>>(Op::KeyChange, [text](TQVCIVPort& port, bool wasOpen) {
        if (!TQVCIVPort::IsCWText(text))
            return failed<int>(TRadioFailure::Invalid);
        // The keying time is counted at the keyer's speed; unknown, at its slowest.
        int wpm = port.GetKeyerSpeed();
        if (wpm < 0)
            wpm = rig::Transceiver().lowestWpm;
        TRadioResult<int> r;
        r.value = wpm;
        if (!port.SendCW(text))
            r.failure = FailureOf(port, wasOpen);
        return r;
    });
}

TRadioFuture<TRadioOutcome> TRadio::StopKeyer()
{
    return Run<TRadioOutcome>(Op::KeyChange, [this](TQVCIVPort& port, bool wasOpen) {
        return setOutcome(port, wasOpen, StopKeyerNow(port));
    });
}

TRadioFuture<void> TRadio::ForgetKeyer()
{
    // Submitted directly, not through Run: no stale mark, and an ENotOpen is not turned into a
    // result.
    return Submit([](TQVCIVPort& port) { port.ForgetCW(); });
}

TRadioFuture<TRadioResult<QString>> TRadio::ReadValue(Value v)
{
    return Run<TRadioResult<QString>>(Op::ReadValue, [this, v](TQVCIVPort& port, bool wasOpen) {
        TRadioResult<QString> r;
        // A read that failed gives FailureText(v) as its value. That text is kept as the value,
        // and the failure is added beside it.
        r.value = ReadAndRemember(port, v);
        if (r.value == FailureText(v))
            r.failure = FailureOf(port, wasOpen);
        return r;
    });
}

// ---- Added for the window ----

TRadioFuture<TRadioResult<TAppliedSettings>> TRadio::ApplySettingsOrClose(const QString& settingsText)
{
    // Like ApplySettings, except that a line that will not take the new settings is closed and
    // reported closed, with NoAnswer. The device name is taken before any close, and the setup is
    // returned either way.
    return Run<TRadioResult<TAppliedSettings>>(Op::ApplySettingsOrClose, [settingsText](TQVCIVPort& port, bool) {
        if (!SettingsError(settingsText).isEmpty())
            return failed<TAppliedSettings>(TRadioFailure::Invalid);
        port.SetupDefaults(settingsText);
        TAppliedSettings a;
        a.device = port.DeviceName();
        TRadioFailure failure = TRadioFailure::None;
        // The open line takes the new bit rate and format at once, or is closed.
        if (port.IsOpen() && !port.SetupSerialPort()) {
            port.CloseComFile();
            a.closed = true;
            failure = TRadioFailure::NoAnswer;
        }
        a.setup = setupOf(port);
        TRadioResult<TAppliedSettings> r = result(a);
        r.failure = failure;
        return r;
    });
}

TRadioFuture<TRadioResult<TConnectResult>> TRadio::Open(const QString& path)
{
    // Empty settings text, so the port opens under its current defaults.
    return Run<TRadioResult<TConnectResult>>(
        Op::Open, [this, path](TQVCIVPort& port, bool) { return result(ConnectPort(port, path, {})); });
}

// ---- For the network server, added with its move onto the typed operations ----

TRadioFailure RadioFailureOf(const std::exception_ptr& error)
{
    // The error must not be null, since std::rethrow_exception requires an exception. ENotOpen
    // gives NotConnected; every other exception gives NoAnswer.
    try {
        std::rethrow_exception(error);
    } catch (const ENotOpen&) {
        return TRadioFailure::NotConnected;
    } catch (...) {
        return TRadioFailure::NoAnswer;
    }
}

bool IsRadioCWText(const QString& text)
{
    // The same test that SendCWText applies, for callers outside the radio.
    return TQVCIVPort::IsCWText(text);
}
