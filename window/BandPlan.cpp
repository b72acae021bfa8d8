// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/BandPlan.h"

#include "platform/rtl/Rtl.h"

int LocateBandPlan(int aFreq)
{
    // Rows are checked in order and the first match wins; a band number is the row index plus one,
    // so 14074 kHz falls in the fifth row and gives 5.
    for (int i = 0; i < static_cast<int>(BandPlan.size()); ++i)
        if (BandPlan[i].lower <= aFreq && aFreq < BandPlan[i].upper)
            return i + 1;
    return kGeneralCoverageBand;
}

QString BandName(int band)
{
    // Numbers outside 1..11 get an empty name.
    if (band < 1 || band > kBandCount)
        return {};
    return QString::fromLatin1(BandNames[band - 1]);
}

int FrequencyKHz(const QString& freqText)
{
    // The text counts tens of hertz, so dividing by 100 gives kilohertz: "1407400" becomes 14074.
    return static_cast<int>(rtl::Round(rtl::StrToInt(freqText) / 100.0));
}

QString BandCode(int band)
{
    QString code = rtl::IntToStr(band);
    if (code.size() == 1)
        code.prepend(u'0');
    return code;
}
