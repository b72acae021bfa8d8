// SPDX-License-Identifier: GPL-3.0-or-later
// The operating panel below the window's own area: opened and closed by More, the window
// growing by its height; what it shows and sends is the panel controller's
// (PanelController.cpp).
#include "window/CIVSelect.h"
#include "window/OperatingPanel.h"
#include "window/PanelController.h"
#include "window/ReadoutCycle.h"
#include "window/ScopeController.h"
#include "window/TuningController.h"
#include "ui_CIVSelect.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// The window's own area, as laid out; the panel adds its height below it.
constexpr int kFormWidth = 684;
constexpr int kFormHeight = 410;
}  // namespace

void TCIVControl::SetUpPanel()
{
    fPanel = new TOperatingPanel(this);
    fPanel->setObjectName(QStringLiteral("OperatingPanel"));
    fPanel->hide();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->setStretchFactor(ui->Panel1, 1);
    layout->addWidget(fPanel, 0);

    connect(ui->MoreBtn, &QPushButton::toggled, this,
            [this](bool open) { Guarded([this, open] { SetPanelOpen(open); }); });
    auto* more = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+M")), this);
    more->setObjectName(QStringLiteral("PanelShortcut"));
    connect(more, &QShortcut::activated, ui->MoreBtn, &QAbstractButton::click);

    // This window keys the transmitter for the panel's PTT.
    fPanelControl =
        new TPanelController(this, fState, Calls(), *fRunner, *fPanel, this, [this] { return fReadout->Tuning(); });
}

bool TCIVControl::PanelOpen() const
{
    return fPanelControl && fPanelControl->Open();
}

void TCIVControl::SetPanelOpen(bool open)
{
    if (!fPanel)
        return;
    if (ui->MoreBtn->isChecked() != open)
        ui->MoreBtn->setChecked(open);  // comes back here through toggled
    if (fPanelControl->Open() == open)
        return;
    // Open, the window's own area keeps its size above the panel; closed, it is the
    // window again, as laid out.
    ui->Panel1->setMinimumHeight(open ? kFormHeight : 0);
    fPanel->setVisible(open);
    // The layout's new minimum first, so that the window may shrink to it.
    layout()->activate();
    if (!isMaximized() && !isFullScreen())
        resize(kFormWidth, kFormHeight + (open ? fPanel->height() : 0) + StatusLineHeight());
    fPanelControl->SetOpen(open);
    emit PanelOpenChanged(open);
}

void TCIVControl::OnValueSeen(TRadio::Value v, const QString& value)
{
    using V = TRadio::Value;
    switch (v) {
    case V::Frequency: fReadout->ShowSeenFrequency(value); break;
    case V::Mode:
        if (fScope)
            fScope->ShowMode(value);
        break;
    case V::FrequencyHz:
        if (fScope && !(fTuningControl && fTuningControl->ShownByTuning()))
            fScope->ShowTuned(value.toLongLong());
        break;
    // The panel's own, below.
    case V::DataMode:
    case V::Power:
    case V::Transmit:
    case V::SMeter:
    case V::Split:
    case V::TxFrequencyHz:
    case V::TxMode:
    case V::PoMeter:
    case V::SwrMeter:
    case V::AlcMeter:
    case V::Count: break;
    }
    fPanelControl->OnValueSeen(v, value);
}
