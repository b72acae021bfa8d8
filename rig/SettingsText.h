// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings text's facts that every program shows or starts from: the text itself
// (port;bit rate;data bits;parity;stop bits;read wait, then, when the transceiver is not
// at its usual address, that address as two hex digits), its fields, the bit rates it
// may name and the read wait's limit. The link, the window and the programs' arguments
// all read the text by these; nothing else keeps a copy.
#include "rig/Capabilities.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace rig {

inline constexpr const char* kDefaultSettings = "COM3;9600;8;0;0;25";
inline constexpr int kMaxReadWaitMs = 1000;
// The rates a serial line on this system can be set to, slowest first.
inline constexpr std::array<int, 26> kBitRates{
    50,    75,    110,   134,    150,    200,    300,    600,    1200,   1800,    2400,    4800,    9600,
    19200, 38400, 57600, 115200, 230400, 460800, 500000, 576000, 921600, 1000000, 1152000, 1500000, 2000000};

// The fields in their order in the text.
enum class TSettingsFieldId { Port, BitRate, DataBits, Parity, StopBits, ReadWait, Address };

// One field: its name in messages, its place, the numbers it may hold and how messages
// state them. The port holds any text, the address two hex digits (its own messages).
struct TSettingsField {
    TSettingsFieldId id;
    const char* name;
    int position;
    int min;
    int max;
    const char* allowed;
    bool oneOfBitRates;  // besides the range, one of kBitRates
};

// Every text has the fields before the address; the address may be left out.
inline constexpr int kRequiredSettingsFields = 6;
inline constexpr std::array<TSettingsField, 7> kSettingsFields{{
    {TSettingsFieldId::Port, "port", 0, 0, 0, "", false},
    {TSettingsFieldId::BitRate, "bit rate", 1, 0, 2147483647, "50 to 2000000, a standard rate such as 9600", true},
    {TSettingsFieldId::DataBits, "data bits", 2, 5, 8, "5 to 8", false},
    {TSettingsFieldId::Parity, "parity", 3, 0, 4, "0 to 4", false},
    {TSettingsFieldId::StopBits, "stop bits", 4, 0, 2, "0 to 2", false},
    {TSettingsFieldId::ReadWait, "read wait", 5, 0, kMaxReadWaitMs, "0 to 1000 ms", false},
    {TSettingsFieldId::Address, "address", 6, 0x01, 0xDF, "01 to DF", false},
}};

constexpr const TSettingsField& SettingsField(TSettingsFieldId id)
{
    return kSettingsFields[static_cast<std::size_t>(id)];
}

struct TSettingsValues {
    QString port;
    int bitRate = 0;
    quint8 dataBits = 0;
    quint8 parity = 0;
    quint8 stopBits = 0;
    int readWaitMs = 0;
    quint8 address = Transceiver().address;  // the usual one when the text names none
    bool hasAddress = false;                 // the text named one
    int fieldCount = 0;                      // fields in the text, extra ones included
};

// A text read field by field: `read` counts the fields read before a bad one (they keep
// their values), `error` says what is wrong with it, empty when nothing is.
struct TSettingsRead {
    TSettingsValues values;
    int read = 0;
    QString error;
};
TSettingsRead ReadSettingsText(const QString& text);
// "" when every field is taken, else what is wrong with the first bad one.
QString SettingsTextError(const QString& text);

// What a connection would refuse of a text the fields take, in the window's words: an
// empty port, fields after the address, a word format the line has no setting for (one
// and a half stop bits other than with five data bits, two with five). Empty for none.
QString ConnectRefusal(const TSettingsValues& values);

}  // namespace rig
