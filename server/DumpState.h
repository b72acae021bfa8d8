// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The capability block a client reads once after connecting. Clients read it line by
// line and wait a long time for a line that is missing, so it never changes shape.
#include <QStringList>

QStringList DumpStateLines();

// What \dump_caps answers: the capability list, "Name: value" a line, for people and for
// clients that look for a feature by its name.
QStringList DumpCapsLines();
