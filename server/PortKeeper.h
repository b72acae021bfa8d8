// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TPortKeeper: keeps the radio's port open for a server that runs alone. After a
// hang-up it tries to open the port again every kRetryMs until the device is back.
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TRadio;
class TQVCIVPort;

class TPortKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int kRetryMs = 1000;
    // Opens and sets up the port, on the radio's thread; "" when it is ready, else why not.
    using Opener = std::function<QString(TQVCIVPort&)>;

    TPortKeeper(TRadio& radio, Opener open, QObject* parent = nullptr);

    // Opens the port now and waits; "" when it is ready.
    QString OpenNow();

signals:
    void Lost(const QString& device);
    void Reopened();

private:
    void Retry();

    TRadio& fRadio;
    Opener fOpen;
    QTimer fRetry;
    bool fTrying = false;
};
