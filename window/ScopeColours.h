// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope's colour map: dark blue-violet for the floor through teal and green to yellow
// for the strongest, a ramp whose lightness only rises, so that it reads the same to
// operators who tell some colours apart poorly, and in grey.
#include <QRgb>
#include <QtGlobal>

#include <array>

// One colour per amplitude 0..kScopeAmplitudeMax.
const std::array<QRgb, 256>& ScopeColourTable();
// The colour of an amplitude; above the top it stays at the top's.
QRgb ScopeColour(int amplitude);
// The relative luminance (0..1) of a colour, as sRGB defines it: the lightness the ramp keeps rising.
double ScopeLuminance(QRgb colour);
