// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/PanelControls.h"

#include "radio/TransmitGuard.h"
#include "window/HandlerRunner.h"
#include "window/ReceiveGroup.h"
#include "window/TransmitControls.h"

#include <QFuture>

namespace {
using rig::TControl;
using SettingRead = TRadio::SettingRead;
using Kind = SettingRead::Kind;

// Binds the panel's Receive and Transmit groups to the radio. A group's signal becomes a Change,
// which queues at most one Send per setting; that Send takes the newest waiting value, sets it,
// reports any failure and reads the setting back. Each setting has a change counter in fChanges
// that every read notes when it is asked, so ReadOne and Show drop a result whose counter moved or
// whose setting still has a value waiting. ReadAll runs when the panel becomes open and connected
// and after a mode or band change, while NextReads gives the read-out kPerTurn settings a tick in
// rotation.
const rig::ControlsTable& controls()
{
    return rig::Transceiver().controls;
}

// A read of one control with no value yet, the form the read-out fills in and the key maps use.
SettingRead control(TControl c)
{
    return SettingRead{Kind::Control, c, std::nullopt};
}

// "0101": mode 01, FIL1; -1 for either when the text is no mode.
int ModeCodeOf(const QString& modeHex)
{
    bool ok = false;
    // Only a four-character text parses: "0101" gives the hex of "01", 1, while "010" or "zz01"
    // give -1.
    const int code = modeHex.size() == 4 ? modeHex.left(2).toInt(&ok, 16) : -1;
    return ok ? code : -1;
}

int FilterOf(const QString& modeHex)
{
    bool ok = false;
    // The last two characters as hex: "0103" gives filter 3.
    const int filter = modeHex.size() == 4 ? modeHex.mid(2, 2).toInt(&ok, 16) : -1;
    return ok ? filter : -1;
}

bool ShownByTransmitGroup(TControl c)
{
    // Every other control is shown by the Receive group.
    return c == TControl::Tuner || c == TControl::Compressor || c == TControl::CompLevel || c == TControl::Vox;
}
}  // namespace

// The object is a child of the receive group, so Qt deletes it with that group.
TPanelControls::TPanelControls(TRadio& radio, THandlerRunner& runner, TReceiveGroup& receive,
                               TTransmitControls& transmit, Queue queue, ErrorSink error, QObject* keyer)
    : QObject(&receive), fRadio(radio), fRunner(runner), fReceive(&receive), fTransmit(&transmit),
      fQueue(std::move(queue)), fError(std::move(error)), fKeyer(keyer)
{
    setObjectName(QStringLiteral("PanelControls"));
    // Both groups' controls go through Change, so repeated choices of one control send only the
    // newest value.
    auto change = [this](TControl c, int value) { Change(control(c), value); };
    connect(&receive, &TReceiveGroup::controlChosen, this, change);
    connect(&transmit, &TTransmitControls::controlChosen, this, change);
    connect(&receive, &TReceiveGroup::widthChosen, this, [this](int hz) {
        Change(SettingRead{Kind::FilterWidthIndex, {}, std::nullopt}, hz);
    });
    connect(&receive, &TReceiveGroup::ritOffsetChosen, this, [this](int hz) {
        Change(SettingRead{Kind::RitOffsetHz, {}, std::nullopt}, hz);
    });
    // Filter and notch skip Change: each choice queues its own handler, and nothing is queued
    // while disconnected.
    connect(&receive, &TReceiveGroup::filterChosen, this, [this](int filter) {
        if (fConnected)
            fQueue([this, filter] { return ChangeFilter(filter); });
    });
    connect(&receive, &TReceiveGroup::notchChosen, this, [this](int notch) {
        if (fConnected)
            fQueue([this, notch] { return ChangeNotch(notch); });
    });
    connect(&transmit, &TTransmitControls::tuningRequested, this, [this] { StartTuning(); });
}

const std::vector<SettingRead>& TPanelControls::Settings()
{
    static const std::vector<SettingRead> all = {
        SettingRead{Kind::FilterWidthIndex, {}, std::nullopt},
        control(TControl::PbtInner),
        control(TControl::PbtOuter),
        control(TControl::RitOn),
        control(TControl::XitOn),
        SettingRead{Kind::RitOffsetHz, {}, std::nullopt},
        control(TControl::Preamp),
        control(TControl::Attenuator),
        control(TControl::Agc),
        control(TControl::NoiseBlanker),
        control(TControl::NbLevel),
        control(TControl::NoiseReduction),
        control(TControl::NrLevel),
        control(TControl::AutoNotch),
        control(TControl::ManualNotch),
        control(TControl::NotchPosition),
        control(TControl::Tuner),
        control(TControl::Compressor),
        control(TControl::CompLevel),
        control(TControl::Vox),
    };
    return all;
}

int TPanelControls::KeyOf(const SettingRead& s)
{
    // Controls are keyed by their enum value, and the two typed reads by 1000 and 1001; these keys
    // index fPending, fChanges and fReadoutAsked.
    switch (s.kind) {
    case Kind::Control: return static_cast<int>(s.control);
    case Kind::FilterWidthIndex: return 1000;
    case Kind::RitOffsetHz: return 1001;
    }
    return -1;
}

QString TPanelControls::Title(const SettingRead& s) const
{
    switch (s.kind) {
    case Kind::Control:
        // A control with no row in the table falls through to the generic title.
        if (const rig::ControlRow* row = controls().row(s.control))
            return QString::fromUtf8(row->title.data(), static_cast<qsizetype>(row->title.size()));
        break;
    case Kind::FilterWidthIndex: return tr("The filter width");
    case Kind::RitOffsetHz: return tr("The RIT offset");
    }
    return tr("The setting");
}

void TPanelControls::SetActive(bool open, bool connected)
{
    // Only the step into open and connected reads everything: SetActive(true, true) twice reads
    // once.
    const bool was = fOpen && fConnected;
    fOpen = open;
    fConnected = connected;
    if (fReceive)
        fReceive->setConnected(connected);
    if (fTransmit)
        fTransmit->setConnected(connected);
    // What waited was meant for a port that is gone.
    if (!connected)
        fPending.clear();
    if (!was && open && connected)
        ReadAll();
}

void TPanelControls::NoteMode(const QString& modeHex)
{
    // Text that is no mode is ignored entirely, and fModeHex keeps the last good one.
    const int code = ModeCodeOf(modeHex);
    if (code < 0 || !fReceive)
        return;
    fReceive->showFilter(FilterOf(modeHex));
    fReceive->showModeCode(code);
    // The first mode seen is no change, so start-up does not read everything twice; "0101" to
    // "0102" is a change of filter.
    const bool changed = !fModeHex.isEmpty() && modeHex != fModeHex;
    fModeHex = modeHex;
    // Another mode or filter has settings of its own: the width, the passband, the AGC.
    // The width of the one before is not this one's: none shows until it is read.
    if (changed)
        fReceive->showWidthHz(0);
    if (changed && fOpen && fConnected)
        ReadAll();
}

void TPanelControls::NoteBand(int band)
{
    // fBand starts at -1, so the first band noted never counts as a change.
    const bool changed = fBand >= 0 && band != fBand;
    fBand = band;
    // The transceiver keeps the preamp, attenuator and more per band.
    if (changed && fOpen && fConnected)
        ReadAll();
}

void TPanelControls::ReadAll()
{
    // The mode first: its filter, and the widths it has (ValueSeen brings it to NoteMode).
    (void)fRadio.Read(TRadio::Value::Mode);
    // Each setting is its own read, so a slow one delays none of the others.
    for (const SettingRead& s : Settings())
        ReadOne(s);
}

void TPanelControls::ReadOne(const SettingRead& s)
{
    const int key = KeyOf(s);
    // The change count when the read is asked; the result shows only if it is still the same when
    // the read ends.
    const quint64 asked = fChanges[key];
    auto show = [this, s, key, asked](const QFuture<TRadioResult<int>>& f) {
        // A read asked before the operator's change tells what it was before it.
        if (f.resultCount() == 0 || fChanges[key] != asked || fPending.count(key))
            return;
        const TRadioResult<int> r = f.result();
        if (r.ok())
            Show(s, r.value);
        else if (s.kind == Kind::FilterWidthIndex && r.failure == TRadioFailure::Invalid && fReceive)
            fReceive->showWidthHz(0);  // a mode of fixed widths
    };
    switch (s.kind) {
    // With this as the context, the result is dropped once this object is gone.
    case Kind::Control: fRadio.ReadControl(s.control).OnFinished(this, show); break;
    case Kind::FilterWidthIndex: fRadio.ReadFilterWidthHz().OnFinished(this, show); break;
    case Kind::RitOffsetHz: fRadio.ReadRitOffsetHz().OnFinished(this, show); break;
    }
}

// The width comes in hertz here: the typed read reads the mode with it.
void TPanelControls::Show(const SettingRead& s, int value)
{
    // Nothing shows once either group has been deleted, because the QPointers are then null.
    if (!fReceive || !fTransmit)
        return;
    switch (s.kind) {
    case Kind::Control:
        if (ShownByTransmitGroup(s.control))
            fTransmit->showControl(s.control, value);
        else
            fReceive->showControl(s.control, value);
        break;
    case Kind::FilterWidthIndex: fReceive->showWidthHz(value); break;
    case Kind::RitOffsetHz: fReceive->showRitOffsetHz(value); break;
    }
}

std::vector<SettingRead> TPanelControls::NextReads()
{
    std::vector<SettingRead> reads;
    if (!fOpen || !fConnected)
        return reads;
    const std::vector<SettingRead>& all = Settings();
    for (int i = 0; i < kPerTurn; ++i) {
        // fTurn keeps counting and wraps by modulo: with 20 settings and kPerTurn 2, a full round
        // takes 10 ticks, and tick 10 starts again with the width.
        const SettingRead& s = all[fTurn++ % all.size()];
        reads.push_back(s);
        // The counts as given out, for Show to compare against when the read-out's results come
        // back.
        fReadoutAsked[KeyOf(s)] = fChanges[KeyOf(s)];
    }
    return reads;
}

void TPanelControls::Show(const std::vector<SettingRead>& reads)
{
    for (const SettingRead& s : reads) {
        const int key = KeyOf(s);
        const auto asked = fReadoutAsked.find(key);
        // A setting is skipped when it came back without a value, has a change waiting, was not
        // handed out by NextReads, or was changed since it was handed out.
        if (!s.value || fPending.count(key) || asked == fReadoutAsked.end() || asked->second != fChanges[key])
            continue;
        if (s.kind != Kind::FilterWidthIndex) {
            Show(s, *s.value);
            continue;
        }
        // The read-out reads the index alone: its width is the mode's.
        const int code = ModeCodeOf(fModeHex);
        // An unknown mode gives -1, and a width of 0 or less is not shown.
        const int hz = code < 0 ? -1 : controls().widthHz(static_cast<quint8>(code), *s.value);
        if (hz > 0)
            Show(s, hz);
    }
}

void TPanelControls::Change(const SettingRead& s, int value)
{
    if (!fConnected)
        return;
    const int key = KeyOf(s);
    // Bumping the count makes every read still in flight for this setting stale.
    ++fChanges[key];
    // Three wheel steps queue one Send, and the later two only overwrite fPending; a change made
    // after Send has taken its value queues a fresh Send.
    const bool queued = fPending.count(key) > 0;
    fPending[key] = value;
    if (!queued)
        fQueue([this, s] { return Send(s); });
}

TRadioFuture<TRadioOutcome> TPanelControls::SetOf(const SettingRead& s, int value)
{
    switch (s.kind) {
    case Kind::FilterWidthIndex: return fRadio.SetFilterWidthHz(value);
    case Kind::RitOffsetHz: return fRadio.SetRitOffsetHz(value);
    case Kind::Control: break;
    }
    // Control falls out of the switch to the generic set.
    return fRadio.SetControl(s.control, value);
}

QCoro::Task<> TPanelControls::Send(SettingRead s)
{
    const int key = KeyOf(s);
    const auto pending = fPending.find(key);
    // The value may already be gone, since SetActive clears fPending when the connection drops.
    if (pending == fPending.end())
        co_return;
    const int value = pending->second;
    // Erased before the await, so a change during the set queues a new Send instead of being lost.
    fPending.erase(pending);
    auto setting = fRunner.Await(SetOf(s, value));
    const TRadioOutcome done = co_await setting;
    if (!done.ok())
        fError(tr("%1 did not change: %2").arg(Title(s), RadioFailureText(done.failure)));
    // What the transceiver holds now, whatever became of the set.
    ReadOne(s);
}

QCoro::Task<> TPanelControls::ChangeFilter(int filter)
{
    auto setting = fRunner.Await(fRadio.SetFilter(filter));
    const TRadioOutcome done = co_await setting;
    if (!done.ok())
        fError(tr("The filter did not change: %1").arg(RadioFailureText(done.failure)));
    // The mode's read shows the filter, and a new one reads the settings again.
    auto reading = fRunner.Await(fRadio.Read(TRadio::Value::Mode));
    co_await reading;
}

QCoro::Task<> TPanelControls::ChangeNotch(int notch)
{
    // Both notches are counted as changed, so no read in flight shows either over this change.
    ++fChanges[KeyOf(control(TControl::AutoNotch))];
    ++fChanges[KeyOf(control(TControl::ManualNotch))];
    // The one going off first, so that the two are never on together.
    const bool manual = notch == TReceiveGroup::NotchManual;
    const bool automatic = notch == TReceiveGroup::NotchAuto;
    // Manual turns Auto off and then Manual on; Auto turns Manual off and then Auto on; any other
    // value turns Manual off and then sets Auto to 0, leaving both off.
    const TControl first = manual ? TControl::AutoNotch : TControl::ManualNotch;
    const TControl second = manual ? TControl::ManualNotch : TControl::AutoNotch;
    auto off = fRunner.Await(fRadio.SetControl(first, 0));
    TRadioOutcome done = co_await off;
    // If turning the first off fails, the second is never sent and that failure is reported.
    if (done.ok()) {
        auto on = fRunner.Await(fRadio.SetControl(second, manual || automatic ? 1 : 0));
        done = co_await on;
    }
    if (!done.ok())
        fError(tr("The notch did not change: %1").arg(RadioFailureText(done.failure)));
    // Both are read back, whichever steps succeeded.
    ReadOne(control(TControl::AutoNotch));
    ReadOne(control(TControl::ManualNotch));
}

void TPanelControls::StartTuning()
{
    if (!fConnected)
        return;
    // The callback can outlive this object, so it checks the weak pointer before touching members.
    QPointer<TPanelControls> self(this);
    // Through the guard, sent once: it keys a carrier, as PTT does.
    fRadio.Transmitter().StartTuning(fKeyer, [self](TRadioOutcome outcome) {
        if (!self)
            return;
        if (!outcome.ok())
            self->fError(tr("Tuning: %1").arg(RadioFailureText(outcome.failure)));
        self->ReadOne(control(TControl::Tuner));
    });
}
