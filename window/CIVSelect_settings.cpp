// SPDX-License-Identifier: GPL-3.0-or-later
// The settings (WindowSettings.cpp): the dialog, Ctrl+, and the panel's Settings button,
// what the dialog applies, and the port list's refresh that the dialog follows.
#include "platform/rtl/Exception.h"
#include "window/CIVSelect.h"
#include "window/OperatingPanel.h"
#include "window/PortComboBox.h"
#include "window/ReadoutCycle.h"
#include "window/WindowSettings.h"
#include "ui_CIVSelect.h"

#include <QKeySequence>
#include <QShortcut>

void TCIVControl::SetUpSettings()
{
    fSettings = new TWindowSettings(
        this, fState, *fRunner, Calls(),
        TWindowSettings::TWindowParts{this, &fPorts, ui->PortComboBox, [this](bool open) { SetPanelOpen(open); }},
        fServices.remembered, fServices.settingsText, [this](const QString& message) { ShowStatus(message); });
    // The ports the list offers when it opens come from where the link's come from.
    ui->PortComboBox->setRegistry(fServices.registry);
    connect(ui->PortComboBox, &TPortComboBox::PortsRefreshed, this, [this](const QStringList& ports) {
        fPorts = ports;
        fSettings->PortsChanged(ports);
    });
    // The panel's Settings button, and a key for when the panel is closed.
    if (fPanel)
        connect(fPanel, &TOperatingPanel::settingsRequested, this, &TCIVControl::OpenSettingsDialog);
    connect(this, &TCIVControl::PanelOpenChanged, this, [this](bool open) { fSettings->RememberPanelOpen(open); });
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), this);
    shortcut->setObjectName(QStringLiteral("SettingsShortcut"));
    connect(shortcut, &QShortcut::activated, this, &TCIVControl::OpenSettingsDialog);
}

void TCIVControl::OpenSettingsDialog()
{
    fSettings->OpenDialog([this](QString text) { Queue([this, text] { return ApplySettings(text); }); });
}

QCoro::Task<> TCIVControl::ApplySettings(QString text)
{
    auto applying = fSettings->Apply(text);
    const TAppliedSettings applied = co_await applying;
    fComPort = applied.setup.defaultPort;
    if (!fState.connected)
        fSettings->SelectPort(applied.setup.defaultPort);
    if (applied.closed) {
        SetConnected(false);
        fReadout->Stop();
        throw Exception(
            QStringLiteral("The port %1 could not be set up with the new settings and is closed. Connect again.")
                .arg(applied.device));
    }
}

QString TCIVControl::SettingsText() const
{
    return fSettings->Text();
}

TRememberedSettings* TCIVControl::Remembered() const
{
    return fServices.remembered.get();
}

TSettingsDialog* TCIVControl::SettingsDialog() const
{
    return fSettings->Dialog();
}
