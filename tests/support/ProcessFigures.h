// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the process holds and uses, read from the system: open descriptors, resident
// memory, CPU time.
#include <QDir>
#include <QFile>

#include <sys/resource.h>

inline int OpenDescriptorCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// What each open descriptor refers to, for a report when the count grew.
inline QStringList OpenDescriptorTargets()
{
    QStringList out;
    const QDir dir(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        out << fd + QStringLiteral(" -> ") + QFile::symLinkTarget(dir.filePath(fd));
    return out;
}

inline qint64 ResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// User plus system CPU time, in milliseconds, of the whole process (RUSAGE_SELF) or of
// the calling thread (RUSAGE_THREAD).
inline double CpuMilliseconds(int who = RUSAGE_SELF)
{
    rusage u{};
    getrusage(who, &u);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}
