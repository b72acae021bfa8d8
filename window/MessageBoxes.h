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

    // The memory channels' questions, notices and files. Not pure, so that boxes written
    // before them still build: unanswered, a question is answered no and no file is chosen.
    // A question with Yes and No, No the default: true for Yes.
    virtual bool Question(QWidget* parent, const QString& title, const QString& text)
    {
        (void)parent, (void)title, (void)text;
        return false;
    }
    // Information icon, the text, one OK button.
    virtual void InfoBox(QWidget* parent, const QString& title, const QString& text)
    {
        (void)parent, (void)title, (void)text;
    }
    // The file chosen to read or to write; "" when none was.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter)
    {
        (void)parent, (void)caption, (void)filter;
        return {};
    }
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter)
    {
        (void)parent, (void)caption, (void)suggested, (void)filter;
        return {};
    }
};
