// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsArgument.h"

#include "rig/SettingsText.h"

bool ParseSettingsArgument(const QStringList& arguments, QString* text, QString* error)
{
    // Cleared first, so when --settings never appears the caller gets an empty text.
    text->clear();
    // Index 0 is the program name; every later --settings is checked, and the last valid one is
    // what *text keeps.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        QString value;
        // Everything after the first '=' is the value, so "--settings=a=b" yields "a=b".
        if (a.startsWith(u"--settings="))
            value = a.section(u'=', 1);
        else if (a != u"--settings")
            continue;
        else if (i + 1 < arguments.size())
            value = arguments.at(++i);
        else {
            *error = QStringLiteral("--settings needs a value");
            return false;
        }
        // The text is checked with the link's own rule, so a value the link would refuse stops
        // here with its reason.
        if (const QString refused = rig::SettingsTextError(value); !refused.isEmpty()) {
            *error = QStringLiteral("--settings: ") + refused;
            return false;
        }
        *text = value;
    }
    return true;
}
