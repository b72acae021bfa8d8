// SPDX-License-Identifier: GPL-3.0-or-later
// The operating panel below the window's own area: opened and closed by More, fed by the
// values the radio remembers (reads of the read-out and the transceiver's broadcasts), and
// the operator's split, VFO and data mode clicks sent as handlers in their turn.
#include "radio/TransmitGuard.h"
#include "rig/FrequencyText.h"
#include "window/BandPlan.h"
#include "window/CIVSelect.h"
#include "window/OperatingPanel.h"
#include "window/PanelControls.h"
#include "ui_CIVSelect.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The window's own area, as laid out; the panel adds its height below it.
constexpr int kFormWidth = 684;
constexpr int kFormHeight = 410;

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

void TCIVControl::SetUpPanel()
{
    fPanel = new TOperatingPanel(this);
    fPanel->setObjectName(QStringLiteral("OperatingPanel"));
    fPanel->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->setStretchFactor(ui->Panel1, 1);
    layout->addWidget(fPanel, 0);
    fPanel->setConnected(false);

    connect(ui->MoreBtn, &QPushButton::toggled, this,
            [this](bool open) { Guarded([this, open] { SetPanelOpen(open); }); });
    auto* more = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")), this);
    more->setObjectName(QStringLiteral("PanelShortcut"));
    connect(more, &QShortcut::activated, ui->MoreBtn, &QAbstractButton::click);

    connect(fPanel, &TOperatingPanel::splitToggled, this,
            [this](bool on) { Queue([this, on] { return PanelSplitClick(on); }); });
    connect(fPanel, &TOperatingPanel::dataModeToggled, this,
            [this](bool on) { Queue([this, on] { return PanelDataModeClick(on); }); });
    connect(fPanel, &TOperatingPanel::vfoARequested, this,
            [this] { Queue([this] { return PanelVfoClick(PanelVfo::A); }); });
    connect(fPanel, &TOperatingPanel::vfoBRequested, this,
            [this] { Queue([this] { return PanelVfoClick(PanelVfo::B); }); });
    connect(fPanel, &TOperatingPanel::pttToggled, this, [this](bool on) { PanelPtt(on); });
    connect(fPanel, &TOperatingPanel::swapRequested, this,
            [this] { Queue([this] { return PanelVfoClick(PanelVfo::Swap); }); });
}

void TCIVControl::ConnectPanelToGuard()
{
    // The Receive and Transmit groups' reads and changes (window/PanelControls.cpp).
    fPanelControls = new TPanelControls(
        *fRadio, *fRunner, *fPanel->receiveGroup(), *fPanel->transmitControls(),
        [this](std::function<QCoro::Task<>()> handler) { Queue(std::move(handler)); },
        [this](const QString& text) { ShowErrorBox(text); }, this);
    connect(&fRadio->Transmitter(), &TTransmitGuard::TransmitChanged, this, [this](bool on, QObject*) {
        // Keyed or released by this program: the lamp and the meters at once.
        if (!fPanel)
            return;
        fPanel->setOnAir(on);
        // Released here, the transceiver's last Transmit reading is old news (a read follows).
        fPanel->setTransmitting(on || fTuning);
    });
}

bool TCIVControl::PanelOpen() const
{
    return fPanel && fPanelShown;
}

void TCIVControl::SetPanelOpen(bool open)
{
    if (!fPanel)
        return;
    if (ui->MoreBtn->isChecked() != open)
        ui->MoreBtn->setChecked(open);  // comes back here through toggled
    if (fPanelShown == open)
        return;
    fPanelShown = open;
    // Open, the window's own area keeps its size above the panel; closed, it is the
    // window again, as laid out.
    ui->Panel1->setMinimumHeight(open ? kFormHeight : 0);
    fPanel->setVisible(open);
    // The layout's new minimum first, so that the window may shrink to it.
    layout()->activate();
    if (!isMaximized() && !isFullScreen())
        resize(kFormWidth, kFormHeight + (open ? fPanel->height() : 0));
    if (open) {
        fPanelRound = 0;
        ShowPanelValues();
    }
    if (fPanelControls)
        fPanelControls->SetActive(open, fIAmConnected);  // reads the groups' settings on opening
    emit PanelOpenChanged(open);
}

std::vector<TRadio::Value> TCIVControl::PanelReads()
{
    using V = TRadio::Value;
    std::vector<V> reads;
    if (!PanelOpen())
        return reads;
    // The meters of the moment every tick; the slower values one a tick, in turn. The
    // panel shows the meters that are read.
    const bool transmitting = PanelTransmitting();
    fPanel->setTransmitting(transmitting);
    if (transmitting)
        reads = {V::PoMeter, V::SwrMeter, V::AlcMeter};
    else
        reads = {V::SMeter};
    // Every other tick, so that the meters keep their pace: the transmit state, so that
    // the lamp follows a key at the transceiver within two cycles, and one slower value in
    // turn (the mode's read brings the data mode along, and the mode and frequency come at
    // once by broadcast besides). The ticks between read the groups' settings
    // (PanelSettingReads).
    static constexpr V kInTurn[] = {V::Mode, V::Split, V::TxFrequencyHz};
    if (fPanelRound++ % 2 == 0) {
        reads.push_back(V::Transmit);
        reads.push_back(kInTurn[(fPanelRound / 2) % std::size(kInTurn)]);
    }
    return reads;
}

std::vector<TRadio::SettingRead> TCIVControl::PanelSettingReads()
{
    // After PanelReads: on the ticks that read no slower value.
    if (!PanelOpen() || !fPanelControls || fPanelRound % 2 == 1)
        return {};
    return fPanelControls->NextReads();
}

bool TCIVControl::PanelTransmitting() const
{
    return fTuning || fRadio->Last(TRadio::Value::Transmit).value == QLatin1String("01");
}

void TCIVControl::OnValueSeen(TRadio::Value v, const QString& value)
{
    using V = TRadio::Value;
    switch (v) {
    case V::Frequency:
        // Another band reads the groups' settings again.
        if (fPanelControls && ShowsWholly(value))
            fPanelControls->NoteBand(::LocateBandPlan(FrequencyKHz(value)));
        // A turn of the dial, broadcast by the transceiver, shows at once while the
        // read-out runs, as its next tick would show it.
        if (fIAmConnected && Timer1->isActive() && !FrequencyShownByTuning() && ShowsWholly(value)) {
            ShowReadout(ui->FrequencyLbl, rig::FormatFreqStr(value));
            ShowReadout(ui->BandLbl, BandName(::LocateBandPlan(FrequencyKHz(value))));
        }
        break;
    case V::Mode:
        fPanel->setMode(value);
        if (fPanelControls)
            fPanelControls->NoteMode(value);  // FIL1..3, the widths; a new mode reads the groups again
        ShowScopeMode(value);
        break;
    case V::FrequencyHz:
        if (!FrequencyShownByTuning())
            ShowScopeTuned(value.toLongLong());
        break;
    case V::DataMode: fPanel->setDataMode(DataModeOn(value)); break;
    case V::Transmit:
        fPanel->setOnAir(value == QLatin1String("01"));
        fPanel->setTransmitting(PanelTransmitting());
        break;
    case V::SMeter: fPanel->setSMeter(LevelOf(value)); break;
    case V::PoMeter: fPanel->setPoMeter(LevelOf(value)); break;
    case V::SwrMeter: fPanel->setSwrMeter(LevelOf(value)); break;
    case V::AlcMeter: fPanel->setAlcMeter(LevelOf(value)); break;
    case V::Split: fPanel->setSplit(value == QLatin1String("01")); break;
    case V::TxFrequencyHz: fPanel->setTxFrequencyHz(value.toLongLong()); break;
    // Not on the panel.
    case V::Power:
    case V::TxMode:
    case V::Count: break;
    }
}

void TCIVControl::ShowPanelMeters()
{
    if (!PanelOpen())
        return;
    using V = TRadio::Value;
    // Only the meters that apply take a reading.
    for (const V v : {V::SMeter, V::PoMeter, V::SwrMeter, V::AlcMeter}) {
        const TRadioReading seen = fRadio->Last(v);
        if (!seen.value.isEmpty())
            OnValueSeen(v, seen.value);
    }
}

void TCIVControl::ShowPanelValues()
{
    using V = TRadio::Value;
    for (const V v : {V::Mode, V::DataMode, V::Transmit, V::Split, V::TxFrequencyHz}) {
        const TRadioReading seen = fRadio->Last(v);
        if (!seen.value.isEmpty())
            OnValueSeen(v, seen.value);
    }
    fPanel->setTransmitting(PanelTransmitting());
    fPanel->setConnected(fIAmConnected);
}

void TCIVControl::PanelConnectionChanged()
{
    if (!fPanel)
        return;
    fPanel->setConnected(fIAmConnected);
    if (!fIAmConnected)
        fPanel->clearMeters();
    if (fPanelControls)
        fPanelControls->SetActive(PanelOpen(), fIAmConnected);
}

void TCIVControl::PanelPtt(bool on)
{
    if (!fIAmConnected) {
        fPanel->setOnAir(false);
        return;
    }
    QPointer<TCIVControl> self(this);
    auto done = [self](TRadioOutcome outcome) {
        if (!self)
            return;
        if (!outcome.ok())
            self->ShowErrorBox(QStringLiteral("PTT: %1").arg(RadioFailureText(outcome.failure)));
        // What the transceiver holds now, whatever became of the key.
        (void)self->fRadio->Read(TRadio::Value::Transmit);
    };
    if (on)
        fRadio->Transmitter().Key(this, done);
    else
        fRadio->Transmitter().Unkey(done);
}

QCoro::Task<> TCIVControl::PanelSplitClick(bool on)
{
    if (!fIAmConnected)
        co_return;
    auto setting = Await(fRadio->SetSplit(on));
    if (!Done(co_await setting))
        ShowErrorBox(QStringLiteral("Split did not set"));
    // What the transceiver holds now, whatever became of the set.
    auto reading = Await(fRadio->Read(TRadio::Value::Split));
    co_await reading;
    fPanel->setSplit(fRadio->Last(TRadio::Value::Split).value == QLatin1String("01"));
}

QCoro::Task<> TCIVControl::PanelDataModeClick(bool on)
{
    if (!fIAmConnected)
        co_return;
    // On with the filter in use; the transceiver keeps the mode.
    const QString mode = fRadio->Last(TRadio::Value::Mode).value;
    const QString filter = mode.size() >= 4 ? mode.mid(2, 2) : QStringLiteral("01");
    const QString text = on ? QStringLiteral("01") + filter : QStringLiteral("0000");
    auto setting = Await(fRadio->SetDataMode(text));
    if (!Done(co_await setting))
        ShowErrorBox(QStringLiteral("Data mode did not set"));
    auto reading = Await(fRadio->Read(TRadio::Value::DataMode));
    co_await reading;
    fPanel->setDataMode(DataModeOn(fRadio->Last(TRadio::Value::DataMode).value));
}

QCoro::Task<> TCIVControl::PanelVfoClick(PanelVfo which)
{
    if (!fIAmConnected)
        co_return;
    using V = TRadio::Value;
    // A and B through the radio's selection, so that whoever else shares the radio (the
    // server's clients) reaches the VFO the operator chose.
    auto setting = Await(which == PanelVfo::Swap ? fRadio->SwapVfos()
                                                 : fRadio->SelectVfo(which == PanelVfo::A ? TVfoRef::A : TVfoRef::B));
    const TRadioOutcome changed = co_await setting;
    if (!Done(changed))
        ShowErrorBox(QStringLiteral("VFO did not change"));
    // A swap the transceiver did not refuse has read both VFOs back already.
    if (which == PanelVfo::Swap && changed.failure != TRadioFailure::Refused)
        co_return;
    // Both VFOs as they are now: the read-out's next tick shows the frequency.
    auto txRead = Await(fRadio->Read(V::TxFrequencyHz));
    co_await txRead;
    auto modeRead = Await(fRadio->Read(V::Mode));
    co_await modeRead;
}
