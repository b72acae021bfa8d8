// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band plan by which the window names the band of a frequency, and the band codes
// the transceiver's band stacking registers are addressed by.
#include <QString>

#include <array>

struct BandRow {
    int lower;  // kHz, inclusive
    int upper;  // kHz, exclusive
};

// Band numbers 1..10 are the rows; 11 is outside every row (and the general-coverage band).
inline constexpr int kBandCount = 11;
inline constexpr int kGeneralCoverageBand = 11;

inline constexpr std::array<BandRow, 10> BandPlan{{
    {1800, 2000},
    {3400, 4100},
    {6900, 7500},
    {9900, 10500},
    {13900, 14500},
    {17900, 18500},
    {20900, 21500},
    {24400, 25100},
    {28000, 30000},
    {50000, 54000},
}};

// Indexed by band number - 1.
inline constexpr std::array<const char*, kBandCount> BandNames{
    "160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "BC",
};

// The first row holding aFreq (kHz), or 11.
int LocateBandPlan(int aFreq);
QString BandName(int band);
// Kilohertz from a frequency text (tens of hertz), halves to the even neighbour.
// A text that is not a decimal number raises the conversion error.
int FrequencyKHz(const QString& freqText);
// Two decimal digits: 5 -> "05", 11 -> "11".
QString BandCode(int band);
