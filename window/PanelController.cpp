// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/PanelController.h"

#include "radio/TransmitGuard.h"
#include "window/BandPlan.h"
#include "window/OperatingPanel.h"
#include "window/PanelControls.h"
#include "window/ReadoutCycle.h"

#include <QPointer>

namespace {
int LevelOf(const QString& text)
{
    bool ok = false;
    const int level = text.toInt(&ok);
    return ok ? level : -1;
}

// "0101": data mode 01 with filter 01; "0000" off.
bool DataModeOn(const QString& text)
{
    return text.size() >= 2 && text.left(2) != QLatin1String("00");
}
}  // namespace

TPanelController::TPanelController(QObject* parent, const TWindowState& state, TWindowCalls calls,
                                   THandlerRunner& runner, TOperatingPanel& panel, QObject* keyingClient,
                                   std::function<bool()> tuning)
    : QObject(parent), fState(state), fCalls(std::move(calls)), fRunner(runner), fPanel(panel),
      fKeyingClient(keyingClient), fTuning(std::move(tuning))
{
    fPanel.setConnected(false);
    connect(&fPanel, &TOperatingPanel::splitToggled, this,
            [this](bool on) { fCalls.queue([this, on] { return SplitClick(on); }); });
    connect(&fPanel, &TOperatingPanel::dataModeToggled, this,
            [this](bool on) { fCalls.queue([this, on] { return DataModeClick(on); }); });
    connect(&fPanel, &TOperatingPanel::vfoARequested, this,
            [this] { fCalls.queue([this] { return VfoClick(Vfo::A); }); });
    connect(&fPanel, &TOperatingPanel::vfoBRequested, this,
            [this] { fCalls.queue([this] { return VfoClick(Vfo::B); }); });
    connect(&fPanel, &TOperatingPanel::pttToggled, this, [this](bool on) { Ptt(on); });
    connect(&fPanel, &TOperatingPanel::swapRequested, this,
            [this] { fCalls.queue([this] { return VfoClick(Vfo::Swap); }); });
}

void TPanelController::ConnectToGuard()
{
    // The Receive and Transmit groups' reads and changes (PanelControls.cpp).
    fControls = new TPanelControls(*fState.radio, fRunner, *fPanel.receiveGroup(), *fPanel.transmitControls(),
                                   fCalls.queue, fCalls.errorBox, fKeyingClient);
    fControls->setParent(this);
    connect(&fState.radio->Transmitter(), &TTransmitGuard::TransmitChanged, this, [this](bool on, QObject*) {
        // Keyed or released by this program: the lamp and the meters at once.
        fPanel.setOnAir(on);
        // Released here, the transceiver's last Transmit reading is old news (a read follows).
        fPanel.setTransmitting(on || fTuning());
    });
}

void TPanelController::SetOpen(bool open)
{
    fOpen = open;
    if (open) {
        fRound = 0;
        ShowValues();
    }
    if (fControls)
        fControls->SetActive(open, fState.connected);  // reads the groups' settings on opening
}

std::vector<TRadio::Value> TPanelController::Reads()
{
    using V = TRadio::Value;
    std::vector<V> reads;
    if (!fOpen)
        return reads;
    // The meters of the moment every tick; the slower values one a tick, in turn. The
    // panel shows the meters that are read.
    const bool transmitting = Transmitting();
    fPanel.setTransmitting(transmitting);
    if (transmitting)
        reads = {V::PoMeter, V::SwrMeter, V::AlcMeter};
    else
        reads = {V::SMeter};
    // Every other tick, so that the meters keep their pace: the transmit state, so that
    // the lamp follows a key at the transceiver within two cycles, and one slower value in
    // turn (the mode's read brings the data mode along, and the mode and frequency come at
    // once by broadcast besides). The ticks between read the groups' settings (SettingReads).
    static constexpr V kInTurn[] = {V::Mode, V::Split, V::TxFrequencyHz};
    if (fRound++ % 2 == 0) {
        reads.push_back(V::Transmit);
        reads.push_back(kInTurn[(fRound / 2) % std::size(kInTurn)]);
    }
    return reads;
}

std::vector<TRadio::SettingRead> TPanelController::SettingReads()
{
    // After Reads: on the ticks that read no slower value.
    if (!fOpen || !fControls || fRound % 2 == 1)
        return {};
    return fControls->NextReads();
}

void TPanelController::ShowSettings(const std::vector<TRadio::SettingRead>& reads)
{
    if (fControls)
        fControls->Show(reads);
}

bool TPanelController::Transmitting() const
{
    return fTuning() || (fState.radio && fState.radio->Last(TRadio::Value::Transmit).value == QLatin1String("01"));
}

void TPanelController::OnValueSeen(TRadio::Value v, const QString& value)
{
    using V = TRadio::Value;
    switch (v) {
    case V::Mode:
        fPanel.setMode(value);
        if (fControls)
            fControls->NoteMode(value);  // FIL1..3, the widths; a new mode reads the groups again
        break;
    case V::DataMode: fPanel.setDataMode(DataModeOn(value)); break;
    case V::Transmit:
        fPanel.setOnAir(value == QLatin1String("01"));
        fPanel.setTransmitting(Transmitting());
        break;
    case V::SMeter: fPanel.setSMeter(LevelOf(value)); break;
    case V::PoMeter: fPanel.setPoMeter(LevelOf(value)); break;
    case V::SwrMeter: fPanel.setSwrMeter(LevelOf(value)); break;
    case V::AlcMeter: fPanel.setAlcMeter(LevelOf(value)); break;
    case V::Split: fPanel.setSplit(value == QLatin1String("01")); break;
    case V::TxFrequencyHz: fPanel.setTxFrequencyHz(value.toLongLong()); break;
    case V::Frequency:
        // Another band reads the groups' settings again; the read-out shows the frequency.
        if (fControls && TReadoutCycle::ShowsWholly(value))
            fControls->NoteBand(::LocateBandPlan(FrequencyKHz(value)));
        break;
    // Not on the panel: the read-out and the Scope view take the frequency.
    case V::FrequencyHz:
    case V::Power:
    case V::TxMode:
    case V::Count: break;
    }
}

void TPanelController::ShowMeters()
{
    if (!fOpen)
        return;
    using V = TRadio::Value;
    // Only the meters that apply take a reading.
    for (const V v : {V::SMeter, V::PoMeter, V::SwrMeter, V::AlcMeter}) {
        const TRadioReading seen = fState.radio->Last(v);
        if (!seen.value.isEmpty())
            OnValueSeen(v, seen.value);
    }
}

void TPanelController::ShowValues()
{
    using V = TRadio::Value;
    if (fState.radio) {
        for (const V v : {V::Mode, V::DataMode, V::Transmit, V::Split, V::TxFrequencyHz}) {
            const TRadioReading seen = fState.radio->Last(v);
            if (!seen.value.isEmpty())
                OnValueSeen(v, seen.value);
        }
    }
    fPanel.setTransmitting(Transmitting());
    fPanel.setConnected(fState.connected);
}

void TPanelController::ConnectionChanged()
{
    fPanel.setConnected(fState.connected);
    if (!fState.connected)
        fPanel.clearMeters();
    if (fControls)
        fControls->SetActive(fOpen, fState.connected);
}

void TPanelController::Ptt(bool on)
{
    if (!fState.connected) {
        fPanel.setOnAir(false);
        return;
    }
    QPointer<TPanelController> self(this);
    auto done = [self](TRadioOutcome outcome) {
        if (!self)
            return;
        if (!outcome.ok())
            self->fCalls.errorBox(QStringLiteral("PTT: %1").arg(RadioFailureText(outcome.failure)));
        // What the transceiver holds now, whatever became of the key.
        if (self->fState.radio)
            (void)self->fState.radio->Read(TRadio::Value::Transmit);
    };
    if (on)
        fState.radio->Transmitter().Key(fKeyingClient, done);
    else
        fState.radio->Transmitter().Unkey(done);
}

QCoro::Task<> TPanelController::SplitClick(bool on)
{
    if (!fState.connected)
        co_return;
    auto setting = Await(fState.radio->SetSplit(on));
    if (!OutcomeDone(co_await setting))
        fCalls.errorBox(QStringLiteral("Split did not set"));
    // What the transceiver holds now, whatever became of the set.
    auto reading = Await(fState.radio->Read(TRadio::Value::Split));
    co_await reading;
    fPanel.setSplit(fState.radio->Last(TRadio::Value::Split).value == QLatin1String("01"));
}

QCoro::Task<> TPanelController::DataModeClick(bool on)
{
    if (!fState.connected)
        co_return;
    // On with the filter in use; the transceiver keeps the mode.
    const QString mode = fState.radio->Last(TRadio::Value::Mode).value;
    const QString filter = mode.size() >= 4 ? mode.mid(2, 2) : QStringLiteral("01");
    const QString text = on ? QStringLiteral("01") + filter : QStringLiteral("0000");
    auto setting = Await(fState.radio->SetDataMode(text));
    if (!OutcomeDone(co_await setting))
        fCalls.errorBox(QStringLiteral("Data mode did not set"));
    auto reading = Await(fState.radio->Read(TRadio::Value::DataMode));
    co_await reading;
    fPanel.setDataMode(DataModeOn(fState.radio->Last(TRadio::Value::DataMode).value));
}

QCoro::Task<> TPanelController::VfoClick(Vfo which)
{
    if (!fState.connected)
        co_return;
    using V = TRadio::Value;
    // A and B through the radio's selection, so that whoever else shares the radio (the
    // server's clients) reaches the VFO the operator chose.
    auto setting = Await(which == Vfo::Swap ? fState.radio->SwapVfos()
                                            : fState.radio->SelectVfo(which == Vfo::A ? TVfoRef::A : TVfoRef::B));
    const TRadioOutcome changed = co_await setting;
    if (!OutcomeDone(changed))
        fCalls.errorBox(QStringLiteral("VFO did not change"));
    // A swap the transceiver did not refuse has read both VFOs back already.
    if (which == Vfo::Swap && changed.failure != TRadioFailure::Refused)
        co_return;
    // Both VFOs as they are now: the read-out's next tick shows the frequency.
    auto txRead = Await(fState.radio->Read(V::TxFrequencyHz));
    co_await txRead;
    auto modeRead = Await(fState.radio->Read(V::Mode));
    co_await modeRead;
}
