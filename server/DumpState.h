// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The capability block a client reads once after connecting. Clients read it line by
// line and wait a long time for a line that is missing, so it never changes shape.
#include <QStringList>

QStringList DumpStateLines();
