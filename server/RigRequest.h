// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigRequest: one command of the rig-control protocol, parsed; TRigLineParser reads the
// commands of one line, one after another. A command is one letter or a long name after
// a backslash (server/RigCommandTable.h).
//
// How a line is read (README's server section tells clients the same):
// - Its first character may choose the answer form for every command of the line: "+"
//   the extended answer, a field a line; ";", "|" or "," the same fields on one line,
//   joined by that character.
// - Words are separated by blanks and tabs. At a command's place a word is a letter
//   ("f"), or a backslash and a long name ("\get_freq"). A word of several letters, each
//   a letter's command and all but the last taking no words, is those commands one after
//   another: "fmv" is f, m and v; the last may take words after it ("fM USB 0").
// - A command takes the words after it: first a VFO word when its row has `vfo` - in VFO
//   mode always (the word there, whatever it is), else only when the next word is one
//   and the row does not take the rest of the line (CW text may start with "TX") - then
//   as many words as its row's `args`. A row that takes the rest of the line takes every
//   word left, and ends the line. "?" as the first argument asks for the names the
//   command knows ("l ?", "L ?"), and is then its only word. Too few words, or a word
//   in a VFO word's place that names no VFO: that command is a bad argument (-1).
// - A word at a command's place that is none is an unknown command (-4), answered once:
//   the words after it, up to the next that is a command, go with it. The line goes on.
// Each command answers as it would alone, in order, before the next one runs, so a line
// of several commands reads as the same commands on lines of their own.
#include "server/RigCommandTable.h"
#include "server/RigValues.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TRigRequest {
    enum class Kind { Empty, Known, Unknown };

    Kind kind = Kind::Empty;
    bool extended = false;                // "+", ";", "|" or ",": the extended answer
    char separator = '\n';                // between the extended answer's fields
    const TRigCommandRow* row = nullptr;  // set when Known
    QString command;                      // the long name ("get_freq"), also for one-letter commands
    TRigVfo vfo = TRigVfo::Current;       // the VFO word's; Current without one
    QString vfoWord;                      // the VFO word as sent; empty without one
    QStringList args;                     // the words after the VFO word, as many as the row takes
    QString rest;                         // a row taking the rest of the line: that text as sent
    bool badArgument = false;             // too few words, or no VFO in a VFO word's place

    bool isSet() const { return command.startsWith(u"set_"); }
    bool isQuit() const { return row && row->id == TRigCommand::Quit; }

    // Every command of `line` (one line of text, without its ending), each read in the
    // VFO mode given; none for a line of blanks.
    static QList<TRigRequest> ParseLine(const QByteArray& line, bool vfoMode = false);
    // The line's first command; Kind::Empty for a line of blanks.
    static TRigRequest Parse(const QByteArray& line, bool vfoMode = false);
};

class TRigLineParser {
public:
    explicit TRigLineParser(const QByteArray& line);

    bool atEnd() const;
    // The next command, read in the client's VFO mode as it is now: a command before it
    // may have changed it. Kind::Empty at the end.
    TRigRequest next(bool vfoMode);

private:
    struct Word {
        QString text;
        qsizetype at = 0;  // where it starts in fText
    };
    // The command rows of a word at a command's place: one for a letter or a long name,
    // one a letter for a word of letters; none when it is no command.
    QList<const TRigCommandRow*> commandsOf(const QString& word, bool vfoMode) const;
    // Takes the words a command of `row` takes into `request`.
    void takeWords(TRigRequest& request, bool vfoMode);

    QString fText;
    QList<Word> fWords;
    qsizetype fNext = 0;                    // the next word to read
    QList<const TRigCommandRow*> fPending;  // the commands left of a word of letters
    bool fExtended = false;
    char fSeparator = '\n';
    bool fFormOnly = false;  // a form character and nothing after it
};
