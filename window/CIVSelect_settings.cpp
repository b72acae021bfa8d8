// SPDX-License-Identifier: GPL-3.0-or-later
// The settings: the text the window starts with, the settings dialog and what it
// applies, and what is remembered from one run to the next (the port connected to, the
// settings text, the window's place).
#include "platform/rtl/Exception.h"
#include "rig/SettingsText.h"
#include "window/CIVSelect.h"
#include "window/OperatingPanel.h"
#include "window/PortComboBox.h"
#include "window/RememberedSettings.h"
#include "window/SettingsDialog.h"
#include "ui_CIVSelect.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <climits>

namespace {
// A remembered place counts when this much of the window's top edge, where its title
// bar is, lies on one screen: enough to take hold of it.
constexpr int kGraspWidth = 100;
constexpr int kGraspHeight = 20;

// In 64 bits: a place near the integer limit has edges past it.
bool OnSomeScreen(const QPoint& place, const QSize& size)
{
    const qint64 left = place.x();
    const qint64 top = place.y();
    const qint64 right = left + size.width();
    const qint64 bottom = top + kGraspHeight;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->availableGeometry();
        const qint64 seenWidth = std::min(right, qint64(g.left()) + g.width()) - std::max(left, qint64(g.left()));
        const qint64 seenHeight = std::min(bottom, qint64(g.top()) + g.height()) - std::max(top, qint64(g.top()));
        if (seenWidth >= std::min<qint64>(kGraspWidth, size.width()) && seenHeight >= kGraspHeight &&
            right <= INT_MAX && top + size.height() <= INT_MAX)
            return true;
    }
    return false;
}
}  // namespace

void TCIVControl::SetUpSettings()
{
    // The ports the list offers when it opens come from where the link's come from.
    ui->PortComboBox->setRegistry(fServices.registry);
    connect(ui->PortComboBox, &TPortComboBox::PortsRefreshed, this, [this](const QStringList& ports) {
        fPorts = ports;
        if (fSettingsDialog)
            fSettingsDialog->setPorts(ports);
    });
    // The panel's Settings button, and a key for when the panel is closed.
    if (fPanel)
        connect(fPanel, &TOperatingPanel::settingsRequested, this, &TCIVControl::OpenSettingsDialog);
    connect(this, &TCIVControl::PanelOpenChanged, this, [this](bool open) {
        if (fServices.remembered && !fClosing)
            fServices.remembered->SetPanelOpen(open);
    });
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), this);
    shortcut->setObjectName(QStringLiteral("SettingsShortcut"));
    connect(shortcut, &QShortcut::activated, this, &TCIVControl::OpenSettingsDialog);
}

QString TCIVControl::StartSettingsText()
{
    const QString builtIn = QString::fromLatin1(rig::kDefaultSettings);
    if (!fServices.settingsText.isEmpty()) {
        const QString error = rig::SettingsTextError(fServices.settingsText);
        if (error.isEmpty())
            return fSettingsText = fServices.settingsText;
        ShowErrorBox(QStringLiteral("%1. The built-in settings are used.").arg(error));
        return fSettingsText = builtIn;
    }
    const QString remembered = fServices.remembered ? fServices.remembered->SettingsText() : QString();
    if (!remembered.isEmpty()) {
        const QString error = rig::SettingsTextError(remembered);
        if (error.isEmpty())
            return fSettingsText = remembered;
        // A file edited by hand does not stop the window: it starts as on a first run.
        qWarning().noquote()
            << QStringLiteral("%1: remembered settings not used: %2").arg(fServices.remembered->FilePath(), error);
    }
    return fSettingsText = builtIn;
}

void TCIVControl::ApplyRemembered()
{
    if (!fServices.remembered)
        return;
    SelectPort(fServices.remembered->Port());
    // The panel first: it makes the window taller, and the place must fit the whole.
    if (fServices.remembered->PanelOpen())
        SetPanelOpen(true);
    if (const std::optional<QPoint> place = fServices.remembered->Position()) {
        // Only where it can be seen and taken hold of: a screen may be gone since.
        if (OnSomeScreen(*place, frameGeometry().size()))
            move(*place);
    }
}

void TCIVControl::SelectPort(const QString& port)
{
    if (!port.isEmpty() && fPorts.contains(port))
        ui->PortComboBox->setCurrentIndex(ui->PortComboBox->findText(port));
}

void TCIVControl::RememberPort(const QString& port)
{
    if (fServices.remembered)
        fServices.remembered->SetPort(port);
}

void TCIVControl::RememberPlace()
{
    if (fServices.remembered)
        fServices.remembered->SetPosition(pos());
}

void TCIVControl::OpenSettingsDialog()
{
    if (fSettingsDialog) {
        fSettingsDialog->raise();
        fSettingsDialog->activateWindow();
        return;
    }
    auto* dialog = new TSettingsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPorts(fPorts);
    // The port the operator sees chosen, not the settings' own default name for it.
    QStringList fields = fSettingsText.split(u';');
    const QString chosen = ui->PortComboBox->currentText();
    if (!fields.isEmpty() && fPorts.contains(chosen))
        fields[0] = chosen;
    dialog->setSettingsText(fields.join(u';'));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QString text = dialog->settingsText();
        Queue([this, text] { return ApplySettings(text); });
    });
    fSettingsDialog = dialog;
    dialog->open();
}

QCoro::Task<> TCIVControl::ApplySettings(QString text)
{
    // Checked before the link has any of it: a bad field would leave the ones before it set.
    if (const QString error = rig::SettingsTextError(text); !error.isEmpty())
        throw Exception(error);
    // Applied, and an open line set up for it, in one job: a line that cannot take it is
    // closed, since half set up it would garble every frame.
    auto applying = Await(fRadio->ApplySettingsOrClose(text));
    const TRadioResult<TAppliedSettings> result = co_await applying;
    const TAppliedSettings& applied = result.value;
    fSettingsText = text;
    fComPort = applied.setup.defaultPort;
    if (fServices.remembered)
        fServices.remembered->SetSettingsText(text);
    if (!fIAmConnected)
        SelectPort(applied.setup.defaultPort);
    if (applied.closed) {
        SetConnected(false);
        StopReadOut();
        throw Exception(
            QStringLiteral("The port %1 could not be set up with the new settings and is closed. Connect again.")
                .arg(applied.device));
    }
}

TSettingsDialog* TCIVControl::SettingsDialog() const
{
    return fSettingsDialog;
}
