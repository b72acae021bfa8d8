// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating panel's colours in one place, so that the panel, its meters and the check
// of their contrast all use the same ones.
#include <QColor>
#include <QList>

#include <algorithm>
#include <cmath>

namespace panel_color {
inline QColor Panel()
{
    return QColor(255, 251, 240);
}
inline QColor Rule()
{
    return QColor(222, 210, 182);
}
inline QColor Caption()
{
    return QColor(128, 0, 128);
}
inline QColor Readout()
{
    return QColor(0, 128, 0);
}
inline QColor Track()
{
    return QColor(255, 255, 255);
}
inline QColor Frame()
{
    return QColor(150, 135, 110);
}
inline QColor Mark()
{
    return QColor(85, 75, 65);
}
inline QColor HighMark()
{
    return QColor(180, 0, 0);
}
inline QColor Grid()
{
    return QColor(226, 218, 200);
}
inline QColor IdleTrack()
{
    return QColor(241, 237, 228);
}
inline QColor IdleFrame()
{
    return QColor(205, 197, 180);
}
// Greyed text: dark enough for 4.5:1 on the panel, as every other text of it.
inline QColor IdleText()
{
    return QColor(110, 102, 90);
}

// A text colour and what is behind it, for the contrast check.
struct Ink {
    const char* what;
    QColor text;
    QColor background;
};
inline QList<Ink> Inks()
{
    return {{"caption", Caption(), Panel()},      {"read-out", Readout(), Panel()},
            {"meter title", Caption(), Panel()},  {"meter value", Readout(), Panel()},
            {"scale label", Mark(), Panel()},     {"high scale label", HighMark(), Panel()},
            {"greyed text", IdleText(), Panel()}, {"greyed text on the idle bar", IdleText(), IdleTrack()}};
}

// WCAG's relative luminance and contrast ratio.
inline double Luminance(const QColor& c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
inline double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace panel_color
