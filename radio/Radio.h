#pragma once
// TRadio: the one owner of the link. It keeps the one TQVCIVPort, and the serial line
// under it, on a thread of its own and runs the jobs it is given there, one at a time,
// in the order they were asked for. The window and the network server ask; neither
// ever touches the link. Results come back as QFutures, which the asking thread
// awaits (QCoro), so no caller blocks on the transceiver.
//
// It also remembers the last values the transceiver gave (from reads made through the
// typed helpers below, and from its unasked broadcasts), so that a client can be
// answered from a fresh reading without another exchange.
//
// CONTRACT (to be implemented; the names and meanings below are what the window and
// the server are written against):
#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ISerialLine;
class IPortRegistry;
class TQVCIVPort;

// A value as last seen from the transceiver; ageMs < 0 when never seen.
struct TRadioReading {
    QString value;
    qint64 ageMs = -1;
    bool freshWithin(qint64 ms) const { return ageMs >= 0 && ageMs <= ms; }
};

class TRadio : public QObject {
    Q_OBJECT

public:
    using LineFactory = std::function<std::unique_ptr<ISerialLine>()>;

    // Without a factory the system's serial line is used; without a registry, the
    // system's port list.
    explicit TRadio(QObject* parent = nullptr, LineFactory makeLine = {},
                    std::shared_ptr<const IPortRegistry> registry = {});
    // Drops the queued jobs, lets the running exchange end within its own time-out,
    // releases the transmitter if it was keyed, closes the port and joins the thread.
    ~TRadio() override;

    // Runs job(port) on the radio's thread after every job asked before it. An
    // exception thrown by the job travels in the future. A job dropped before it
    // started ends its future cancelled.
    template <class F>
    auto Submit(F job) -> QFuture<std::invoke_result_t<F&, TQVCIVPort&>>;

    // A job is running or waiting. Any thread.
    bool Busy() const;
    // Jobs not yet started are dropped (their futures cancelled).
    void DropQueued();

    // Typed reads that also refresh the remembered values.
    QFuture<QString> GetFrequency();    // frequency text, "Error" on failure
    QFuture<QString> GetCurrentMode();  // mode text, "" on failure
    QFuture<QString> GetPowerSetting(); // power text, "" on failure

    enum class Value { Frequency, Mode, Power };
    // Any thread.
    TRadioReading Last(Value v) const;

signals:
    void BusyChanged(bool busy);
    // The open port went away (hang-up); it is closed now.
    void HungUp(const QString& port);
    // A remembered value changed (from a read or a broadcast).
    void ValueSeen(TRadio::Value v, const QString& value);
};
