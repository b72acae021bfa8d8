// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TWindowSettings: the settings text the window starts with, the settings dialog and what
// it applies, and what is remembered from one run to the next (the port connected to, the
// settings text, the operating panel open or closed, the window's place).
#include "window/HandlerRunner.h"
#include "window/WindowState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;
class TRememberedSettings;
class TSettingsDialog;

class TWindowSettings : public QObject {
    Q_OBJECT

public:
    // What the settings reach of the window: the window itself (placed, and the dialog's
    // parent), the ports it offers and its port list, and how to open its panel.
    struct TWindowParts {
        QWidget* window = nullptr;
        const QStringList* ports = nullptr;
        QComboBox* portList = nullptr;
        std::function<void(bool)> setPanelOpen;
    };

    // `remembered` may be null (nothing is remembered); `given` is the settings text to start
    // with over the remembered one. `saveFailed` hears that a change could not be saved: at
    // once when one failed already, else when one first fails.
    TWindowSettings(QObject* parent, const TWindowState& state, THandlerRunner& runner, TWindowCalls calls,
                    TWindowParts parts, std::shared_ptr<TRememberedSettings> remembered, QString given,
                    std::function<void(const QString&)> saveFailed);
    // The remembered settings may outlive the window: they tell it nothing after this.
    ~TWindowSettings() override;

    TRememberedSettings* Remembered() const { return fRemembered.get(); }
    // The settings text the link has now.
    QString Text() const { return fText; }
    // The text FormCreate applies: the given one, the remembered one, or the built-in.
    QString StartText();
    // After FormCreate has listed the ports: the remembered port, panel and place.
    void ApplyRemembered();
    void SelectPort(const QString& port);
    void RememberPort(const QString& port);
    void RememberPlace();
    void RememberPanelOpen(bool open);
    void PortsChanged(const QStringList& ports);

    // The dialog while it is open, else null. Its OK queues `apply` with the text.
    TSettingsDialog* Dialog() const;
    void OpenDialog(const std::function<void(QString)>& apply);
    // Checks the text and applies it through the radio; remembered once the link has it.
    QCoro::Task<TAppliedSettings> Apply(QString text);

private:
    const TWindowState& fState;
    THandlerRunner& fRunner;
    TWindowCalls fCalls;
    TWindowParts fParts;
    std::shared_ptr<TRememberedSettings> fRemembered;
    QString fGiven;
    QString fText;
    QPointer<TSettingsDialog> fDialog;
};
