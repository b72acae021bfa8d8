// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRememberedSettings: what the window keeps from one run to the next, in one file: the
// port last connected to, the settings text last applied, whether the operating panel
// was open, and the window's place. Each change is written at once, so a crash keeps it.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

class TRememberedSettings {
public:
    // The keys in the file.
    static constexpr const char* kPortKey = "connection/port";
    static constexpr const char* kSettingsKey = "connection/settings";
    static constexpr const char* kPanelOpenKey = "window/panelOpen";
    static constexpr const char* kPositionKey = "window/position";

    // The file at `path` (made when something is first remembered), for tests and tools.
    explicit TRememberedSettings(const QString& path);
    ~TRememberedSettings();
    TRememberedSettings(const TRememberedSettings&) = delete;
    TRememberedSettings& operator=(const TRememberedSettings&) = delete;

    // The user's file, civcontrol/civcontrol.conf in the user's configuration folder
    // (~/.config unless XDG_CONFIG_HOME says otherwise).
    static std::shared_ptr<TRememberedSettings> UserFile();
    QString FilePath() const;

    // "" when nothing is remembered.
    QString Port() const;
    void SetPort(const QString& port);
    QString SettingsText() const;
    void SetSettingsText(const QString& text);
    // False when nothing is remembered.
    bool PanelOpen() const;
    void SetPanelOpen(bool open);
    // The window's top-left corner, frame included; nothing when none is remembered.
    std::optional<QPoint> Position() const;
    void SetPosition(const QPoint& topLeft);

    // Called once, with what it says on standard error, when a change cannot be saved.
    void SetSaveFailureNotice(std::function<void(const QString&)> notice);
    // What it said when a change could not be saved; "" while every change was.
    QString SaveFailure() const { return fSaveFailureMessage; }

private:
    explicit TRememberedSettings(std::unique_ptr<QSettings> store);
    void Write(const char* key, const QVariant& value);

    std::unique_ptr<QSettings> fStore;
    std::function<void(const QString&)> fSaveFailure;
    bool fSaveFailed = false;
    QString fSaveFailureMessage;
};
