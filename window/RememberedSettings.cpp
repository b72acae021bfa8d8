// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/RememberedSettings.h"

#include <QDebug>
#include <QSettings>
#include <QVariant>

namespace {
// Passed to QSettings in UserFile, where the two names together choose the file's folder and name.
const char* const kOrganisation = "civcontrol";
const char* const kApplication = "civcontrol";
}  // namespace

// An INI file at the given path, held through the private constructor like the user's file.
TRememberedSettings::TRememberedSettings(const QString& path)
    : TRememberedSettings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

TRememberedSettings::TRememberedSettings(std::unique_ptr<QSettings> store) : fStore(std::move(store)) {}

TRememberedSettings::~TRememberedSettings() = default;

// A plain new, because the constructor taking a store is private and std::make_shared cannot reach
// it.
std::shared_ptr<TRememberedSettings> TRememberedSettings::UserFile()
{
    // The native format is a text file on this system: civcontrol/civcontrol.conf.
    return std::shared_ptr<TRememberedSettings>(new TRememberedSettings(
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                                    QString::fromLatin1(kApplication))));
}

QString TRememberedSettings::FilePath() const
{
    return fStore->fileName();
}

QString TRememberedSettings::Port() const
{
    return fStore->value(QLatin1String(kPortKey)).toString();
}

void TRememberedSettings::SetPort(const QString& port)
{
    Write(kPortKey, port);
}

QString TRememberedSettings::SettingsText() const
{
    return fStore->value(QLatin1String(kSettingsKey)).toString();
}

void TRememberedSettings::SetSettingsText(const QString& text)
{
    Write(kSettingsKey, text);
}

bool TRememberedSettings::PanelOpen() const
{
    // A missing key reads as false.
    return fStore->value(QLatin1String(kPanelOpenKey), false).toBool();
}

void TRememberedSettings::SetPanelOpen(bool open)
{
    Write(kPanelOpenKey, open);
}

std::optional<QPoint> TRememberedSettings::Position() const
{
    // An absent key gives an invalid QVariant, which fails the type check as well.
    const QVariant v = fStore->value(QLatin1String(kPositionKey));
    // A value edited into something else is no place.
    if (v.typeId() != QMetaType::QPoint)
        return std::nullopt;
    return v.toPoint();
}

void TRememberedSettings::SetPosition(const QPoint& topLeft)
{
    Write(kPositionKey, topLeft);
}

// sync() follows each setValue so that the change reaches the file at once, and status() is read
// only after it. fSaveFailed lets the warning, the stored message and the notice happen at most
// once per object; later failures pass silently.
void TRememberedSettings::Write(const char* key, const QVariant& value)
{
    fStore->setValue(QLatin1String(key), value);
    fStore->sync();
    // Told once: the window goes on without it, and every later change would fail alike.
    if (fStore->status() != QSettings::NoError && !fSaveFailed) {
        fSaveFailed = true;
        const QString message = QStringLiteral("Settings not saved: %1 cannot be written").arg(fStore->fileName());
        fSaveFailureMessage = message;
        qWarning().noquote() << message;
        if (fSaveFailure)
            fSaveFailure(message);
    }
}

// A notice set after a failure is not called for that failure, since fSaveFailed is already set;
// SaveFailure still returns its message.
void TRememberedSettings::SetSaveFailureNotice(std::function<void(const QString&)> notice)
{
    fSaveFailure = std::move(notice);
}
