// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ModeList.h"

#include <array>

namespace {
struct ModeEntry {
    const char* text;
    int code;
};
// The array's order is the order of the mode list, so an entry's index is its position here. Code
// 6 has no entry, so from "CW-R" on the index is one less than the code: index 6 holds code 7.
constexpr std::array<ModeEntry, 8> kModes{{
    {"LSB", 0},
    {"USB", 1},
    {"AM", 2},
    {"CW", 3},
    {"RTTY", 4},
    {"FM", 5},
    {"CW-R", 7},
    {"RTTY-R", 8},
}};
}  // namespace

QStringList ModeEntries()
{
    QStringList out;
    for (const ModeEntry& m : kModes)
        out.append(QString::fromLatin1(m.text));
    return out;
}

QString ModeCodeOfEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(kModes.size()))
        return {};
    // Padded to two digits, so index 6 gives "07".
    return QString::number(kModes[index].code).rightJustified(2, u'0');
}

int EntryOfModeCode(int code)
{
    // Searches the whole list in order and returns the first entry with that code, so an unknown
    // code falls through to -1.
    for (int i = 0; i < static_cast<int>(kModes.size()); ++i)
        if (kModes[i].code == code)
            return i;
    return -1;
}
