// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a network client: the line reader and the request parser, and the
// answers formatted for whatever they make of it.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte splits the input into two chunks, as two reads would.
    if (size < 1)
        return 0;
    const size_t split = std::min<size_t>(data[0], size - 1);
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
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
        const TRigRequest request = TRigRequest::Parse(item.line);
        const QByteArray answer = FormatAnswer(request, TRigAnswer{});
        require(answer.endsWith('\n'), "answers end their line");
        if (request.kind == TRigRequest::Kind::Unknown)
            require(answer == "RPRT -4\n", "unknown commands answer -4");
        if (request.kind == TRigRequest::Kind::Known)
            require(!request.command.isEmpty(), "known commands have a name");
    }
    return 0;
}
