// SPDX-License-Identifier: GPL-3.0-or-later
#include "rig/SettingsText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

#include <algorithm>

namespace rig {

namespace {

// The table must list each field at the index of its id and its position, so SettingsField(id) can
// index kSettingsFields directly and fields.at(position) follows the text's order; reordering the
// enum or the table alone stops the build here.
static_assert(
    [] {
        for (std::size_t i = 0; i < kSettingsFields.size(); ++i)
            if (kSettingsFields[i].position != int(i) || int(kSettingsFields[i].id) != int(i))
                return false;
        return true;
    }(),
    "the table lists the fields in their order in the text");
// The read wait's row spells its limit as the literal "0 to 1000 ms", so changing the constant
// without that text fails here.
static_assert(kMaxReadWaitMs == 1000, "the read wait's row states this limit");

QString missing(const TSettingsField& f)
{
    // Fields are counted from one in the message, so a missing read wait (position 5) reads "field
    // 6 of 6".
    return QStringLiteral("Settings text has no %1 (field %2 of %3)")
        .arg(QLatin1String(f.name))
        .arg(f.position + 1)
        .arg(kRequiredSettingsFields);
}

// A numeric field within its range; the text's own message when it is no number.
QString readNumber(const QStringList& fields, const TSettingsField& f, int& value)
{
    // A text split into fewer fields than this one's position reports the field as missing, before
    // any parsing.
    if (f.position >= fields.size())
        return missing(f);
    const QString& text = fields.at(f.position);
    try {
        // A text that is no number gives the exception's own message unchanged.
        value = rtl::StrToInt(text);
    } catch (const Exception& e) {
        return e.Message;
    }
    if (value < f.min || value > f.max)
        return QStringLiteral("Settings text: %1 '%2' out of range (%3)")
            .arg(QLatin1String(f.name), text, QLatin1String(f.allowed));
    // The bit rate's range is the whole int range, so this list check is what limits it: "9601"
    // passes the range but fails here, while "9600" passes both.
    if (f.oneOfBitRates && std::find(kBitRates.begin(), kBitRates.end(), value) == kBitRates.end())
        return QStringLiteral("Settings text: %1 '%2' is not one the line supports (%3)")
            .arg(QLatin1String(f.name), text, QLatin1String(f.allowed));
    return {};
}

// Two hex digits naming one device on the bus, so neither 00 (every device) nor the
// controller's E0 or above.
QString readAddress(const QStringList& fields, TSettingsValues& v)
{
    const TSettingsField& f = SettingsField(TSettingsFieldId::Address);
    // An empty trailing field, as in "COM3;9600;8;0;0;25;", counts as no address, and the
    // transceiver's usual one is used.
    v.hasAddress = fields.size() > f.position && !fields.at(f.position).isEmpty();
    if (!v.hasAddress) {
        v.address = Transceiver().address;
        return {};
    }
    const QString& text = fields.at(f.position);
    const auto hexDigit = [](QChar c) { return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'); };
    // Only exactly two hex characters reach the conversion, so "7" or "0A1" are refused here; the
    // conversion's ok flag then rejects any character it cannot read.
    bool ok = text.size() == 2 && hexDigit(text[0]) && hexDigit(text[1]);
    const int a = ok ? text.toInt(&ok, 16) : 0;
    if (!ok)
        return QStringLiteral("Settings text: address '%1' is not two hex digits (%2)")
            .arg(text, QLatin1String(f.allowed));
    // "00" (0) and "E0" (224) both fall outside 0x01..0xDF (1..223).
    if (a < f.min || a > f.max)
        return QStringLiteral("Settings text: address '%1' out of range (%2; 00 is every device, E0 the controller)")
            .arg(text, QLatin1String(f.allowed));
    v.address = static_cast<quint8>(a);
    return {};
}

}  // namespace

// For "COM3;9600;8;0;0;25", read ends at 7, the table's size, even with no address. With data bits
// "9" it stops at 2: the port and the bit rate.
TSettingsRead ReadSettingsText(const QString& text)
{
    TSettingsRead r;
    TSettingsValues& v = r.values;
    const QStringList fields = rtl::SplitDelimitedText(text, u';');
    v.fieldCount = int(fields.size());
    if (fields.isEmpty()) {
        r.error = missing(SettingsField(TSettingsFieldId::Port));
        return r;
    }
    v.port = fields.at(0);
    r.read = 1;
    // The numeric fields, each into its place; a bad one stops the reading there.
    const auto number = [&](TSettingsFieldId id, auto& into) {
        int n = 0;
        r.error = readNumber(fields, SettingsField(id), n);
        if (!r.error.isEmpty())
            return false;
        into = static_cast<std::remove_reference_t<decltype(into)>>(n);
        ++r.read;
        return true;
    };
    // The short-circuit order is the text's order, so the first bad field stops the reading and
    // read counts only those before it.
    if (!number(TSettingsFieldId::BitRate, v.bitRate) || !number(TSettingsFieldId::DataBits, v.dataBits) ||
        !number(TSettingsFieldId::Parity, v.parity) || !number(TSettingsFieldId::StopBits, v.stopBits) ||
        !number(TSettingsFieldId::ReadWait, v.readWaitMs))
        return r;
    r.error = readAddress(fields, v);
    if (r.error.isEmpty())
        r.read = int(kSettingsFields.size());
    return r;
}

QString SettingsTextError(const QString& text)
{
    return ReadSettingsText(text).error;
}

QString ConnectRefusal(const TSettingsValues& v)
{
    if (v.port.isEmpty())
        return QStringLiteral("Com File Open Error");
    // Fields past the address are never read by ReadSettingsText; fieldCount still counts them, so
    // an eighth field is refused only here.
    if (v.fieldCount > int(kSettingsFields.size()))
        return QStringLiteral("Settings text has fields after the address (%1 at most)").arg(kSettingsFields.size());
    // As the line sets them: one and a half stop bits only for five-bit words, two never.
    const bool formatRefused = v.stopBits == 1 ? v.dataBits != 5 : v.stopBits == 2 && v.dataBits == 5;
    if (formatRefused)
        return QStringLiteral("Serial Port Setup Error");
    return {};
}

}  // namespace rig
