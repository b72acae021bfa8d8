// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerBeside.h"

#include <QWidget>

TServerBeside::TServerBeside(TRadio& radio, QWidget& window, const TServeOptions& options, const QString& program,
                             QTextStream& err)
    : fWindow(window), fServe(radio, options, program, err)
{
    // The title says who transmits, naming only a client that still keys it; the form
    // itself stays as it is.
    connect(&Server(), &TRigServer::TransmitChanged, this, [this](bool on, const QString& client) {
        if (fTitle.isNull())
            fTitle = fWindow.windowTitle();
        if (!on)
            fWindow.setWindowTitle(fTitle);
        else if (client.isEmpty())
            fWindow.setWindowTitle(QStringLiteral("%1 - transmitter may be keyed").arg(fTitle));
        else
            fWindow.setWindowTitle(QStringLiteral("%1 - transmitting for %2").arg(fTitle, client));
    });
    // A quit signal closes the window, the usual way out, which ends the server first.
    connect(&fServe, &TServeStartup::QuitAsked, &fWindow, [this](int) { fWindow.close(); });
}
