#pragma once
// The window's font: Tahoma, 11 pixels. Where the system has no Tahoma, a metric-compatible
// copy is loaded when one is installed; otherwise DejaVu Sans stands in.
#include <QFont>
#include <QString>

QString WindowFontFamily();
QFont WindowFont();
