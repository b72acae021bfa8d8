// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowArguments.h"

#include "rig/SettingsText.h"

#include <QCommandLineParser>

TWindowArgumentsCheck ParseWindowArguments(const QStringList& arguments, TWindowArguments* out, QString* error)
{
    // The list passed here no longer holds the toolkit's own options, so anything the parser does
    // not know is the program's error.
    QCommandLineParser parser;
    // The option takes a value; its description is empty because the help text is written
    // elsewhere.
    const QCommandLineOption settingsOpt(QStringLiteral("settings"), QString(), QStringLiteral("TEXT"));
    parser.addOption(settingsOpt);
    AddServeOptions(parser);
    // Known, so not refused: they were answered before the toolkit started.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    // Parsing fails on an unknown option or a missing value, and the parser's own text becomes the
    // message.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return TWindowArgumentsCheck::BadUsage;
    }
    // Only the first stray argument is named: "civcontrol foo bar" gives "Unexpected argument
    // 'foo'.".
    if (const QStringList rest = parser.positionalArguments(); !rest.isEmpty()) {
        *error = QStringLiteral("Unexpected argument '%1'.").arg(rest.first());
        return TWindowArgumentsCheck::BadUsage;
    }
    // Results are gathered in a local value and copied to *out only on Ok, so a failure leaves the
    // caller's value untouched.
    TWindowArguments a;
    if (parser.isSet(settingsOpt)) {
        a.settingsText = parser.value(settingsOpt);
        if (const QString refused = rig::SettingsTextError(a.settingsText); !refused.isEmpty()) {
            *error = QStringLiteral("--settings: ") + refused;
            return TWindowArgumentsCheck::BadValue;
        }
    }
    if (!ReadServeOptions(parser, &a.server, error))
        return TWindowArgumentsCheck::BadValue;
    // These warnings do not stop the start; the caller prints them and opens the window.
    for (const QString& option : ServerOnlyOptionsWithoutListen(parser))
        a.warnings << QStringLiteral("warning: %1 has no effect without --listen").arg(option);
    *out = a;
    return TWindowArgumentsCheck::Ok;
}
