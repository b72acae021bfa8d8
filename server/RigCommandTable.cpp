// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RigCommandTable.h"

#include <QString>

#include <array>
#include <cstddef>

namespace {

using C = TRigCommand;
constexpr int kRest = TRigCommandRow::kRestOfLine;

constexpr std::array kRows{
    TRigCommandRow{C::GetFreq, "f", "get_freq", 0, true},
    TRigCommandRow{C::SetFreq, "F", "set_freq", 1, true},
    TRigCommandRow{C::GetMode, "m", "get_mode", 0, true},
    TRigCommandRow{C::SetMode, "M", "set_mode", 2, true},
    TRigCommandRow{C::GetVfo, "v", "get_vfo", 0, false},
    TRigCommandRow{C::SetVfo, "V", "set_vfo", 1, false},
    TRigCommandRow{C::GetSplitVfo, "s", "get_split_vfo", 0, true},
    TRigCommandRow{C::SetSplitVfo, "S", "set_split_vfo", 2, true},
    TRigCommandRow{C::GetPtt, "t", "get_ptt", 0, true},
    TRigCommandRow{C::SetPtt, "T", "set_ptt", 1, true},
    TRigCommandRow{C::GetLevel, "l", "get_level", 1, true},
    TRigCommandRow{C::SetLevel, "L", "set_level", 2, true},
    TRigCommandRow{C::GetPowerStat, "", "get_powerstat", 0, false},
    TRigCommandRow{C::SetPowerStat, "", "set_powerstat", 1, false},
    TRigCommandRow{C::ChkVfo, "", "chk_vfo", 0, false},
    // The client's VFO mode: 1, its commands name a VFO first; 0, not.
    TRigCommandRow{C::SetVfoOpt, "", "set_vfo_opt", 1, false},
    // Clients send it alone; words after it have always been let pass.
    TRigCommandRow{C::DumpState, "", "dump_state", kRest, false},
    // The transmit VFO's: the unselected one while split is on.
    TRigCommandRow{C::GetSplitFreq, "i", "get_split_freq", 0, true},
    TRigCommandRow{C::SetSplitFreq, "I", "set_split_freq", 1, true},
    TRigCommandRow{C::GetSplitMode, "x", "get_split_mode", 0, true},
    TRigCommandRow{C::SetSplitMode, "X", "set_split_mode", 2, true},
    // The CW text is the rest of the line, blanks and all.
    TRigCommandRow{C::SendMorse, "b", "send_morse", kRest, true},
    TRigCommandRow{C::StopMorse, "", "stop_morse", 0, true},
    // Its VFO is the VFO word: currVFO without one.
    TRigCommandRow{C::GetVfoInfo, "", "get_vfo_info", 0, true},
    TRigCommandRow{C::GetRigInfo, "", "get_rig_info", 0, false},
    TRigCommandRow{C::GetVfoList, "", "get_vfo_list", 0, false},
    TRigCommandRow{C::GetLockMode, "", "get_lock_mode", 0, false},
    TRigCommandRow{C::DumpCaps, "", "dump_caps", kRest, false},
    // The functions of server/RigLevels.h.
    TRigCommandRow{C::GetFunc, "u", "get_func", 1, true},
    TRigCommandRow{C::SetFunc, "U", "set_func", 2, true},
    // Memory channels: 1..99, then P1 and P2 as 100 and 101.
    TRigCommandRow{C::SetMem, "E", "set_mem", 1, true},
    TRigCommandRow{C::GetMem, "e", "get_mem", 0, true},
    TRigCommandRow{C::GetChannel, "h", "get_channel", 1, true},
    // RIT and XIT share the one offset.
    TRigCommandRow{C::GetRit, "j", "get_rit", 0, true},
    TRigCommandRow{C::SetRit, "J", "set_rit", 1, true},
    TRigCommandRow{C::GetXit, "z", "get_xit", 0, true},
    TRigCommandRow{C::SetXit, "Z", "set_xit", 1, true},
    // The memory operations and TUNE, the tuner under the transmitter's guard.
    TRigCommandRow{C::VfoOp, "G", "vfo_op", 1, true},
    TRigCommandRow{C::Quit, "qQ", "quit", 0, false},
};

constexpr bool inIdOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].id) != i)
            return false;
    return true;
}
// A row for every id and the id for every row, so Row() can index.
static_assert(inIdOrder() && kRows.size() == static_cast<std::size_t>(C::Quit) + 1);

}  // namespace

namespace rigcommands {

std::span<const TRigCommandRow> Rows()
{
    return kRows;
}

const TRigCommandRow& Row(TRigCommand id)
{
    return kRows[static_cast<std::size_t>(id)];
}

const TRigCommandRow* FindLetter(QChar letter)
{
    if (letter.unicode() == 0 || letter.unicode() > 0x7F)
        return nullptr;
    const char c = static_cast<char>(letter.unicode());
    for (const TRigCommandRow& row : kRows)
        if (row.letters.find(c) != std::string_view::npos)
            return &row;
    return nullptr;
}

const TRigCommandRow* FindName(QStringView name)
{
    for (const TRigCommandRow& row : kRows)
        if (name == QLatin1String(row.name.data(), static_cast<qsizetype>(row.name.size())))
            return &row;
    return nullptr;
}

}  // namespace rigcommands
