// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of the mode list and the transceiver's mode code each stands for.
// Code 06 (wide FM) has no entry; reverse CW and reverse RTTY are 07 and 08.
#include <QString>
#include <QStringList>

QStringList ModeEntries();
// Two-digit mode code of entry `index` ("05" for "FM"); empty for an index outside the list.
QString ModeCodeOfEntry(int index);
// Entry index of a mode code, -1 when the list holds no entry for it.
int EntryOfModeCode(int code);
