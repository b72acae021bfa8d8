// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard needs beyond the form: Enter in the frequency box, and shortcuts that
// leave the captions as laid out. The read-outs' spoken names are ReadoutLabel.cpp's.
// Names, descriptions and the tab order live in the form itself.
#include "window/CIVSelect.h"
#include "window/ReadoutCycle.h"
#include "ui_CIVSelect.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

void TCIVControl::SetUpAccessibility()
{
    // Enter writes the frequency through the Write button, so it runs the same guarded handler.
    connect(ui->FreqDisplay, &QLineEdit::returnPressed, ui->FreqWrite, &QAbstractButton::click);

    // A button's own shortcut would be reset by every change of its caption (Tune, Auto):
    // window shortcuts that press the button keep working whatever it says.
    struct Key {
        const char* name;
        const char* keys;
        QPushButton* button;
    };
    const Key keys[] = {
        {"ConnectShortcut", "Ctrl+Shift+C", ui->OpenBtn},
        {"DisconnectShortcut", "Ctrl+Shift+D", ui->CloseBtn},
        {"ReadFrequencyShortcut", "Ctrl+Shift+R", ui->FreqRead},
        {"WriteFrequencyShortcut", "Ctrl+Shift+W", ui->FreqWrite},
        {"TuneShortcut", "Ctrl+Shift+T", ui->TuneBtn},
    };
    for (const Key& k : keys) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(k.keys)), this);
        shortcut->setObjectName(QString::fromLatin1(k.name));
        connect(shortcut, &QShortcut::activated, k.button, &QAbstractButton::click);
    }
    // One key starts the read-out (Start) or stops it (Auto) as the timer stands.
    auto* readout = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")), this);
    readout->setObjectName(QStringLiteral("ReadoutShortcut"));
    connect(readout, &QShortcut::activated, this, [this] {
        if (Working())
            Queue([this] { return ReadoutKey(); });
        else
            (fReadout->Running() ? ui->TimerBtn : ui->StartBtn)->click();
    });

    // The frequency read-out is no tab stop (the tab order stays as laid out): a key of its
    // own gives it the focus, for tuning with the arrow keys.
    auto* tuning = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
    tuning->setObjectName(QStringLiteral("TuningShortcut"));
    connect(tuning, &QShortcut::activated, this, [this] { ui->FrequencyLbl->setFocus(Qt::ShortcutFocusReason); });
}

QCoro::Task<> TCIVControl::ReadoutKey()
{
    if (fReadout->Running()) {
        TimerBtnClick();
        co_return;
    }
    co_await StartBtnClick();
}
