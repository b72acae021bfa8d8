// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's commands, each named once: its id, its one-letter forms, its long name and
// what it takes. The parser finds a command here and TRigCommands::Execute checks its
// arguments by the row and switches on the id, so a new command is one id, one row and one
// handler; a handler left out is a switch case that the compiler names.
#include <QStringView>

#include <span>
#include <string_view>

enum class TRigCommand {
    GetFreq,
    SetFreq,
    GetMode,
    SetMode,
    GetVfo,
    SetVfo,
    GetSplitVfo,
    SetSplitVfo,
    GetPtt,
    SetPtt,
    GetLevel,
    SetLevel,
    GetPowerStat,
    SetPowerStat,
    ChkVfo,
    SetVfoOpt,
    DumpState,
    GetSplitFreq,
    SetSplitFreq,
    GetSplitMode,
    SetSplitMode,
    SendMorse,
    StopMorse,
    GetVfoInfo,
    GetRigInfo,
    GetVfoList,
    GetLockMode,
    DumpCaps,
    GetFunc,
    SetFunc,
    SetMem,
    GetMem,
    GetChannel,
    GetRit,
    SetRit,
    GetXit,
    SetXit,
    VfoOp,
    Quit,  // stays last: the table is checked against it
};

struct TRigCommandRow {
    // Takes what follows on its line as it is, unchecked.
    static constexpr int kRestOfLine = -1;

    TRigCommand id;
    std::string_view letters;  // its one-letter forms; none: the long name only
    std::string_view name;     // after a backslash, and in the extended answer
    int args;                  // how many arguments it takes, or kRestOfLine
    bool vfo;                  // a VFO word may come before them; in VFO mode one must
};

namespace rigcommands {

// Every row, in the order of the ids.
std::span<const TRigCommandRow> Rows();
const TRigCommandRow& Row(TRigCommand id);
// The command of a one-letter form, or of a long name (without its backslash); null if none.
const TRigCommandRow* FindLetter(QChar letter);
const TRigCommandRow* FindName(QStringView name);

}  // namespace rigcommands
