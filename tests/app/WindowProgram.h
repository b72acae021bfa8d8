// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window program as a process for the tests: offscreen, with a configuration folder
// of the test's own, so nothing of the user's is read or written.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

inline void StartWindowProgram(QProcess& program, const QString& path, const QTemporaryDir& config,
                               const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(path, arguments);
}
