// SPDX-License-Identifier: GPL-3.0-or-later
// The memory channels' window: opened by the panel's Memories button and by a key, made
// on first opening and kept, so that what was read stays read while it is closed.
#include "window/CIVSelect.h"
#include "window/MemoriesWindow.h"
#include "window/OperatingPanel.h"

#include <QKeySequence>
#include <QShortcut>

void TCIVControl::SetUpMemories()
{
    if (fPanel)
        connect(fPanel, &TOperatingPanel::memoriesRequested, this, &TCIVControl::OpenMemoriesWindow);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")), this);
    shortcut->setObjectName(QStringLiteral("MemoriesShortcut"));
    connect(shortcut, &QShortcut::activated, this, &TCIVControl::OpenMemoriesWindow);
}

void TCIVControl::OpenMemoriesWindow()
{
    if (!fState.radio || fState.closing)
        return;
    if (!fMemories) {
        fMemories = new TMemoriesWindow(*fState.radio, *fRunner, fServices.boxes, this);
        fMemories->SetConnected(fState.connected);
    }
    fMemories->show();
    fMemories->raise();
    fMemories->activateWindow();
}

TMemoriesWindow* TCIVControl::MemoriesWindow() const
{
    return fMemories;
}
