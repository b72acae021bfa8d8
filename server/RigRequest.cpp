// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigRequest.h"

namespace {

QString nameOf(const TRigCommandRow& row)
{
    return QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size()));
}

// It takes no word after it, so another command may follow it within its word.
bool takesNoWords(const TRigCommandRow& row, bool vfoMode)
{
    // A command that takes a VFO word in VFO mode is not wordless there, so it may only end a word
    // of letters.
    return row.args == 0 && !(row.vfo && vfoMode);
}

}  // namespace

TRigLineParser::TRigLineParser(const QByteArray& line)
{
    // Tabs separate as blanks do.
    fText = QString::fromLatin1(line).replace(u'\t', u' ').trimmed();
    // "+" answers a field a line; ";", "|" and "," join fields with themselves. A form character
    // alone leaves fFormOnly, which yields one Unknown answer.
    if (!fText.isEmpty() && QStringView(u"+;|,").contains(fText.at(0))) {
        const char form = static_cast<char>(fText.at(0).unicode());
        fExtended = true;
        fSeparator = form == '+' ? '\n' : form;
        fText = fText.mid(1).trimmed();
        fFormOnly = fText.isEmpty();
    }
    qsizetype at = 0;
    // Each word keeps its offset in fText, so a rest-of-line command gets its text with inner
    // blanks as sent: for "b  hi  there", the rest is "hi  there".
    while (at < fText.size()) {
        if (fText.at(at) == u' ') {
            ++at;
            continue;
        }
        qsizetype end = fText.indexOf(u' ', at);
        if (end < 0)
            end = fText.size();
        fWords.append(Word{fText.mid(at, end - at), at});
        at = end;
    }
}

bool TRigLineParser::atEnd() const
{
    // A pending form-only answer keeps the parser from ending even with no words.
    return !fFormOnly && fPending.isEmpty() && fNext >= fWords.size();
}

QList<const TRigCommandRow*> TRigLineParser::commandsOf(const QString& word, bool vfoMode) const
{
    // A backslash and a name look up the long name; an unknown name makes the whole word unknown.
    if (word.size() > 1 && word.at(0) == u'\\') {
        if (const TRigCommandRow* row = rigcommands::FindName(QStringView(word).mid(1)))
            return {row};
        return {};
    }
    QList<const TRigCommandRow*> rows;
    // Every letter must be a command, and each but the last must take no words; one failure makes
    // the whole word unknown. "fmv" gives f, m and v.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const TRigCommandRow* row = rigcommands::FindLetter(word.at(i));
        const bool last = i + 1 == word.size();
        if (!row || (!last && !takesNoWords(*row, vfoMode)))
            return {};
        rows.append(row);
    }
    return rows;
}

void TRigLineParser::takeWords(TRigRequest& request, bool vfoMode)
{
    const TRigCommandRow& row = *request.row;
    const bool restOfLine = row.args == TRigCommandRow::kRestOfLine;
    // Outside VFO mode, a rest-of-line row never takes a VFO word, so CW text starting with "TX"
    // stays text.
    if (row.vfo && (vfoMode || !restOfLine)) {
        const auto vfo = fNext < fWords.size() ? rigvalues::ParseVfo(fWords[fNext].text) : std::nullopt;
        // In VFO mode any word takes the VFO place; one naming no VFO leaves Current and a bad
        // argument. No word left in VFO mode is a bad argument too.
        if (vfo || (vfoMode && fNext < fWords.size())) {
            request.vfoWord = fWords[fNext++].text;
            request.vfo = vfo.value_or(TRigVfo::Current);
            request.badArgument = !vfo;
        } else if (vfoMode) {
            request.badArgument = true;
        }
    }
    if (restOfLine) {
        if (fNext < fWords.size())
            request.rest = fText.mid(fWords[fNext].at);
        while (fNext < fWords.size())
            request.args.append(fWords[fNext++].text);
        return;
    }
    // "?" in the first argument's place asks for the names the command knows ("L ?"):
    // it is the command's only word.
    if (row.args > 0 && fNext < fWords.size() && fWords[fNext].text == u"?") {
        request.args.append(fWords[fNext++].text);
        return;
    }
    for (int i = 0; i < row.args; ++i) {
        // Running out of words marks a bad argument and keeps the arguments read so far.
        if (fNext >= fWords.size()) {
            request.badArgument = true;
            return;
        }
        request.args.append(fWords[fNext++].text);
    }
}

TRigRequest TRigLineParser::next(bool vfoMode)
{
    if (atEnd())
        return TRigRequest{};
    TRigRequest request;
    request.extended = fExtended;
    request.separator = fSeparator;
    if (fFormOnly) {
        // A form asked for and no command to answer in it.
        fFormOnly = false;
        request.kind = TRigRequest::Kind::Unknown;
        return request;
    }
    if (fPending.isEmpty()) {
        // The word is consumed before it is looked up, so an unknown word is not read again.
        fPending = commandsOf(fWords[fNext++].text, vfoMode);
        if (fPending.isEmpty()) {
            // Answered once: what follows it up to the next command is taken as its words.
            request.kind = TRigRequest::Kind::Unknown;
            // Each following word is tested as a command in the current VFO mode; the first one
            // that is a command ends the gathering.
            while (fNext < fWords.size() && commandsOf(fWords[fNext].text, vfoMode).isEmpty())
                request.args.append(fWords[fNext++].text);
            return request;
        }
    }
    request.kind = TRigRequest::Kind::Known;
    request.row = fPending.takeFirst();
    request.command = nameOf(*request.row);
    // Within a word of letters only the last takes words.
    if (fPending.isEmpty())
        takeWords(request, vfoMode);
    return request;
}

QList<TRigRequest> TRigRequest::ParseLine(const QByteArray& line, bool vfoMode)
{
    QList<TRigRequest> requests;
    TRigLineParser parser(line);
    // Every command of the line is read in the one vfoMode given, even if an earlier command would
    // change it.
    while (!parser.atEnd())
        requests.append(parser.next(vfoMode));
    return requests;
}

TRigRequest TRigRequest::Parse(const QByteArray& line, bool vfoMode)
{
    // A blank line is atEnd at once, and next gives Kind::Empty.
    TRigLineParser parser(line);
    return parser.next(vfoMode);
}
