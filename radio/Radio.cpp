// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's thread, its queue of jobs and the values it remembers.
#include "radio/Radio.h"

#include "link/CIVPort.h"
#include "platform/serial/SerialLine.h"
#include "radio/RadioLine.h"
#include "radio/RawKeying.h"
#include "radio/TransmitGuard.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <utility>

namespace {
// A job due this close to now is due. The look at the queue that the radio arms when a
// paced read-out ends comes a little before the next read-out's pause is over, by the
// time its asker took to ask for it; waiting out that rest would wake the thread again.
constexpr qint64 kEarlyMs = 2;
}  // namespace

struct TRadio::State {
    QThread thread;
    std::atomic<bool> closing{false};
    std::atomic<int> readWaitTime{0};   // as the last job left it
    std::atomic<bool> portOpen{false};  // as the last job left it
    std::atomic<int> selection{0};      // TVfoSelection, as the radio last made or learned it
    bool transmitMayBeOn = false;       // the radio's, as the last job left it; the radio's thread
    // Raw frames that may have keyed the transmitter, or given the keyer text, with no
    // release (or stop) confirmed since. The radio's thread.
    bool rawKeyed = false;
    bool rawCW = false;

    struct Queued {
        Job job;
        qint64 dueMs = -1;  // not to start before; -1 for at once
        int pauseMs = 0;
    };

    mutable QMutex mutex;  // guards what follows
    std::deque<Queued> queue;
    bool running = false;
    bool kicked = false;      // a turn is posted to the radio's thread and not yet taken
    qint64 lookAtMs = -1;     // when the radio's thread looks at the queue by itself; -1 if not
    int pacedPauseMs = -1;    // the pause of the paced job run since the queue was last empty
    qint64 busySinceMs = -1;  // when the present stretch of work began; -1 when idle
    bool longTold = false;    // BusyChanged(true) was told for it
    struct Seen {
        QString value;
        qint64 atMs = -1;
        quint64 atStep = 0;      // on `steps`, when it was seen
        int setsOpen = 0;        // sets of it asked for and not yet ended
        quint64 setEndStep = 0;  // on `steps`, when the last of them ended
        quint64 setsAsked = 0;
    };
    std::array<Seen, kValueCount> seen;
    // Readings and the ends of sets in the order they happened: two in one millisecond
    // still tell which came first.
    quint64 steps = 0;
    QElapsedTimer clock;

    QString portName;   // the port the last Connect opened or tried
    QString lastReply;  // the link's kept reply as the last job left it

    bool busy() const { return running || !queue.empty(); }
};

// Lives on the radio's thread; the port and its line are made, used and freed there.
class TRadio::Worker : public QObject {
public:
    Worker(TRadio* radio, std::shared_ptr<State> state) : fRadio(radio), fState(std::move(state)) {}

    void Start(const LineFactory& makeLine, std::shared_ptr<const IPortRegistry> registry)
    {
        std::unique_ptr<ISerialLine> line = makeLine ? makeLine() : nullptr;
        if (!line)
            line = std::make_unique<SerialLine>();
        fLook = new QTimer(this);
        fLook->setSingleShot(true);
        fLook->setTimerType(Qt::PreciseTimer);
        connect(fLook, &QTimer::timeout, this, &Worker::RunQueue);
        // While the scope streams, a look now and then for bytes the line did not tell of:
        // its notice stops for good once its buffer filled while nobody read (a busy thread).
        fScopeLook = new QTimer(this);
        fScopeLook->setInterval(kScopeLookMs);
        connect(fScopeLook, &QTimer::timeout, this, [this] {
            if (fRadio->ScopeOutputOn() && fPort && fPort->IsOpen() && fPort->Line().bytesWaiting() > 0)
                Arrived();
        });
        fScopeLook->start();
        fPort = std::make_unique<TQVCIVPort>(nullptr, std::make_unique<RadioLine>(std::move(line), fState->closing),
                                             std::move(registry));
        // What the transceiver tells every listener unasked keeps the remembered values
        // fresh: met in an exchange, or read as it arrives while no job runs.
        fPort->setUnaskedObserver([radio = fRadio](const QByteArray& frame) { radio->RememberBroadcast(frame); });
        fPort->setArrivalObserver([this] { Arrived(); });
        // Sweeps met in an exchange or while listening.
        fPort->setScopeObserver([radio = fRadio](const rig::TScopeSweep& sweep) { radio->DeliverSweep(sweep); });
    }

    // Bytes came on the line (on this thread). While a job runs they are its own, or it
    // meets them; otherwise they are read as soon as the thread is free.
    void Arrived()
    {
        fArrived = true;
        if (fInJob || fListenPosted)
            return;
        fListenPosted = true;
        QMetaObject::invokeMethod(this, &Worker::Listen, Qt::QueuedConnection);
    }

    void Listen()
    {
        fListenPosted = false;
        if (fInJob || !fPort || !std::exchange(fArrived, false))
            return;
        fPort->ListenUnasked();
        fRadio->NoteScopeCounts(*fPort);
        fRadio->NoticeHangUp(*fPort);
        // A listen reads a bounded amount. What it left is not told again: a full input
        // buffer stops the line's notices until it is read, so the rest is read next turn.
        if (fPort && fPort->IsOpen() && fPort->Line().bytesWaiting() > 0 && !fListenPosted) {
            fArrived = true;
            fListenPosted = true;
            QMetaObject::invokeMethod(this, &Worker::Listen, Qt::QueuedConnection);
        }
    }

    // One turn: the job at the head of the queue, once it is due; then the next turn is
    // asked for, or a look armed for when the head is due.
    void RunQueue()
    {
        fLook->stop();
        Job job;
        {
            QMutexLocker lock(&fState->mutex);
            fState->kicked = false;
            fState->lookAtMs = -1;
            if (fState->queue.empty())
                return;
            const qint64 now = fState->clock.elapsed();
            // The first job that is due: one whose pause still runs lets those after it go first.
            const auto due = std::find_if(fState->queue.begin(), fState->queue.end(),
                                          [now](const State::Queued& q) { return q.dueMs <= now + kEarlyMs; });
            if (due == fState->queue.end()) {
                const auto soonest =
                    std::min_element(fState->queue.begin(), fState->queue.end(),
                                     [](const State::Queued& a, const State::Queued& b) { return a.dueMs < b.dueMs; });
                LookAt(soonest->dueMs, now);
                return;
            }
            if (due->dueMs >= 0)
                fState->pacedPauseMs = due->pauseMs;
            job = std::move(due->job);
            fState->queue.erase(due);
            fState->running = true;
        }
        // What came since the last look the link reads itself before it purges the line.
        fInJob = true;
        job(fPort.get());
        fInJob = false;
        // What came after the job's reply: listened to once the thread is free. An arrival
        // told during the job was its reply, unless bytes still wait.
        fArrived = fPort && fPort->IsOpen() && fPort->Line().bytesWaiting() > 0;
        if (fArrived && !fListenPosted) {
            fListenPosted = true;
            QMetaObject::invokeMethod(this, &Worker::Listen, Qt::QueuedConnection);
        }
        QMutexLocker lock(&fState->mutex);
        // A job run after the port was freed ends as dropped, with no AfterJob to free the radio.
        if (!fPort)
            fState->running = false;
        if (!fState->queue.empty()) {
            if (!fState->kicked) {
                fState->kicked = true;
                QMetaObject::invokeMethod(this, &Worker::RunQueue, Qt::QueuedConnection);
            }
        } else if (fState->pacedPauseMs >= 0) {
            // Read-outs come one after another: the next one's pause begins now, and the
            // thread looks for it when that is over instead of being woken to wait it out.
            const qint64 now = fState->clock.elapsed();
            LookAt(now + std::exchange(fState->pacedPauseMs, -1), now);
        }
    }

    void Stop()
    {
        if (fLook)
            fLook->stop();
        if (fScopeLook)
            fScopeLook->stop();
        // The jobs are over; a transmitter a job keyed and nobody released is released
        // now, the one frame that may still go out. Freeing the link closes the port.
        if (fPort && fPort->IsOpen() && fRadio->TransmitMayBeOn(*fPort)) {
            fState->closing = false;
            fRadio->ReleaseKeyed(*fPort);
            fState->closing = true;
        }
        // The scope as it was found, likewise.
        if (fPort && fPort->IsOpen() && fRadio->ScopeOutputOn()) {
            fState->closing = false;
            fRadio->ReleaseScope(*fPort);
            fState->closing = true;
        }
        fPort.reset();
    }

private:
    // With the mutex held.
    void LookAt(qint64 atMs, qint64 nowMs)
    {
        fState->lookAtMs = atMs;
        fLook->start(static_cast<int>(std::max<qint64>(0, atMs - nowMs)));
    }

    TRadio* fRadio;
    std::shared_ptr<State> fState;
    std::unique_ptr<TQVCIVPort> fPort;
    static constexpr int kScopeLookMs = 20;
    QTimer* fLook = nullptr;
    QTimer* fScopeLook = nullptr;
    bool fInJob = false;
    bool fArrived = false;       // bytes came that no job has met
    bool fListenPosted = false;  // a Listen is queued on this thread
};

TRadio::TRadio(QObject* parent, LineFactory makeLine, std::shared_ptr<const IPortRegistry> registry)
    : QObject(parent), fState(std::make_shared<State>()), fScope(NewScopeHub())
{
    fState->clock.start();
    fLongWorkCheck = new QTimer(this);
    fLongWorkCheck->setSingleShot(true);
    connect(fLongWorkCheck, &QTimer::timeout, this, &TRadio::CheckLongWork);
    fState->thread.setObjectName(QStringLiteral("radio"));
    fWorker = new Worker(this, fState);
    fWorker->moveToThread(&fState->thread);
    fState->thread.start();
    fGuard = new TTransmitGuard(*this);
    QMetaObject::invokeMethod(fWorker, [w = fWorker, makeLine = std::move(makeLine), registry = std::move(registry)] {
        w->Start(makeLine, registry);
    });
}

TRadio::~TRadio()
{
    DropQueued();
    // The running job may finish its current exchange but sends nothing after it.
    fState->closing = true;
    // Waited for, not only queued: quitting at once could end the thread's loop before
    // it reaches the stop, and a keyed transmitter would go unreleased.
    QMetaObject::invokeMethod(
        fWorker, [w = fWorker] { w->Stop(); }, Qt::BlockingQueuedConnection);
    fState->thread.quit();
    fState->thread.wait();
    delete fWorker;
}

void TRadio::Enqueue(Job job, int pauseMs)
{
    bool kick = false;
    bool newStretch = false;
    {
        QMutexLocker lock(&fState->mutex);
        const qint64 now = fState->clock.elapsed();
        newStretch = !fState->busy();
        if (newStretch)
            fState->busySinceMs = now;
        fState->queue.push_back({std::move(job), pauseMs > 0 ? now + pauseMs : -1, pauseMs});
        // The radio's thread looks at the queue after its running job, on a turn already
        // posted, or at a look it armed. Only a job due before all of these needs a turn.
        if (!fState->running && !fState->kicked) {
            const qint64 due = std::max(now, fState->queue.back().dueMs);
            kick = fState->lookAtMs < 0 || fState->lookAtMs > due;
            fState->kicked = kick;
        }
    }
    if (kick)
        QMetaObject::invokeMethod(fWorker, [w = fWorker] { w->RunQueue(); });
    // One look kLongWorkMs after a stretch of work begins, however many jobs it has. A
    // stretch that begins puts off the look for the one before, so read-outs that follow
    // one another, each shorter than that, cost no look at all.
    if (!newStretch)
        return;
    const auto arm = [this] { fLongWorkCheck->start(kLongWorkMs); };
    if (QThread::currentThread() == thread())
        arm();
    else
        QMetaObject::invokeMethod(this, arm, Qt::QueuedConnection);
}

void TRadio::CheckLongWork()
{
    qint64 busyForMs = -1;
    {
        QMutexLocker lock(&fState->mutex);
        if (fState->busySinceMs < 0 || fState->longTold)
            return;  // idle (the next job looks again), or told already
        busyForMs = fState->clock.elapsed() - fState->busySinceMs;
        if (busyForMs >= kLongWorkMs)
            fState->longTold = true;
    }
    if (busyForMs >= kLongWorkMs)
        emit BusyChanged(true);
    else
        fLongWorkCheck->start(static_cast<int>(kLongWorkMs - busyForMs));
}

void TRadio::EndLongWork()
{
    // Told on this object's thread, after the true it follows.
    QMetaObject::invokeMethod(
        this, [this] { emit BusyChanged(false); }, Qt::QueuedConnection);
}

bool TRadio::Busy() const
{
    QMutexLocker lock(&fState->mutex);
    return fState->busy();
}

int TRadio::ReadWaitTime() const
{
    return fState->readWaitTime;
}

void TRadio::DropQueued()
{
    std::deque<State::Queued> dropped;
    bool endLong = false;
    {
        QMutexLocker lock(&fState->mutex);
        dropped.swap(fState->queue);
        if (!fState->running) {
            fState->busySinceMs = -1;
            endLong = std::exchange(fState->longTold, false);
        }
    }
    for (State::Queued& q : dropped)
        q.job(nullptr);
    if (endLong)
        EndLongWork();
}

void TRadio::NoticeHangUp(TQVCIVPort& port)
{
    auto& line = static_cast<RadioLine&>(port.Line());
    const bool readHungUp = line.TakeHangUp();
    // A hang-up met by a write or a purge closes the line with no read to tell of it.
    if (port.IsOpen() && (readHungUp || !line.isOpen())) {
        const QString name = port.DeviceName();
        port.CloseComFile();
        fState->portOpen = false;
        ForgetScope();
        emit HungUp(name);
    }
}

void TRadio::AfterJob(TQVCIVPort& port)
{
    NoteScopeCounts(port);
    NoticeHangUp(port);
    fState->readWaitTime = port.ReadWaitTime();
    const bool open = port.IsOpen();
    if (open && !fState->portOpen.exchange(open))
        emit PortOpened(port.DeviceName());
    fState->portOpen = open;
    const bool mayBeOn = TransmitMayBeOn(port);
    if (std::exchange(fState->transmitMayBeOn, mayBeOn) && !mayBeOn)
        emit TransmitReleased();
    const QString reply = port.GetRxBufferCount() > 0 ? port.RxBufferToString() : QString();
    // The job is over: an asker that starts the next thing at once finds the radio free.
    bool endLong = false;
    {
        QMutexLocker lock(&fState->mutex);
        fState->lastReply = reply;
        fState->running = false;
        if (fState->queue.empty()) {
            fState->busySinceMs = -1;
            endLong = std::exchange(fState->longTold, false);
        }
    }
    if (endLong)
        EndLongWork();
}

void TRadio::NoteRawKeying(const TRawKeying& keying)
{
    fState->rawKeyed = fState->rawKeyed || keying.keys();
    fState->rawCW = fState->rawCW || keying.cw;
}

bool TRadio::TransmitMayBeOn(const TQVCIVPort& port) const
{
    return port.TransmitMayBeOn() || fState->rawKeyed || fState->rawCW;
}

bool TRadio::StopKeyerNow(TQVCIVPort& port)
{
    const bool stopped = port.StopCW();
    if (stopped)
        fState->rawCW = false;
    return stopped;
}

bool TRadio::ReleaseKeyed(TQVCIVPort& port)
{
    // The link stops the keyer before its release only for text of its own.
    const bool linkStops = port.CWMayBeOn();
    if (fState->rawCW && !linkStops)
        StopKeyerNow(port);  // its failing does not keep the release from going out
    const bool released = port.ReleaseTransmit();
    if (linkStops && !port.CWMayBeOn())
        fState->rawCW = false;  // stopped by the link's 17 FF
    if (released)
        fState->rawKeyed = false;
    return released;
}

void TRadio::Remember(Value v, const QString& value)
{
    bool changed = false;
    {
        QMutexLocker lock(&fState->mutex);
        State::Seen& seen = fState->seen[static_cast<size_t>(v)];
        changed = seen.atMs < 0 || seen.value != value;
        seen.value = value;
        seen.atMs = fState->clock.elapsed();
        seen.atStep = ++fState->steps;
    }
    if (changed)
        emit ValueSeen(v, value);
}

TRadioReading TRadio::Last(Value v) const
{
    QMutexLocker lock(&fState->mutex);
    const State::Seen& seen = fState->seen[static_cast<size_t>(v)];
    if (seen.atMs < 0)
        return {};
    return {seen.value, fState->clock.elapsed() - seen.atMs, seen.setsOpen > 0 || seen.atStep < seen.setEndStep};
}

quint64 TRadio::SetsAsked(Value v) const
{
    QMutexLocker lock(&fState->mutex);
    return fState->seen[static_cast<size_t>(v)].setsAsked;
}

TRadio::SetMark::SetMark(std::shared_ptr<State> state, std::initializer_list<Value> values) : fState(std::move(state))
{
    QMutexLocker lock(&fState->mutex);
    const auto mark = [this](Value v) {
        const auto i = static_cast<size_t>(v);
        if (i >= fValues.size() || fValues[i])
            return;
        fValues[i] = true;
        ++fState->seen[i].setsOpen;
        ++fState->seen[i].setsAsked;
    };
    for (Value v : values) {
        mark(v);
        // One value in two forms.
        if (v == Value::Frequency)
            mark(Value::FrequencyHz);
        else if (v == Value::FrequencyHz)
            mark(Value::Frequency);
    }
}

TRadio::SetMark::SetMark(std::shared_ptr<State> state, quint32 valueMask) : fState(std::move(state))
{
    QMutexLocker lock(&fState->mutex);
    for (size_t i = 0; i < fValues.size(); ++i) {
        if (!(valueMask & (1u << i)))
            continue;
        fValues[i] = true;
        ++fState->seen[i].setsOpen;
        ++fState->seen[i].setsAsked;
    }
}

void TRadio::SetMark::End()
{
    QMutexLocker lock(&fState->mutex);
    if (std::exchange(fEnded, true))
        return;
    const quint64 step = ++fState->steps;
    for (size_t i = 0; i < fValues.size(); ++i) {
        if (!fValues[i])
            continue;
        --fState->seen[i].setsOpen;
        fState->seen[i].setEndStep = step;
    }
}

bool TRadio::PortOpen() const
{
    return fState->portOpen;
}

QString TRadio::PortName() const
{
    QMutexLocker lock(&fState->mutex);
    return fState->portName;
}

QString TRadio::LastReply() const
{
    QMutexLocker lock(&fState->mutex);
    return fState->lastReply;
}

void TRadio::SetPortName(const QString& name)
{
    QMutexLocker lock(&fState->mutex);
    fState->portName = name;
}

TVfoSelection TRadio::SelectedVfo() const
{
    return static_cast<TVfoSelection>(fState->selection.load());
}

void TRadio::SetSelection(TVfoSelection selection)
{
    fState->selection = static_cast<int>(selection);
}

QString TRadio::FailureText(Value v)
{
    return v == Value::Frequency ? QStringLiteral("Error") : QString();
}

namespace {

QString hzText(qint64 hz)
{
    return hz >= 0 ? QString::number(hz) : QString();
}

QString levelText(int level)
{
    return level >= 0 ? QString::number(level) : QString();
}

}  // namespace

QString TRadio::ReadAndRemember(TQVCIVPort& port, Value v)
{
    QString text;
    switch (v) {
    case Value::Frequency:
        text = port.GetFrequency();
        // The reply's field holds the 1 Hz digit too.
        if (text != FailureText(v) && port.GetRxBufferCount() >= 11) {
            const std::array<quint8, 5> field{port.RxByte(6), port.RxByte(7), port.RxByte(8), port.RxByte(9),
                                              port.RxByte(10)};
            if (const qint64 hz = TQVCIVPort::FreqFieldToHz(field.data()); hz >= 0)
                Remember(Value::FrequencyHz, QString::number(hz));
        }
        break;
    case Value::Mode: text = port.GetCurrentMode(); break;
    case Value::DataMode: text = port.GetDataMode(); break;
    case Value::Power: text = port.GetPowerSetting(); break;
    case Value::Transmit: text = port.GetTransmit(); break;
    case Value::SMeter: text = port.GetSMeter(); break;
    case Value::FrequencyHz: {
        const qint64 hz = port.GetFrequencyHz();
        text = hzText(hz);
        if (hz >= 10)
            Remember(Value::Frequency, QString::number(hz / 10));
        break;
    }
    case Value::Split: {
        const int split = port.GetSplit();
        text = split < 0 ? QString() : split ? QStringLiteral("01") : QStringLiteral("00");
        break;
    }
    case Value::TxFrequencyHz: text = hzText(port.GetVFOFrequencyHz(true)); break;
    case Value::TxMode: text = port.GetVFOMode(true); break;
    case Value::PoMeter: text = levelText(port.ReadPoMeter()); break;
    case Value::SwrMeter: text = levelText(port.ReadSWRMeter()); break;
    case Value::AlcMeter: text = levelText(port.ReadALCMeter()); break;
    case Value::Count: return FailureText(v);
    }
    if (text != FailureText(v))
        Remember(v, text);
    return text;
}

void TRadio::ReadQuicklyAndRemember(TQVCIVPort& port, Value v)
{
    switch (v) {
    case Value::SMeter:
        if (const int level = port.ReadSMeterLevel(); level >= 0)
            Remember(v, QStringLiteral("%1").arg(level, 4, 10, QLatin1Char('0')));
        return;
    case Value::Mode:
    case Value::DataMode:
        // Mode, data mode and filter: "010101".
        if (const QString m = port.GetVFOMode(false); m.size() == 6) {
            const QString data = m.mid(2, 2);
            Remember(Value::Mode, m.left(2) + m.right(2));
            Remember(Value::DataMode, data == QLatin1String("00") ? QStringLiteral("0000") : data + m.right(2));
        }
        return;
    case Value::Transmit:
        if (const QString t = port.ReadTransmit(); !t.isEmpty())
            Remember(v, t);
        return;
    case Value::Frequency:
    case Value::Power:
    case Value::FrequencyHz:
    case Value::Split:
    case Value::TxFrequencyHz:
    case Value::TxMode:
    case Value::PoMeter:
    case Value::SwrMeter:
    case Value::AlcMeter:
    case Value::Count: ReadAndRemember(port, v); return;
    }
}

void TRadio::RememberBroadcast(const QByteArray& frame)
{
    const auto* bytes = reinterpret_cast<const quint8*>(frame.constData());
    const int data = static_cast<int>(frame.size()) - 6;
    const quint8 command = bytes[4];
    if (command == 0x00 && data == 5) {
        const QString text = TQVCIVPort::FreqFieldToStr(bytes + 5);
        const qint64 hz = TQVCIVPort::FreqFieldToHz(bytes + 5);
        if (text.isEmpty() || hz < 0)
            return;
        Remember(Value::FrequencyHz, QString::number(hz));
        Remember(Value::Frequency, text);
    } else if (command == 0x01 && (data == 1 || data == 2)) {
        Remember(Value::Mode, QString::fromLatin1(frame.mid(5, data).toHex().toUpper()));
    }
}

TRadioFuture<TRadio::Reply> TRadio::Read(Value v)
{
    return Submit([this, v](TQVCIVPort& port) {
        Reply r;
        r.text = ReadAndRemember(port, v);
        r.refused = port.LastReplyRefused();
        return r;
    });
}

TRadioFuture<QString> TRadio::GetFrequency()
{
    return GetFrequency({}, 0);
}

TRadioFuture<QString> TRadio::GetFrequency(std::function<bool()> when, int pauseMs)
{
    return SubmitAfter(pauseMs, [this, when = std::move(when)](TQVCIVPort& port) {
        if (when && !when())
            return FailureText(Value::Frequency);
        return ReadAndRemember(port, Value::Frequency);
    });
}

TRadioFuture<QString> TRadio::GetCurrentMode()
{
    return Submit([this](TQVCIVPort& port) { return ReadAndRemember(port, Value::Mode); });
}

TRadioFuture<QString> TRadio::GetPowerSetting()
{
    return Submit([this](TQVCIVPort& port) { return ReadAndRemember(port, Value::Power); });
}

TRadio::ReadOutFutures TRadio::ReadOut(int pauseMs, std::function<bool()> go, std::function<bool(const QString&)> shows,
                                       std::vector<Value> extra, std::vector<SettingRead> settings)
{
    // The frequency is told when its read ends, the settings after the extra reads, the
    // power with the job's end.
    auto freqPromise = std::make_shared<TRadioPromise<QString>>(this, &TRadio::DroppedError);
    auto settingsPromise = std::make_shared<TRadioPromise<std::vector<SettingRead>>>(this, &TRadio::DroppedError);
    ReadOutFutures futures;
    futures.frequency = freqPromise->Future();
    futures.settings = settingsPromise->Future();
    futures.power =
        SubmitAfter(pauseMs, [this, freqPromise, settingsPromise, go = std::move(go), shows = std::move(shows),
                              extra = std::move(extra), settings = std::move(settings)](TQVCIVPort& port) mutable {
            QString freq = QStringLiteral("Error");
            try {
                if (!go || go())
                    freq = ReadAndRemember(port, Value::Frequency);
                freqPromise->Promise().addResult(freq);
            } catch (...) {
                freqPromise->Promise().setException(std::current_exception());
                freq = QStringLiteral("Error");
            }
            freqPromise->Finish();
            std::vector<SettingRead> read;
            const auto tellSettings = qScopeGuard([&settingsPromise, &read] {
                settingsPromise->Promise().addResult(std::move(read));
                settingsPromise->Finish();
            });
            if ((go && !go()) || (shows && !shows(freq)) || freq == QLatin1String("Error"))
                return QString();
            const QString power = ReadAndRemember(port, Value::Power);
            for (const Value v : extra) {
                if (go && !go())
                    break;
                ReadQuicklyAndRemember(port, v);
            }
            for (SettingRead& s : settings) {
                if (go && !go())
                    break;
                s.value = ReadSetting(port, s);
                read.push_back(s);
            }
            return power;
        });
    return futures;
}

std::optional<int> TRadio::ReadSetting(TQVCIVPort& port, const SettingRead& s)
{
    switch (s.kind) {
    case SettingRead::Kind::Control: {
        const int value = port.ReadControl(s.control);
        return value < 0 ? std::nullopt : std::optional<int>(value);
    }
    case SettingRead::Kind::FilterWidthIndex: {
        const int index = port.GetFilterWidthIndex();
        return index < 0 ? std::nullopt : std::optional<int>(index);
    }
    case SettingRead::Kind::RitOffsetHz: return port.GetRitOffsetHz();
    }
    return std::nullopt;
}
