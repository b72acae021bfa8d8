// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rig-control server beside the window, when the program is started with
// --listen [HOST:]PORT. It serves through the window's radio, shows in the window's
// title which client transmits, and ends (releasing the transmitter) before the
// window's radio closes the port.
#include "server/ServeStartup.h"

#include <QObject>
#include <QTextStream>

class QWidget;
class TRadio;

class TServerBeside : public QObject {
    Q_OBJECT

public:
    // What it says goes to `err` (which outlives it), after `program`'s name.
    TServerBeside(TRadio& radio, QWidget& window, const TServeOptions& options, const QString& program,
                  QTextStream& err);
    // Warns before binding beyond loopback, listens, and says where.
    bool Start() { return fServe.Start(); }
    TRigServer& Server() { return fServe.Server(); }

private:
    QWidget& fWindow;
    QString fTitle;
    TServeStartup fServe;
};
