// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/WindowSettings.h"

#include "platform/rtl/Exception.h"
#include "rig/SettingsText.h"
#include "window/RememberedSettings.h"
#include "window/ScreenPlace.h"
#include "window/SettingsDialog.h"

#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TWindowSettings::TWindowSettings(QObject* parent, const TWindowState& state, THandlerRunner& runner, TWindowCalls calls,
                                 TWindowParts parts, std::shared_ptr<TRememberedSettings> remembered, QString given,
                                 std::function<void(const QString&)> saveFailed)
    : QObject(parent), fState(state), fRunner(runner), fCalls(std::move(calls)), fParts(std::move(parts)),
      fRemembered(std::move(remembered)), fGiven(std::move(given))
{
    if (!fRemembered || !saveFailed)
        return;
    if (const QString failure = fRemembered->SaveFailure(); !failure.isEmpty())
        saveFailed(failure);
    fRemembered->SetSaveFailureNotice(std::move(saveFailed));
}

TWindowSettings::~TWindowSettings()
{
    if (fRemembered)
        fRemembered->SetSaveFailureNotice({});
}

QString TWindowSettings::StartText()
{
    const QString builtIn = QString::fromLatin1(rig::kDefaultSettings);
    if (!fGiven.isEmpty()) {
        const QString error = rig::SettingsTextError(fGiven);
        if (error.isEmpty())
            return fText = fGiven;
        fCalls.errorBox(QStringLiteral("%1. The built-in settings are used.").arg(error));
        return fText = builtIn;
    }
    const QString remembered = fRemembered ? fRemembered->SettingsText() : QString();
    if (!remembered.isEmpty()) {
        const QString error = rig::SettingsTextError(remembered);
        if (error.isEmpty())
            return fText = remembered;
        // A file edited by hand does not stop the window: it starts as on a first run.
        qWarning().noquote()
            << QStringLiteral("%1: remembered settings not used: %2").arg(fRemembered->FilePath(), error);
    }
    return fText = builtIn;
}

void TWindowSettings::ApplyRemembered()
{
    if (!fRemembered)
        return;
    SelectPort(fRemembered->Port());
    // The panel first: it makes the window taller, and the place must fit the whole.
    if (fRemembered->PanelOpen())
        fParts.setPanelOpen(true);
    if (const std::optional<QPoint> place = fRemembered->Position()) {
        // Only where it can be seen and taken hold of: a screen may be gone since.
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        if (TitleBarOnAScreen(*place, fParts.window->frameGeometry().size(), screens))
            fParts.window->move(*place);
    }
}

void TWindowSettings::SelectPort(const QString& port)
{
    if (!port.isEmpty() && fParts.ports->contains(port))
        fParts.portList->setCurrentIndex(fParts.portList->findText(port));
}

void TWindowSettings::RememberPort(const QString& port)
{
    if (fRemembered)
        fRemembered->SetPort(port);
}

void TWindowSettings::RememberPlace()
{
    if (fRemembered)
        fRemembered->SetPosition(fParts.window->pos());
}

void TWindowSettings::RememberPanelOpen(bool open)
{
    if (fRemembered && !fState.closing)
        fRemembered->SetPanelOpen(open);
}

void TWindowSettings::PortsChanged(const QStringList& ports)
{
    if (fDialog)
        fDialog->setPorts(ports);
}

TSettingsDialog* TWindowSettings::Dialog() const
{
    return fDialog;
}

void TWindowSettings::OpenDialog(const std::function<void(QString)>& apply)
{
    if (fDialog) {
        fDialog->raise();
        fDialog->activateWindow();
        return;
    }
    auto* dialog = new TSettingsDialog(fParts.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setPorts(*fParts.ports);
    // The port the operator sees chosen, not the settings' own default name for it.
    QStringList fields = fText.split(u';');
    const QString chosen = fParts.portList->currentText();
    if (!fields.isEmpty() && fParts.ports->contains(chosen))
        fields[0] = chosen;
    dialog->setSettingsText(fields.join(u';'));
    connect(dialog, &QDialog::accepted, this, [dialog, apply] { apply(dialog->settingsText()); });
    fDialog = dialog;
    dialog->open();
}

QCoro::Task<TAppliedSettings> TWindowSettings::Apply(QString text)
{
    // Checked before the link has any of it: a bad field would leave the ones before it set.
    if (const QString error = rig::SettingsTextError(text); !error.isEmpty())
        throw Exception(error);
    // Applied, and an open line set up for it, in one job: a line that cannot take it is
    // closed, since half set up it would garble every frame.
    auto applying = fRunner.Await(fState.radio->ApplySettingsOrClose(text));
    const TRadioResult<TAppliedSettings> result = co_await applying;
    fText = text;
    if (fRemembered)
        fRemembered->SetSettingsText(text);
    co_return result.value;
}
