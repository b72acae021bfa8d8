// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's font: Tahoma, 11 pixels. Where the system has no Tahoma, a metric-compatible
// copy is loaded when one is installed; otherwise StandInFontFamily() stands in.
#include <QFont>
#include <QString>

QString WindowFontFamily();
// The family used where no Tahoma is found: Liberation Sans, else DejaVu Sans.
QString StandInFontFamily();
QFont WindowFont();
