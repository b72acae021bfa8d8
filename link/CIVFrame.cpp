// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CIVFrame.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <utility>

namespace {
// Each digit's value is its index here: appendHex picks the digit by a nibble, and hexDigitValue
// finds it with indexOf.
const QString kHexDigits = QStringLiteral("0123456789ABCDEF");

// Returns the digit's value, 0 to 15. An index at or past the end raises the same error as a bad
// digit, so HexPair at the last character of the text never reads past it.
int hexDigitValue(const QString& text, qsizetype index)
{
    if (index >= text.size())
        throw Exception(QStringLiteral("Number out of range"));
    // ASCII only: QChar::toUpper() would also map letters of other scripts.
    char16_t c = text[index].unicode();
    // Lower-case digits are folded so that indexOf finds them: 'b' becomes 'B', which stands at
    // index 11.
    if (c >= u'a' && c <= u'f')
        c = static_cast<char16_t>(c - u'a' + u'A');
    const qsizetype v = kHexDigits.indexOf(QChar(c));
    if (v < 0)
        throw Exception(QStringLiteral("Number out of range"));
    return static_cast<int>(v);
}

// The high nibble goes first, so 0xFD appends "FD".
void appendHex(QString& out, quint8 b)
{
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}
}  // namespace

CIVFrame::Kind CIVFrame::kind() const
{
    // Only a one-byte body counts as an answer. A longer body that starts with FB or FA is Data.
    if (body.size() == 1 && quint8(body[0]) == kOk)
        return Kind::Ok;
    if (body.size() == 1 && quint8(body[0]) == kRefused)
        return Kind::Refused;
    return Kind::Data;
}

QByteArray CIVFrame::Build(quint8 to, quint8 from, QByteArrayView body)
{
    QByteArray frame;
    // The 5 is the two preambles, the two addresses and the FD around the body.
    frame.reserve(body.size() + 5);
    frame.append(char(kPreamble)).append(char(kPreamble)).append(char(to)).append(char(from));
    frame.append(body).append(char(kEndOfFrame));
    return frame;
}

QString CIVFrame::Text(quint8 to, quint8 from, const QString& bodyHex)
{
    QString text;
    // The 10 is the five framing bytes at two hex digits each. bodyHex is appended as it stands,
    // without checking.
    text.reserve(bodyHex.size() + 10);
    appendHex(text, kPreamble);
    appendHex(text, kPreamble);
    appendHex(text, to);
    appendHex(text, from);
    text += bodyHex;
    appendHex(text, kEndOfFrame);
    return text;
}

QString CIVFrame::PreambleRunText(int count)
{
    QString pair;
    appendHex(pair, kPreamble);
    // A negative count gives an empty run, and 3 gives "FEFEFE".
    return pair.repeated(std::max(0, count));
}

std::optional<CIVFrame> CIVFrame::Parse(QByteArrayView frame)
{
    const qsizetype size = frame.size();
    if (size < kShortestFrame || size > kLongestFrame)
        return std::nullopt;
    if (quint8(frame[0]) != kPreamble || quint8(frame[1]) != kPreamble || quint8(frame[size - 1]) != kEndOfFrame)
        return std::nullopt;
    // The addresses and body, without the opening FE FE and the closing FD. An FE or FD anywhere
    // in them means a broken frame or a bare FE FE FD, so the whole frame is rejected.
    const QByteArrayView inner = frame.sliced(kToAt, size - kToAt - 1);
    const auto framing = [](char c) { return quint8(c) == kPreamble || quint8(c) == kEndOfFrame; };
    if (std::any_of(inner.begin(), inner.end(), framing))
        return std::nullopt;
    CIVFrame parsed;
    parsed.to = quint8(frame[kToAt]);
    parsed.from = quint8(frame[kFromAt]);
    // The size check above makes this at least one byte. It views the caller's bytes, so they must
    // outlive the result.
    parsed.body = frame.sliced(kBodyAt, size - kBodyAt - 1);
    return parsed;
}

std::optional<CIVFrame> CIVFrame::Parse(QByteArrayView frame, quint8 to, quint8 from)
{
    std::optional<CIVFrame> parsed = Parse(frame);
    // A frame between other addresses gives nullopt, the same as a malformed one.
    if (parsed && (parsed->to != to || parsed->from != from))
        return std::nullopt;
    return parsed;
}

int CIVFrame::HexPair(const QString& text, qsizetype at)
{
    const int high = hexDigitValue(text, at);
    const int low = hexDigitValue(text, at + 1);
    // "1a" gives 16 * 1 + 10 = 26.
    return 16 * high + low;
}

QString CIVFrame::ToHex(const quint8* bytes, int count)
{
    QString out;
    out.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        appendHex(out, bytes[i]);
    return out;
}

QString CIVFrame::ToHex(QByteArrayView bytes)
{
    return ToHex(reinterpret_cast<const quint8*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray CIVFrameCutter::takeBegun()
{
    // The cutter is left empty and waits for a new preamble.
    return std::exchange(fBegun, QByteArray());
}
