// SPDX-License-Identifier: GPL-3.0-or-later
// The Scope view beside the window (ScopeController.cpp): opened by Ctrl+Shift+P and the
// panel's Scope…; it tunes through the read-out's tuner.
#include "window/CIVSelect.h"
#include "window/OperatingPanel.h"
#include "window/ScopeController.h"
#include "window/TuningController.h"

#include <QKeySequence>
#include <QShortcut>

void TCIVControl::SetUpScope()
{
    fScope = new TScopeController(
        *this, fState, Calls(),
        [this](qint64 hz) {
            if (fTuningControl)
                fTuningControl->TuneTo(hz);
        },
        [this](qint64 deltaHz) {
            if (fTuningControl)
                fTuningControl->Step(deltaHz);
        });
    auto* open = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")), this);
    open->setObjectName(QStringLiteral("ScopeShortcut"));
    connect(open, &QShortcut::activated, this, [this] { Guarded([this] { OpenScopeView(); }); });
    if (fPanel)
        connect(fPanel, &TOperatingPanel::scopeRequested, this, [this] { Guarded([this] { OpenScopeView(); }); });
}

TScopeView* TCIVControl::ScopeView() const
{
    return fScope ? fScope->View() : nullptr;
}

void TCIVControl::OpenScopeView()
{
    fScope->Open();
}
