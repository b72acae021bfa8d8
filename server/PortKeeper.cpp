// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/PortKeeper.h"

#include "radio/Radio.h"

// The retry timer is not started here; it runs only after a hang-up and ticks every kRetryMs until
// a connect succeeds.
TPortKeeper::TPortKeeper(TRadio& radio, const QString& path, const QString& settingsText, QObject* parent)
    : QObject(parent), fRadio(radio), fPath(path), fSettings(settingsText)
{
    fRetry.setInterval(kRetryMs);
    connect(&fRetry, &QTimer::timeout, this, &TPortKeeper::Retry);
    // Lost goes out before the timer starts, and each hang-up restarts the timer's interval.
    connect(&fRadio, &TRadio::HungUp, this, [this](const QString& device) {
        emit Lost(device);
        fRetry.start();
    });
}

QString TPortKeeper::Message(const TConnectResult& result)
{
    switch (result.stage) {
    case TConnectResult::Stage::Open: return QString();
    case TConnectResult::Stage::NotOpened:
        return QStringLiteral("Com File Open Error: %1: %2").arg(result.device, result.cause);
    case TConnectResult::Stage::NotSetUp: return QStringLiteral("Serial Port Setup Error: %1").arg(result.device);
    case TConnectResult::Stage::BadSettings: return result.cause;
    }
    // Reached only for a stage value outside the enum's named cases.
    return QStringLiteral("not opened");
}

QString TPortKeeper::OpenNow()
{
    try {
        // result() blocks until the connect finishes; a failure it throws goes through
        // RadioFailureOf to the same text as a reported failure.
        const TRadioResult<TConnectResult> r = fRadio.Connect(fPath, fSettings).result();
        return r.ok() ? Message(r.value) : RadioFailureText(r.failure);
    } catch (...) {
        return RadioFailureText(RadioFailureOf(std::current_exception()));
    }
}

void TPortKeeper::Retry()
{
    // At most one connect is in flight; ticks that come while one is pending are skipped.
    if (fTrying)
        return;
    fTrying = true;
    fRadio.Connect(fPath, fSettings).OnFinished(this, [this](const QFuture<TRadioResult<TConnectResult>>& done) {
        fTrying = false;
        bool open = false;
        try {
            const TRadioResult<TConnectResult> r = done.result();
            open = r.ok() && r.value.stage == TConnectResult::Stage::Open;
        } catch (...) {
            // Tried again at the next tick.
        }
        // Only a success that finds the timer still running stops it, so Reopened goes out at most
        // once per hang-up.
        if (open && fRetry.isActive()) {
            fRetry.stop();
            emit Reopened();
        }
    });
}
