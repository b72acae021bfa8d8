// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader and the keyboard need beyond the form: the read-outs' spoken names,
// Enter in the frequency box, and shortcuts that leave the captions as laid out.
// Names, descriptions and the tab order live in the form itself.
#include "window/CIVSelect.h"
#include "ui_CIVSelect.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

namespace {
// "Power 50 per cent": what the read-out is (from the form), its value and its unit.
// Before there is a value the read-out is named by what it is alone.
QString ReadoutAccessibleName(const QLabel& label, const QString& text)
{
    const QString what = label.property("ReadoutName").toString();
    const QString unit = label.property("ReadoutUnit").toString();
    if (text.isEmpty() || text == what)
        return what;
    return unit.isEmpty() ? what + u' ' + text : what + u' ' + text + u' ' + unit;
}
}  // namespace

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
            (Timer1->isActive() ? ui->TimerBtn : ui->StartBtn)->click();
    });

    // The frequency read-out is no tab stop (the tab order stays as laid out): a key of its
    // own gives it the focus, for tuning with the arrow keys.
    auto* tuning = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
    tuning->setObjectName(QStringLiteral("TuningShortcut"));
    connect(tuning, &QShortcut::activated, this, [this] { ui->FrequencyLbl->setFocus(Qt::ShortcutFocusReason); });
}

QCoro::Task<> TCIVControl::ReadoutKey()
{
    if (Timer1->isActive()) {
        TimerBtnClick();
        co_return;
    }
    co_await StartBtnClick();
}

void TCIVControl::ShowReadout(QLabel* label, const QString& text)
{
    const QString name = ReadoutAccessibleName(*label, text);
    if (label->text() == text && label->accessibleName() == name)
        return;
    // A label with a name of its own announces nothing on new text: the new name is the one
    // event a screen reader hears. Text that reads the same ("" for a bare name) says nothing new.
    label->setText(text);
    if (label->accessibleName() == name)
        return;
    label->setAccessibleName(name);
}
