// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every read-out goes through here: the text, and an accessible name that says what the
// value is ("Band 20M"), announced once when it changes.
#include <QString>

class QLabel;

void ShowReadout(QLabel* label, const QString& text);
