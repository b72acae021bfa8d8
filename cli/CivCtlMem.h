// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// civctl mem: the memory channels (list, show, recall, store, set, clear, export, import).
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class TRadio;

namespace civctl {

// "" when the arguments after "mem" are a mem command, else the usage message.
QString MemUsageError(const QStringList& args);
// Runs a mem command (args[0] is "mem") on an open radio; an ExitStatus.
int RunMem(TRadio& radio, const QStringList& args, QTextStream& out, const std::function<void(const QString&)>& say);

}  // namespace civctl
