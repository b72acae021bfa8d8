// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes answered at once: each text is kept, so that a test can say which boxes
// came up, and a program that runs for long can count them.
#include "window/MessageBoxes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

class FakeMessageBoxes : public IMessageBoxes {
public:
    void ErrorBox(QWidget*, const QString& text) override
    {
        ++boxCount;
        shown("box", text, errorBoxes);
    }
    void ErrorReport(QWidget*, const QString& message) override
    {
        ++reportCount;
        reportTally[message]++;
        shown("report", message, reports);
    }
    // A question is answered by the front of `answers` (no when it is empty), a file
    // dialog by the front of `fileNames` ("" when empty); each is kept as "title: text".
    bool Question(QWidget*, const QString& title, const QString& text) override
    {
        questions.append(title + QStringLiteral(": ") + text);
        const bool yes = !answers.isEmpty() && answers.takeFirst();
        if (whileShown)
            whileShown();
        return yes;
    }
    void InfoBox(QWidget*, const QString& title, const QString& text) override
    {
        infoBoxes.append(title + QStringLiteral(": ") + text);
    }
    QString OpenFileName(QWidget*, const QString& caption, const QString&) override
    {
        fileDialogs.append(caption);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        fileDialogs.append(caption);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    void clear()
    {
        questions.clear();
        infoBoxes.clear();
        fileDialogs.clear();
        errorBoxes.clear();
        reports.clear();
        fAll.clear();
    }
    bool none() const { return errorBoxes.isEmpty() && reports.isEmpty(); }
    // Every text in the order it came up, boxes and reports alike.
    QStringList all() const { return fAll; }

    QStringList errorBoxes;
    QStringList reports;
    QStringList questions;
    QStringList infoBoxes;
    QStringList fileDialogs;
    QList<bool> answers;
    QStringList fileNames;
    // Since the start, whether kept or not; how often each report's text came up.
    int boxCount = 0;
    int reportCount = 0;
    QMap<QString, int> reportTally;
    // Runs while a box is "up", as a real box's own event loop would.
    std::function<void()> whileShown;
    // Each text goes to standard error too, for a program that only prints figures.
    bool echo = false;
    // A long run keeps only the counts, so that what it holds does not grow.
    bool countOnly = false;

private:
    void shown(const char* kind, const QString& text, QStringList& list)
    {
        if (!countOnly) {
            list.append(text);
            fAll.append(text);
        }
        if (echo)
            std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
        if (whileShown)
            whileShown();
    }

    QStringList fAll;
};
