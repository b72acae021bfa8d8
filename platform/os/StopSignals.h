// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM as an event: the handler
// only writes the signal's number to a pipe, and the event loop reads it and emits
// received(), so a program can quit the way it always does, releasing the transmitter,
// closing its devices and removing its files.
#include <QObject>

#include <memory>

class QSocketNotifier;

class StopSignals : public QObject {
    Q_OBJECT
public:
    // Several may live at once (a program and a server beside it); each hears every
    // signal while it lives, and the handlers go with the last of them.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool isActive() const { return fRead >= 0; }
    // The last signal received, 0 before any.
    int lastSignal() const { return fLast; }
    // Exit status for a program that stopped on `signal`, as shells report it.
    static int exitStatus(int signal) { return 128 + signal; }

signals:
    void received(int signal);

private:
    void onReadable();

    int fRead = -1;
    int fSlot = -1;
    int fLast = 0;
    std::unique_ptr<QSocketNotifier> fNotifier;
};
