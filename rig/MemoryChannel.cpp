// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig/MemoryChannel.h"

namespace rig {

namespace {

// Record layout by byte: 0 is the split and select byte, 1..14 the receive side, 15..28 the
// transmit side, and 29..38 the ten name bytes.
constexpr int kSplitSelectAt = 0;
constexpr int kRxAt = 1;
constexpr int kTxAt = kRxAt + kChannelSideBytes;
constexpr int kNameAt = kTxAt + kChannelSideBytes;
// Offsets within a side.
constexpr int kModeAt = 5;
constexpr int kFilterAt = 6;
constexpr int kDataToneAt = 7;
// Each tone takes three bytes, 8..10 and 11..13, which ends a side at its fourteenth byte.
constexpr int kRepeaterAt = 8;
constexpr int kSquelchAt = 11;
// Matches ToneType::Tsql. Both checkSide and decodeSide check the tone against it.
constexpr int kHighestToneType = 2;

// True only when both nibbles are 0..9: 0x42 passes and 0x4A does not.
bool isPacked(quint8 b)
{
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

// Two decimal digits into one byte: 42 becomes 0x42.
quint8 packed(int v)  // 0..99
{
    return static_cast<quint8>((v / 10) << 4 | (v % 10));
}

// Undoes packed: 0x42 gives 42. Callers check isPacked first.
int unpacked(quint8 b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

// Raw bytes for a message, upper case and space-separated, such as "00 4A 07".
QString hexBytes(std::span<const quint8> bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toHex(' ')
            .toUpper());
}

// The window names of the table's modes, joined by ", ", for the message of a mode fault.
QString modeNames(const Capabilities& caps)
{
    QStringList names;
    for (const ModeRow& m : caps.modes)
        names << QString::fromLatin1(m.windowName.data(), static_cast<qsizetype>(m.windowName.size()));
    return names.join(QStringLiteral(", "));
}

// Printable ASCII, from space to tilde, is all a name may hold.
bool isPrintable(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

// Checks one side in field order and returns the first fault. p is "rx" or "tx", so fields read
// "rx_hz", "tx_mode" and so on. Both tones are checked whatever the tone type says.
std::optional<ChannelFault> checkSide(const ChannelSide& side, const QString& p, const Capabilities& caps)
{
    if (side.frequencyHz < caps.lowestHz || side.frequencyHz > caps.highestHz)
        return ChannelFault{
            p + QStringLiteral("_hz"),
            QStringLiteral("%1 is outside %2..%3 Hz").arg(side.frequencyHz).arg(caps.lowestHz).arg(caps.highestHz)};
    if (!ModeByCode(side.mode, caps))
        return ChannelFault{
            p + QStringLiteral("_mode"),
            QStringLiteral("%1 is not a mode (%2)")
                .arg(QStringLiteral("%1").arg(side.mode, 2, 16, QLatin1Char('0')).toUpper(), modeNames(caps))};
    if (!IsFilter(side.filter, caps))
        return ChannelFault{p + QStringLiteral("_filter"),
                            QStringLiteral("%1 is outside 1..%2").arg(side.filter).arg(caps.filters)};
    // Read as an int, so a ToneType holding a value outside its enumerators is still caught.
    const int tone = static_cast<int>(side.tone);
    if (tone < 0 || tone > kHighestToneType)
        return ChannelFault{p + QStringLiteral("_tone"), QStringLiteral("%1 is not none, tone or tsql").arg(tone)};
    const auto toneFault = [&caps](int deciHz, const QString& field) -> std::optional<ChannelFault> {
        if (deciHz >= caps.channels.lowestToneDeciHz && deciHz <= caps.channels.highestToneDeciHz)
            return std::nullopt;
        return ChannelFault{field, QStringLiteral("%1 is outside %2..%3 Hz")
                                       .arg(ToneText(deciHz), ToneText(caps.channels.lowestToneDeciHz),
                                            ToneText(caps.channels.highestToneDeciHz))};
    };
    if (auto f = toneFault(side.repeaterToneDeciHz, p + QStringLiteral("_tone_hz")))
        return f;
    return toneFault(side.squelchToneDeciHz, p + QStringLiteral("_tsql_hz"));
}

// Writes the 14 bytes of one side from out onward. Nothing is checked here, so callers pass a side
// that CheckChannel accepts.
void encodeSide(const ChannelSide& side, quint8* out)
{
    qint64 hz = side.frequencyHz;
    // The frequency goes least significant pair first: 14074000 Hz writes 00 40 07 14 00.
    for (int i = 0; i < 5; ++i, hz /= 100)
        out[i] = packed(static_cast<int>(hz % 100));
    out[kModeAt] = side.mode;
    out[kFilterAt] = static_cast<quint8>(side.filter);
    out[kDataToneAt] = static_cast<quint8>((side.data ? 1 : 0) << 4 | static_cast<int>(side.tone));
    // Tones go most significant pair first into three bytes. 885 (88.5 Hz) puts 0x85 at at+2, 0x08
    // at at+1 and 0x00 at at, giving 00 08 85.
    const auto tone = [out](int at, int v) {
        for (int i = at + 2; i >= at; --i, v /= 100)
            out[i] = packed(v % 100);
    };
    tone(kRepeaterAt, side.repeaterToneDeciHz);
    tone(kSquelchAt, side.squelchToneDeciHz);
}

// Digits in order, most significant byte first; nothing when a byte is not packed decimal.
std::optional<qint64> packedValue(std::span<const quint8> bytes, bool leastFirst)
{
    qint64 v = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // leastFirst walks the span backwards. Read least first, 00 40 07 14 00 gives 14074000;
        // read in order, the same bytes give 40071400.
        const quint8 b = bytes[leastFirst ? bytes.size() - 1 - k : k];
        if (!isPacked(b))
            return std::nullopt;
        v = v * 100 + unpacked(b);
    }
    return v;
}

// Fills side as it reads and stops at the first bad field, leaving side partly written; the caller
// then drops the whole channel. Mode and filter are taken as sent, and their ranges are left to
// CheckChannel.
std::optional<ChannelFault> decodeSide(std::span<const quint8> in, const QString& p, ChannelSide& side)
{
    const auto notPacked = [&p](const char* field, std::span<const quint8> bytes) {
        return ChannelFault{p + QLatin1String(field),
                            QStringLiteral("is not packed decimal (%1)").arg(hexBytes(bytes))};
    };
    const auto hz = packedValue(in.subspan(0, 5), true);
    if (!hz)
        return notPacked("_hz", in.subspan(0, 5));
    side.frequencyHz = *hz;
    side.mode = in[kModeAt];
    side.filter = in[kFilterAt];
    const quint8 dataTone = in[kDataToneAt];
    // The high nibble is the data flag; anything above 1 is refused rather than read as on.
    if ((dataTone >> 4) > 1)
        return ChannelFault{p + QStringLiteral("_data"),
                            QStringLiteral("%1 is neither 0 (off) nor 1 (on)").arg(dataTone >> 4)};
    side.data = (dataTone >> 4) == 1;
    if ((dataTone & 0x0F) > kHighestToneType)
        return ChannelFault{p + QStringLiteral("_tone"),
                            QStringLiteral("%1 is not 0 (none), 1 (tone) or 2 (tsql)").arg(dataTone & 0x0F)};
    side.tone = static_cast<ToneType>(dataTone & 0x0F);
    const auto repeater = packedValue(in.subspan(kRepeaterAt, 3), false);
    if (!repeater)
        return notPacked("_tone_hz", in.subspan(kRepeaterAt, 3));
    const auto squelch = packedValue(in.subspan(kSquelchAt, 3), false);
    if (!squelch)
        return notPacked("_tsql_hz", in.subspan(kSquelchAt, 3));
    side.repeaterToneDeciHz = static_cast<int>(*repeater);
    side.squelchToneDeciHz = static_cast<int>(*squelch);
    return std::nullopt;
}

// Drops trailing spaces only, so "AB  " and "AB" compare equal, while leading spaces stay.
QString paddedName(const QString& name)
{
    QString out = name;
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

}  // namespace

bool IsChannel(int number, const Capabilities& caps)
{
    return number >= 1 && number <= caps.channels.count;
}

// Numbers past caps.channels.numbered get a P prefix counted from 1: with 99 numbered, 100 is
// "P1".
QString ChannelText(int number, const Capabilities& caps)
{
    if (!IsChannel(number, caps))
        return QString();
    if (number <= caps.channels.numbered)
        return QString::number(number);
    return QStringLiteral("P%1").arg(number - caps.channels.numbered);
}

std::optional<int> ChannelFromText(QStringView text, const Capabilities& caps)
{
    // "P" or "p" and one digit 1..9, counted past the numbered channels and then checked against
    // the count. "P0" falls through and fails below as not a digit.
    if (text.size() == 2 && (text[0] == u'P' || text[0] == u'p') && text[1] >= u'1' && text[1] <= u'9') {
        const int edge = text[1].unicode() - u'0';
        const int number = caps.channels.numbered + edge;
        if (IsChannel(number, caps))
            return number;
        return std::nullopt;
    }
    // Plain digits must be one to three, with no leading zero and no more than numbered. So a P
    // channel's number is not accepted as digits.
    if (text.isEmpty() || text.size() > 3 || text[0] == u'0')
        return std::nullopt;
    int number = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    if (number > caps.channels.numbered)
        return std::nullopt;
    return number;
}

std::array<quint8, 2> ChannelBcd(int number, const Capabilities& caps)
{
    if (!IsChannel(number, caps))
        return {0, 0};
    // Hundreds go in the first byte and the rest in the second: 100 gives 01 00, and 57 gives 00
    // 57.
    return {packed(number / 100), packed(number % 100)};
}

std::optional<int> ChannelFromBcd(quint8 high, quint8 low, const Capabilities& caps)
{
    if (!isPacked(high) || !isPacked(low))
        return std::nullopt;
    // 0x01 0x00 gives 100, which must still be a channel.
    const int number = unpacked(high) * 100 + unpacked(low);
    if (!IsChannel(number, caps))
        return std::nullopt;
    return number;
}

// Checks run in record order and the first fault wins: the number, then (unless blank) the select
// mark, receive side, transmit side, name length and name characters.
std::optional<ChannelFault> CheckChannel(const TMemoryChannel& c, const Capabilities& caps)
{
    if (!IsChannel(c.number, caps))
        return ChannelFault{QStringLiteral("channel"),
                            QStringLiteral("%1 is outside 1..%2").arg(c.number).arg(caps.channels.count)};
    if (c.blank)
        return std::nullopt;
    if (c.selectMark < 0 || c.selectMark > caps.channels.selectMarks)
        return ChannelFault{QStringLiteral("select"),
                            QStringLiteral("%1 is outside 0..%2").arg(c.selectMark).arg(caps.channels.selectMarks)};
    if (auto f = checkSide(c.rx, QStringLiteral("rx"), caps))
        return f;
    if (auto f = checkSide(c.tx, QStringLiteral("tx"), caps))
        return f;
    if (c.name.size() > caps.channels.nameLength)
        return ChannelFault{
            QStringLiteral("name"),
            QStringLiteral("'%1' is longer than %2 characters").arg(c.name).arg(caps.channels.nameLength)};
    for (qsizetype i = 0; i < c.name.size(); ++i)
        if (!isPrintable(c.name[i]))
            return ChannelFault{QStringLiteral("name"),
                                QStringLiteral("has a character that is not printable ASCII at %1").arg(i + 1)};
    return std::nullopt;
}

QString ChannelError(const TMemoryChannel& channel, const Capabilities& caps)
{
    const auto f = CheckChannel(channel, caps);
    if (!f)
        return QString();
    // ChannelText gives "" for a number that is no channel, so the raw number is shown instead.
    const QString which =
        IsChannel(channel.number, caps) ? ChannelText(channel.number, caps) : QString::number(channel.number);
    return QStringLiteral("channel %1: %2 %3").arg(which, f->field, f->reason);
}

ChannelRecord EncodeChannelRecord(const TMemoryChannel& c)
{
    // Value-initialised, so every byte starts at zero. The blank flag is not read: a blank channel
    // still gets 39 bytes, not the single FF.
    ChannelRecord r{};
    // Split goes in the high nibble and the select mark in the low; the mask keeps a larger mark
    // from reaching the split bits.
    r[kSplitSelectAt] = static_cast<quint8>((c.split ? 1 : 0) << 4 | (c.selectMark & 0x0F));
    encodeSide(c.rx, r.data() + kRxAt);
    encodeSide(c.tx, r.data() + kTxAt);
    for (int i = 0; i < kChannelRecordBytes - kNameAt; ++i)
        r[std::size_t(kNameAt + i)] = i < c.name.size() ? static_cast<quint8>(c.name[i].unicode()) : quint8(' ');
    return r;
}

std::optional<TMemoryChannel> DecodeChannelRecord(int number, std::span<const quint8> data, ChannelFault* why,
                                                  const Capabilities& caps)
{
    // Writes the fault to why only when why is non-null, then gives nullopt, so every refusal
    // below reports the same way.
    const auto refuse = [why](ChannelFault f) -> std::optional<TMemoryChannel> {
        if (why)
            *why = std::move(f);
        return std::nullopt;
    };
    TMemoryChannel c;
    c.number = number;
    if (!IsChannel(number, caps))
        return refuse(
            {QStringLiteral("channel"), QStringLiteral("%1 is outside 1..%2").arg(number).arg(caps.channels.count)});
    // FF alone returns the default channel, blank, with its number; nothing else is checked for
    // it.
    if (data.size() == 1 && data[0] == kBlankChannelByte)
        return c;
    if (data.size() != std::size_t(kChannelRecordBytes))
        return refuse(
            {QStringLiteral("record"), QStringLiteral("has %1 bytes, not %2 (or FF alone for a blank channel)")
                                           .arg(data.size())
                                           .arg(kChannelRecordBytes)});
    // Only a full-length record reaches here. The split nibble is checked now; the select mark's
    // range is checked later by CheckChannel.
    c.blank = false;
    const quint8 splitSelect = data[kSplitSelectAt];
    if ((splitSelect >> 4) > 1)
        return refuse(
            {QStringLiteral("split"), QStringLiteral("%1 is neither 0 (off) nor 1 (on)").arg(splitSelect >> 4)});
    c.split = (splitSelect >> 4) == 1;
    c.selectMark = splitSelect & 0x0F;
    if (auto f = decodeSide(data.subspan(kRxAt, kChannelSideBytes), QStringLiteral("rx"), c.rx))
        return refuse(std::move(*f));
    if (auto f = decodeSide(data.subspan(kTxAt, kChannelSideBytes), QStringLiteral("tx"), c.tx))
        return refuse(std::move(*f));
    QString name;
    for (int i = kNameAt; i < kChannelRecordBytes; ++i)
        name += QChar(data[std::size_t(i)]);  // Latin-1: any byte outside ASCII fails below
    c.name = paddedName(name);
    // This last check covers what decoding took as sent: mode, filter, select mark, frequency and
    // tone ranges, and any name byte outside printable ASCII.
    if (auto f = CheckChannel(c, caps))
        return refuse(std::move(*f));
    return c;
}

// Compares field by field in CSV column order. When one channel is blank and the other is not,
// only "blank" is added, after "channel" if the numbers differ too.
QStringList ChannelDifferences(const TMemoryChannel& a, const TMemoryChannel& b)
{
    QStringList out;
    if (a.number != b.number)
        out << QStringLiteral("channel");
    if (a.blank != b.blank) {
        out << QStringLiteral("blank");
        return out;
    }
    if (a.blank)
        return out;
    if (paddedName(a.name) != paddedName(b.name))
        out << QStringLiteral("name");
    // Adds names for one side, prefixed as in checkSide: "rx_hz", "tx_tone" and so on.
    const auto side = [&out](const ChannelSide& x, const ChannelSide& y, const QString& p) {
        if (x.frequencyHz != y.frequencyHz)
            out << p + QStringLiteral("_hz");
        if (x.mode != y.mode)
            out << p + QStringLiteral("_mode");
        if (x.filter != y.filter)
            out << p + QStringLiteral("_filter");
        if (x.data != y.data)
            out << p + QStringLiteral("_data");
        if (x.tone != y.tone)
            out << p + QStringLiteral("_tone");
        if (x.repeaterToneDeciHz != y.repeaterToneDeciHz)
            out << p + QStringLiteral("_tone_hz");
        if (x.squelchToneDeciHz != y.squelchToneDeciHz)
            out << p + QStringLiteral("_tsql_hz");
    };
    side(a.rx, b.rx, QStringLiteral("rx"));
    if (a.split != b.split)
        out << QStringLiteral("split");
    side(a.tx, b.tx, QStringLiteral("tx"));
    if (a.selectMark != b.selectMark)
        out << QStringLiteral("select");
    return out;
}

QString ToneText(int deciHz)
{
    // The sign is kept apart, so -5 gives "-0.5" rather than "0.-5".
    const QString sign = deciHz < 0 ? QStringLiteral("-") : QString();
    const int v = deciHz < 0 ? -deciHz : deciHz;
    return sign + QStringLiteral("%1.%2").arg(v / 10).arg(v % 10);
}

std::optional<int> ToneFromText(QStringView text, const Capabilities& caps)
{
    // "88.5" has its point at 2 and size 4, so it passes; ".5", "88" and "88.50" do not.
    const qsizetype point = text.indexOf(u'.');
    // Up to five digits before the point, one after it.
    if (point < 1 || point > 5 || text.size() != point + 2)
        return std::nullopt;
    int v = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == point)
            continue;
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        // The digits either side of the point are joined, so "088.5" and "88.5" both give 885,
        // which is then checked against the table's tone range.
        v = v * 10 + (text[i].unicode() - u'0');
    }
    if (v < caps.channels.lowestToneDeciHz || v > caps.channels.highestToneDeciHz)
        return std::nullopt;
    return v;
}

}  // namespace rig
