// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPortKeeper: keeps the radio's port open for a server that runs alone. After a
// hang-up it tries to open the port again every kRetryMs until the device is back.
#include <QObject>
#include <QString>
#include <QTimer>

class TRadio;
struct TConnectResult;

class TPortKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int kRetryMs = 1000;

    // Opens `path` (the settings' own port when empty) with the settings text applied
    // first (none when empty), as the radio's Connect does.
    TPortKeeper(TRadio& radio, const QString& path, const QString& settingsText, QObject* parent = nullptr);

    // Opens the port now and waits; "" when it is ready, else what went wrong
    // ("Com File Open Error: PATH: CAUSE", "Serial Port Setup Error: PATH", the settings' error).
    QString OpenNow();
    // What a Connect's result says to the user: "" when the port is open.
    static QString Message(const TConnectResult& result);

signals:
    void Lost(const QString& device);
    void Reopened();

private:
    void Retry();

    TRadio& fRadio;
    QString fPath;
    QString fSettings;
    QTimer fRetry;
    bool fTrying = false;
};
