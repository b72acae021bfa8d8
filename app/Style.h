// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Visual styles carried in the program's resources, each a Qt style sheet (:/styles/<name>.qss).
#include <QString>
#include <QStringList>

class IMessageBoxes;

// The names of the styles carried, as their files spell them.
QStringList AvailableStyles();
// The style sheet of the style named `name` (case does not matter); empty when there is none.
QString StyleSheet(const QString& name);
// Applies the style to the application. An unknown name shows the error box
// "Style '<name>' not found" and leaves the look as it was.
bool SelectStyle(const QString& name, IMessageBoxes& boxes);
