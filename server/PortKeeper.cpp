// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/PortKeeper.h"

#include "platform/rtl/Exception.h"
#include "radio/Radio.h"

TPortKeeper::TPortKeeper(TRadio& radio, Opener open, QObject* parent)
    : QObject(parent), fRadio(radio), fOpen(std::move(open))
{
    fRetry.setInterval(kRetryMs);
    connect(&fRetry, &QTimer::timeout, this, &TPortKeeper::Retry);
    connect(&fRadio, &TRadio::HungUp, this, [this](const QString& device) {
        emit Lost(device);
        fRetry.start();
    });
}

QString TPortKeeper::OpenNow()
{
    try {
        return fRadio.Submit(fOpen).result();
    } catch (const Exception& e) {
        return e.Message;  // a settings text that does not parse
    }
}

void TPortKeeper::Retry()
{
    if (fTrying)
        return;
    fTrying = true;
    fRadio.Submit(fOpen).OnFinished(this, [this](const QFuture<QString>& done) {
        fTrying = false;
        QString why = QStringLiteral("not opened");
        try {
            why = done.result();
        } catch (...) {
            // Tried again at the next tick.
        }
        if (why.isEmpty() && fRetry.isActive()) {
            fRetry.stop();
            emit Reopened();
        }
    });
}
