// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/ServeOptions.h"

#include <QCommandLineParser>

namespace {

// Each name serves both AddServeOptions and the reading, so the two cannot drift apart.
const QString kListen = QStringLiteral("listen");
const QString kMaxTx = QStringLiteral("max-tx");
const QString kIdle = QStringLiteral("idle");
const QString kPttRelease = QStringLiteral("ptt-release");

// The value of `name` when given, checked by `parse`; the message names the option.
template <typename Parse>
bool ReadOne(const QCommandLineParser& parser, const QString& name, QString* error, Parse parse)
{
    // An option not given counts as read. When parse fails, it has already written its message
    // into *error, and that message gets the option name in front: "--idle: '5m' is not ...".
    if (!parser.isSet(name) || parse(parser.value(name)))
        return true;
    *error = QStringLiteral("--%1: %2").arg(name, *error);
    return false;
}

}  // namespace

void AddServeOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        QCommandLineOption(kListen, QString(), QStringLiteral("[HOST:]PORT")),
        QCommandLineOption(kMaxTx, QString(), QStringLiteral("SECONDS")),
        QCommandLineOption(kIdle, QString(), QStringLiteral("SECONDS")),
        QCommandLineOption(kPttRelease, QString(), QStringLiteral("client|timeout")),
    });
}

bool ReadServeOptions(const QCommandLineParser& parser, TServeOptions* options, QString* error)
{
    // Work on a copy so that *options stays untouched when any check fails.
    TServeOptions o = *options;
    // A caller that set listen already keeps it set.
    o.listen = o.listen || parser.isSet(kListen);
    // The && stops at the first bad option, so the message names only that one, in the order
    // listen, max-tx, idle, ptt-release.
    const bool ok =
        ReadOne(parser, kListen, error,
                [&](const QString& v) { return ParseListenAddress(v, &o.host, &o.port, error); }) &&
        ReadOne(parser, kMaxTx, error, [&](const QString& v) { return ParseSeconds(v, &o.maxTxSeconds, error); }) &&
        ReadOne(parser, kIdle, error, [&](const QString& v) { return ParseSeconds(v, &o.idleSeconds, error); }) &&
        ReadOne(parser, kPttRelease, error, [&](const QString& v) { return ParsePttRelease(v, &o.pttRelease, error); });
    if (!ok)
        return false;
    // Checked after all are read, with defaults standing in for options not given, so
    // "--ptt-release timeout --max-tx 0" fails here.
    if (const QString conflict = PttReleaseConflict(o.pttRelease, o.maxTxSeconds); !conflict.isEmpty()) {
        *error = conflict;
        return false;
    }
    *options = o;
    return true;
}

// The list is empty whenever --listen is given.
QStringList ServerOnlyOptionsWithoutListen(const QCommandLineParser& parser)
{
    QStringList given;
    if (parser.isSet(kListen))
        return given;
    for (const QString& name : {kIdle, kPttRelease})
        if (parser.isSet(name))
            given << QStringLiteral("--") + name;
    return given;
}

QString ServeOptionsUsage()
{
    return QStringLiteral("[--listen [HOST:]PORT] [--max-tx SECONDS] [--idle SECONDS] [--ptt-release client|timeout]");
}
