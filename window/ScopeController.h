// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TScopeController: the Scope view beside the window, made on first opening. A click or the
// wheel on it tunes through the read-out's tuner, so one set is in flight and the newest
// target goes next; its settings go to the radio, a refusal told once in a box.
#include "window/WindowState.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TScopeView;

class TScopeController : public QObject {
    Q_OBJECT

public:
    // The view is a child window of `window`. `tuneTo` and `step` tune as the read-out does.
    TScopeController(QWidget& window, const TWindowState& state, TWindowCalls calls, std::function<void(qint64)> tuneTo,
                     std::function<void(qint64)> step);

    // Null until first opened.
    TScopeView* View() const;
    void Open();
    void ShowTuned(qint64 hz);
    void ShowMode(const QString& modeAndFilterHex);

private:
    void Shown(bool shown);
    // A scope setting asked for; a refusal is told once in a box.
    void Ask(TRadioFuture<TRadioOutcome> asked);

    QWidget& fWindow;
    const TWindowState& fState;
    TWindowCalls fCalls;
    std::function<void(qint64)> fTuneTo;
    std::function<void(qint64)> fStep;
    QPointer<TScopeView> fView;
    int fObserver = -1;
};
