// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a network client: the line reader and the parser of lines of several
// commands, and the answers formatted for whatever they make of it.
#include "server/RigAnswer.h"
#include "server/RigLineReader.h"
#include "server/RigRequest.h"

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

// The answers a handler may give: a set's, an error, values with names, a block.
QList<TRigAnswer> answers()
{
    TRigAnswer values;
    values.add(QStringLiteral("Mode"), QStringLiteral("USB")).add(QStringLiteral("Passband"), QStringLiteral("3000"));
    TRigAnswer block;
    block.add(QString(), QStringLiteral("0")).add(QString(), QStringLiteral("0x1 9000"));
    return {TRigAnswer{}, TRigAnswer::Error(rigerr::NotConnected), values, block};
}

// One answer block for one command: well formed for its form.
void checkAnswer(const TRigRequest& request, const QByteArray& answer, const TRigAnswer& given)
{
    require(answer.endsWith('\n'), "answers end their line");
    const QByteArray rprt = "RPRT " + QByteArray::number(given.code);
    if (request.kind != TRigRequest::Kind::Known) {
        require(answer == "RPRT -4\n", "unknown commands answer -4");
        return;
    }
    if (!request.extended) {
        if (given.code != rigerr::Ok || given.values.isEmpty())
            require(answer == rprt + '\n', "a plain set or error is its code alone");
        else
            require(answer.count('\n') == given.values.size(), "a plain get is its values, one a line");
        return;
    }
    require(answer.startsWith(request.command.toLatin1() + ':'), "the extended answer names its command");
    const QByteArray tail = QByteArray(1, request.separator) + rprt + '\n';
    require(answer.endsWith(tail), "the extended answer ends with its code");
    const qsizetype lines = answer.count('\n');
    const qsizetype fields = 2 + (given.code == rigerr::Ok ? given.values.size() : 0);
    if (request.separator == '\n')
        require(lines == fields, "a field a line");
    else
        require(lines == 1 && answer.count(request.separator) >= fields - 1, "all fields on one line");
}

void checkRequest(const TRigRequest& request)
{
    require(request.kind != TRigRequest::Kind::Empty, "a command of a line is one");
    require(!request.extended || request.separator == '\n' || request.separator == ';' || request.separator == '|' ||
                request.separator == ',',
            "the forms there are");
    if (request.kind != TRigRequest::Kind::Known)
        return;
    require(request.row && !request.command.isEmpty(), "known commands have a row and a name");
    require(request.vfoWord.isEmpty() || request.row->vfo, "VFO words only where the row takes one");
    // "?" in the first argument's place stands alone: it asks for the names.
    const bool names = request.row->args > 0 && request.args == QStringList{QStringLiteral("?")};
    if (request.row->args != TRigCommandRow::kRestOfLine && !request.badArgument && !names)
        require(request.args.size() == request.row->args, "as many words as the row takes");
    for (const QString& a : request.args)
        require(!a.isEmpty() && !a.contains(u' '), "words are words");
}

// The line's commands, read one by one in a VFO mode that the input switches between
// them, as a client's \set_vfo_opt would; each answered in every way a handler can.
void runLine(const QByteArray& line, quint8 modes)
{
    const qsizetype letters = line.size() - line.count(' ') - line.count('\t');
    TRigLineParser parser(line);
    qsizetype commands = 0;
    qint64 answered = 0;
    for (int i = 0; !parser.atEnd(); ++i) {
        const TRigRequest request = parser.next((modes >> (i % 8)) & 1);
        checkRequest(request);
        ++commands;
        require(commands <= letters, "no more commands than characters that make them");
        for (const TRigAnswer& a : answers()) {
            const QByteArray answer = FormatAnswer(request, a);
            checkAnswer(request, answer, a);
            answered += answer.size();
        }
    }
    require(parser.next(false).kind == TRigRequest::Kind::Empty, "nothing after the end");
    // Each command echoes its own words only: the answers grow with the line, not faster.
    require(answered <= 4 * (2 * line.size() + 64 * commands), "answers bounded by the line");
    // The whole line in one mode reads as the same commands one by one.
    const QList<TRigRequest> all = TRigRequest::ParseLine(line, modes & 1);
    if (!all.isEmpty())
        require(TRigRequest::Parse(line, modes & 1).command == all.first().command, "Parse is the first of the line");
    for (const TRigRequest& r : all)
        checkRequest(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte splits the input into two chunks, as two reads would; the second
    // chooses the VFO mode each command of a line is read in.
    if (size < 2)
        return 0;
    const size_t split = std::min<size_t>(data[0], size - 2);
    const quint8 modes = data[1];
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    TRigLineReader reader;
    reader.feed(rest.first(static_cast<qsizetype>(split)));
    require(reader.pending() <= TRigLineReader::kMaxLine + 1, "held bytes bounded");
    reader.feed(rest.sliced(static_cast<qsizetype>(split)));
    require(reader.pending() <= TRigLineReader::kMaxLine + 1, "held bytes bounded");
    while (reader.hasItem()) {
        const TRigLineReader::Item item = reader.take();
        require(item.line.size() <= TRigLineReader::kMaxLine, "lines bounded");
        if (item.kind != TRigLineReader::Kind::Line) {
            require(item.line.isEmpty(), "no bytes of a bad line kept");
            continue;
        }
        for (char c : item.line)
            require(c == '\t' || (c >= 0x20 && c < 0x7F), "lines are text");
        runLine(item.line, modes);
    }
    return 0;
}
