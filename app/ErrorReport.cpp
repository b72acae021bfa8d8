// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ErrorReport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

// The period is added only when the last character's code is above that of '.', so "done." and
// "Stop!" come back unchanged ('!' is below '.'), while "Port closed" becomes "Port closed." and
// an empty message stays empty.
QString ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

namespace {
void ShowError(QWidget* parent, const QString& title, const QString& text)
{
    // A modal critical box whose only button is Ok, made the default so Enter dismisses it; exec
    // blocks until it closes.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}
}  // namespace

void QtMessageBoxes::ErrorBox(QWidget* parent, const QString& text)
{
    ShowError(parent, QStringLiteral("Error"), text);
}

void QtMessageBoxes::ErrorReport(QWidget* parent, const QString& message)
{
    ShowError(parent, QApplication::applicationDisplayName(), ErrorReportText(message));
}

bool QtMessageBoxes::Question(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter declines; the result is true only when the box returns
    // Yes, so any other way of closing it counts as no.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtMessageBoxes::InfoBox(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

QString QtMessageBoxes::OpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // No start folder is given; the dialog returns an empty string when the user cancels, which
    // callers take as no file chosen.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtMessageBoxes::SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}
