#pragma once
// TQuitSignals: SIGINT, SIGTERM and SIGHUP become a signal on the main thread, so a
// program can release the transmitter and close the port before it ends, instead of
// dying with the transmitter keyed.
#include <QObject>

class QSocketNotifier;

class TQuitSignals : public QObject {
    Q_OBJECT

public:
    // One per program; installs the handlers, which stay until the object goes.
    explicit TQuitSignals(QObject* parent = nullptr);
    ~TQuitSignals() override;

signals:
    void Quit(int signalNumber);

private:
    QSocketNotifier* fNotifier = nullptr;
};
