// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line every program prints for --version, for bug reports.
#include <QString>

namespace rtl {

// "<program> <version> (Qt <version>)": the project's version as built and the Qt
// library the program actually runs on.
QString VersionLine(const QString& program);

}  // namespace rtl
