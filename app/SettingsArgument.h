// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --settings TEXT for the window programs: the settings text the window starts with.
#include <QString>
#include <QStringList>

// Finds --settings TEXT (or --settings=TEXT) among the program's arguments and checks
// the text as the link would. False with a message when its value is missing or the
// link would refuse it; an empty *text when the option is not given.
bool ParseSettingsArgument(const QStringList& arguments, QString* text, QString* error);
