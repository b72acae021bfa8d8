// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes of the program: the window's error boxes and the standard error report
// for an exception that left a handler, shown with QMessageBox.
#include "window/MessageBoxes.h"

#include <QString>

// The report's text: the message, with "." added when its last character comes after "."
// in character order ("Communication is not open" -> "Communication is not open.").
QString ErrorReportText(const QString& message);

class QtMessageBoxes : public IMessageBoxes {
public:
    // Each box runs its own event loop, so the window's timer goes on ticking meanwhile.
    void ErrorBox(QWidget* parent, const QString& text) override;
    // Titled with the application's name.
    void ErrorReport(QWidget* parent, const QString& message) override;
    bool Question(QWidget* parent, const QString& title, const QString& text) override;
    void InfoBox(QWidget* parent, const QString& title, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
};
