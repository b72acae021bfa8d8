// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRigLineReader: cuts a client's byte stream into command lines. A line ends with
// "\n" (a "\r" just before it is dropped) and holds printable ASCII and tabs only.
// Every input is bounded: a line longer than kMaxLine ends the stream for good, so a
// client can never make the server hold more than one line's worth of its bytes. When
// the stream ends, a last line without its "\n" still counts.
#include <QByteArray>
#include <QByteArrayView>

#include <deque>

class TRigLineReader {
public:
    static constexpr int kMaxLine = 1024;

    enum class Kind { Line, NotText, TooLong };
    struct Item {
        Kind kind = Kind::Line;
        QByteArray line;  // without its "\r\n"; empty unless kind == Line
    };

    // Takes bytes as they come; complete lines become items.
    void feed(QByteArrayView bytes);
    bool hasItem() const { return !fItems.empty(); }
    Item take();
    // The stream ended (the client ended its side): what is held becomes the last line.
    void finish();
    // A line was too long, or the stream ended: nothing more is read from this stream.
    bool ended() const { return fEnded; }
    // Bytes held for the line not yet complete.
    int pending() const { return static_cast<int>(fLine.size()); }

private:
    void endLine();

    QByteArray fLine;
    bool fEnded = false;
    std::deque<Item> fItems;
};
