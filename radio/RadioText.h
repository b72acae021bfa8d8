// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link's text forms and limits, for the programs above the radio: what an operator
// types and reads, checked and shown as the link takes and gives them. One
// implementation, the link's; these only pass it on.
#include "platform/serial/ISerialLine.h"

#include <QString>
#include <QtGlobal>

// The settings text the programs start from (port;bit rate;data bits;parity;stop
// bits;read wait).
QString DefaultSettingsText();
// A frequency text (tens of hertz, "1407400") as the display shows it ("14.074.00").
QString DisplayFrequency(const QString& tensOfHz);
// What an operator typed, the display form (14.074.00) or tens of hertz (1407400), as
// tens of hertz; anything else raises an Exception that says what is expected.
QString OperatorFrequency(const QString& text);
// Letters, digits, space and / ? . , - = + ' ( ) : " @; not empty.
bool IsCWText(const QString& text);
// Plain words for why a port would not open (as Connect gives them in its cause).
QString OpenFailureCause(OpenFailure failure, const QString& systemText);

// The highest frequency a frame can carry, in hertz (ten digits).
inline constexpr qint64 kMaxFrameFrequencyHz = 9'999'999'999;
// A frame, and a reply, fit in this many bytes.
inline constexpr int kMaxFrameBytes = 120;
