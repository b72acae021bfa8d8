// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/rtl/Version.h"

#include <QtGlobal>

// The build passes the project's version in; only this file sees it, so a new version
// recompiles one file.
#ifndef CIV_PROJECT_VERSION
#error "CIV_PROJECT_VERSION must be defined by the build"
#endif

namespace rtl {

QString VersionLine(const QString& program)
{
    return QStringLiteral("%1 %2 (Qt %3)")
        .arg(program, QStringLiteral(CIV_PROJECT_VERSION), QString::fromLatin1(qVersion()));
}

}  // namespace rtl
