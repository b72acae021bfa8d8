// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigLineReader.h"

namespace {

bool isText(char c)
{
    // A tab or a byte from 0x20 to 0x7E counts as text; any other control byte, DEL or byte of
    // 0x80 and above makes its line NotText.
    return c == '\t' || (c >= 0x20 && c < 0x7F);
}

}  // namespace

void TRigLineReader::feed(QByteArrayView bytes)
{
    for (char c : bytes) {
        // Once a line was too long or finish ran, every later byte is dropped, including the rest
        // of this call's bytes.
        if (fEnded)
            return;
        if (c == '\n') {
            endLine();
            continue;
        }
        fLine.append(c);
        // One byte of room for a "\r" that the "\n" may still follow.
        const bool roomForReturn = fLine.size() == kMaxLine + 1 && c == '\r';
        if (fLine.size() > kMaxLine && !roomForReturn) {
            fItems.push_back(Item{Kind::TooLong, {}});
            fLine.clear();
            fEnded = true;
            return;
        }
    }
}

void TRigLineReader::endLine()
{
    // Only one trailing "\r" is dropped; a "\r" anywhere else is not text, so the line becomes
    // NotText.
    if (fLine.endsWith('\r'))
        fLine.chop(1);
    bool text = true;
    for (char c : fLine)
        text = text && isText(c);
    if (text)
        fItems.push_back(Item{Kind::Line, fLine});
    else
        fItems.push_back(Item{Kind::NotText, {}});
    fLine.clear();
}

void TRigLineReader::finish()
{
    if (fEnded)
        return;
    // An empty held line gives no item, so a stream ending right after its "\n" adds no blank
    // line.
    if (!fLine.isEmpty())
        endLine();
    fEnded = true;
}

TRigLineReader::Item TRigLineReader::take()
{
    // The caller checks hasItem first: front and pop_front need a non-empty deque.
    Item item = std::move(fItems.front());
    fItems.pop_front();
    return item;
}
