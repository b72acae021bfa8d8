// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes the window shows, behind an interface so that tests can answer them
// and the program can show real ones (app/).
#include <QString>

class QWidget;

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // The window's own error box: error icon, the text, one OK button (the default).
    virtual void ErrorBox(QWidget* parent, const QString& text) = 0;
    // The standard error report for an exception that left a handler; `message` is the
    // exception's message as raised, the report adds what it shows around it.
    virtual void ErrorReport(QWidget* parent, const QString& message) = 0;
};
