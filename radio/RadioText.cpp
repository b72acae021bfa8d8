// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/RadioText.h"

#include "link/CIVPort.h"

// The limits that RadioText.h states on its own are held to the link's at compile time, so if
// either side changes without the other, the build stops.
static_assert(kMaxFrameFrequencyHz == TQVCIVPort::kMaxFrequencyHz);
static_assert(kMaxFrameBytes == TQVCIVPort::kBufferSize);

QString DefaultSettingsText()
{
    return QString::fromLatin1(TQVCIVPort::kDefaultSettings);
}

// The link does the formatting; this and the two functions after it only pass the text on and
// back.
QString DisplayFrequency(const QString& tensOfHz)
{
    return TQVCIVPort::FormatFreqStr(tensOfHz);
}

QString OperatorFrequency(const QString& text)
{
    return TQVCIVPort::OperatorFreqText(text);
}

bool IsCWText(const QString& text)
{
    return TQVCIVPort::IsCWText(text);
}

QString OpenFailureCause(OpenFailure failure, const QString& systemText)
{
    // Each known cause has fixed plain words, and the system's own text is not shown for them.
    switch (failure) {
    case OpenFailure::PermissionDenied:
        return QStringLiteral("permission denied; the user must be in the group that owns the port "
                              "(usually dialout: sudo usermod -aG dialout $USER, then log in again)");
    case OpenFailure::Busy: return QStringLiteral("busy; another program holds the port");
    case OpenFailure::NotFound: return QStringLiteral("no such device");
    case OpenFailure::NotSerial: return QStringLiteral("not a serial device");
    case OpenFailure::NameTooLong: return QStringLiteral("the name is too long");
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    // None, Other and any cause without its own words fall back to the system's text; when that is
    // empty, a general phrase is given.
    return systemText.isEmpty() ? QStringLiteral("the system refused to open it") : systemText;
}
