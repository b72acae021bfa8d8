// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimulatedTransceiver.h"

#include "sim/FrameParser.h"
#include "sim/PackedDecimal.h"
#include "sim/PacedOutput.h"
#include "sim/PtyPort.h"
#include "sim/RadioState.h"

#include <QFile>

#include <bitset>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace civsim {

namespace {

using Clock = PacedOutput::Clock;
using std::chrono::milliseconds;

constexpr int kFaultCount = 11;
// The scope's sweeps on a line without pacing go at the pace of this rate.
constexpr qint64 kUnpacedScopeBps = 115'200;
constexpr int kReadChunk = 4096;
constexpr milliseconds kBroadcastMin{50};
constexpr milliseconds kBroadcastMax{500};
constexpr milliseconds kRetryWhenStuck{5};    // the line said writable but took nothing
constexpr milliseconds kRetryAfterError{50};  // the master reported trouble of its own
constexpr milliseconds kReopenGrace{5000};    // how long hangUp() waits beyond the down time
// A client that died never switched its exclusive use off, and the slave held open here
// keeps the terminal alive: switched off this often, so its port is free again.
constexpr milliseconds kReleaseExclusiveEvery{200};
constexpr int kModeEvery = 10;  // transceive: a mode broadcast after this many of frequency

std::size_t bit(Fault f)
{
    return static_cast<std::size_t>(f);
}

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Texts handed to another thread are copied whole: Qt's shared data counts its users
// with relaxed loads, which leaves the two threads unordered.
QString detached(const QString& s)
{
    return QString(s.constData(), s.size());
}

// Runs `f` on the shared state under its mutex and returns what it gives.
template <class Impl, class F>
auto locked(Impl& d, F&& f)
{
    std::lock_guard lock(d.mutex);
    return f(d);
}

timespec toTimespec(Clock::duration d)
{
    const auto ns = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

struct SimulatedTransceiver::Impl {
    explicit Impl(Options o)
        : options(std::move(o)), state(initialState(options)), bitsPerSecond(options.bitsPerSecond),
          dialPerSecond(options.dialPerSecond), transceive(options.transceive), secondDevice(options.secondDevice),
          address(options.address), sMeterNoise(options.sMeterNoise)
    {
    }

    // Shared with the callers, under `mutex`.
    Options options;
    mutable std::mutex mutex;
    mutable std::condition_variable logChanged;
    std::condition_variable portChanged;
    RadioState state;
    std::bitset<kFaultCount> faults;
    QStringList log;
    QString error;
    QString linkPath;
    QString slavePath;
    int bitsPerSecond = 0;
    bool bitsPerSecondChanged = false;
    qint64 logged = 0;  // frames since the last clearLog(), the log keeping only the latest
    int dialPerSecond = 0;
    bool dialChanged = false;
    bool transceive = true;
    QList<QByteArray> panelBroadcasts;  // told by a panel change, for the thread to send
    quint8 secondDevice = 0;
    quint8 address = kRadioAddress;
    int sMeterNoise = 0;
    bool stopRequested = false;
    std::optional<int> hangUpRequest;
    quint64 portGeneration = 0;  // counts reopenings
    bool broadcastChanged = false;
    bool running = false;

    // The simulator's own thread only.
    PtyPort pty;
    FrameParser parser;
    PacedOutput output;
    std::mt19937 random{std::random_device{}()};
    Clock::time_point rxLineFree{};
    std::optional<Clock::time_point> nextBroadcast;
    std::optional<Clock::time_point> nextDialStep;
    int dialSteps = 0;
    std::optional<Clock::time_point> nextRelease;
    bool collideNext = true;
    std::optional<Clock::time_point> nextOwedReply;  // a copy of the state's, for the wait
    std::optional<Clock::time_point> reopenAt;
    std::optional<Clock::time_point> masterPauseUntil;
    // The scope's sweep on its way, a frame at a time, and when the next may go.
    QList<QByteArray> scopePending;
    std::optional<Clock::time_point> scopeNextAt;
    bool scopeActive = false;
    quint64 scopeSweeps = 0;  // begun, for the faults' every other sweep
    QFile logFile;
    int wakeFd = -1;
    std::thread thread;

    void wake() const
    {
        const quint64 one = 1;
        if (wakeFd >= 0) [[maybe_unused]]
            auto n = ::write(wakeFd, &one, sizeof one);
    }

    void run();
    bool serviceRequests(Clock::time_point now);
    PacedOutput::Progress pumpOutput(Clock::time_point now, qsizetype& written);
    std::optional<Clock::time_point> nextDeadline(Clock::time_point now, const PacedOutput::Progress& progress,
                                                  bool stuck);
    void waitForWork(const PacedOutput::Progress& progress, std::optional<Clock::time_point> deadline, bool& stuck);
    void applyRequests(Clock::time_point now);
    void readMaster(Clock::time_point now);
    void onFrame(const ReceivedFrame& frame, Clock::time_point complete);
    void sendReply(QByteArray reply, Clock::time_point complete);
    void answerOwed(Clock::time_point now);
    void scheduleBroadcast(Clock::time_point now);
    bool mayTell() const;
    void tellFromPanel(QByteArray frame);
    void turnDial(Clock::time_point now);
    void feedScope(Clock::time_point now);
    QByteArray noise();
};

// The scope's next sweep. Paced, its frames wait in the line's queue behind the one on the
// wire, so that they go back to back and a reply still goes between two of them; unpaced, a
// frame goes once the line took the last one, at the pace of kUnpacedScopeBps. Under `mutex`.
void SimulatedTransceiver::Impl::feedScope(Clock::time_point now)
{
    ScopeState& scope = state.scope;
    scopeActive = scope.sending() && mayTell() && pty.isOpen();
    if (!scopeActive) {
        scopePending.clear();
        scopeNextAt.reset();
        output.abandonYielding();  // switched off: the frames not begun never go
        return;
    }
    const bool paced = output.bitsPerSecond() > 0;
    if (paced ? output.yieldingWaits() : !output.empty())
        return;
    if (scopeNextAt && now < *scopeNextAt)
        return;
    if (scopePending.isEmpty()) {
        const ScopeEdges edges = scopeEdges(scope, state.current().frequencyHz);
        const std::optional<qint64> transmitHz =
            state.onAir(now) ? std::optional<qint64>((state.split ? state.other() : state.current()).frequencyHz)
                             : std::nullopt;
        const auto amplitudes = scopeAmplitudes(scope, edges, state.current().frequencyHz, transmitHz, random);
        if (scope.hold && !scope.hasHeld) {
            scope.held = amplitudes;
            scope.hasHeld = true;
        }
        ScopeFault fault = ScopeFault::None;
        if (scopeSweeps++ % 2 == 1) {
            if (faults[bit(Fault::ScopeDropDivision)])
                fault = ScopeFault::DropDivision;
            else if (faults[bit(Fault::ScopeBadDivision)])
                fault = ScopeFault::BadDivision;
        }
        scopePending = scopeSweepFrames(scope, edges, amplitudes, address, fault, random);
    }
    const qint64 bps = paced ? output.bitsPerSecond() : kUnpacedScopeBps;
    const auto wire = [bps](qint64 bytes) { return std::chrono::nanoseconds(bytes * 10 * 1'000'000'000 / bps); };
    // Counted from when it was due, not from a late wake-up, so the pace does not drift.
    const qint64 first = scopePending.first().size();
    const Clock::time_point due = scopeNextAt && now - *scopeNextAt < wire(first) ? *scopeNextAt : now;
    if (paced) {
        // The whole sweep waits in the queue, so a late wake-up of this thread leaves the line
        // no gap; a reply still goes ahead of every frame not begun.
        while (!scopePending.isEmpty())
            output.enqueueYielding(scopePending.takeFirst(), due);
        scopeNextAt.reset();
    } else {
        output.enqueue(scopePending.takeFirst(), now);
        scopeNextAt = due + wire(first);
    }
    if (scopePending.isEmpty()) {
        ++scope.sweepsSent;
        // Mid leaves a sweep's time free after each sweep, slow three.
        const int gaps = scope.speed == 0x01 ? 1 : scope.speed == 0x02 ? 3 : 0;
        if (gaps > 0)
            scopeNextAt = (paced ? output.drainedAt(now) : *scopeNextAt) + wire(qint64(gaps) * kScopeSweepBytes);
    }
}

void SimulatedTransceiver::Impl::scheduleBroadcast(Clock::time_point now)
{
    std::uniform_int_distribution<int> ms(int(kBroadcastMin.count()), int(kBroadcastMax.count()));
    nextBroadcast = now + milliseconds(ms(random));
}

// Whether a change may go to the listeners now. Under `mutex`.
bool SimulatedTransceiver::Impl::mayTell() const
{
    return state.on && !faults[bit(Fault::Silence)];
}

// A change not made by the controller: with transceive on, every listener hears of it.
// The frame waits for the thread, which alone touches the output. Under `mutex`.
void SimulatedTransceiver::Impl::tellFromPanel(QByteArray frame)
{
    if (!transceive || !mayTell())
        return;
    panelBroadcasts.append(std::move(frame));
    wake();
}

// The dial turns a step. Under `mutex`.
void SimulatedTransceiver::Impl::turnDial(Clock::time_point now)
{
    if (state.on) {
        Vfo& v = state.current();
        v.frequencyHz += kDialStepHz;
        if (v.frequencyHz > state.highestHz)
            v.frequencyHz = options.frequencyHz;
        if (transceive && mayTell() && !output.full()) {
            output.enqueue(frequencyBroadcast(v.frequencyHz, address), now);
            if (++dialSteps % kModeEvery == 0)
                output.enqueue(modeBroadcast(v.mode, v.filter, address), now);
        }
    }
    nextDialStep = *nextDialStep + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / std::max(1, dialPerSecond)));
    if (*nextDialStep < now)
        nextDialStep = now;  // fell behind: no burst to catch up
}

QByteArray SimulatedTransceiver::Impl::noise()
{
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> value(0x00, 0xFD);  // never FE: noise must not look like a preamble
    QByteArray n;
    for (int i = count(random); i > 0; --i)
        n.append(char(value(random)));
    return n;
}

void SimulatedTransceiver::Impl::onFrame(const ReceivedFrame& frame, Clock::time_point complete)
{
    const QString hex = hexOf(frame.raw);
    log.append(hex);
    if (log.size() > SimulatedTransceiver::kLogLimit)
        log.removeFirst();
    ++logged;
    logChanged.notify_all();
    if (logFile.isOpen()) {
        logFile.write(hex.toLatin1() + '\n');
        logFile.flush();
    }
    // On a one-wire bus the controller hears its own frame come back.
    if (faults[bit(Fault::Echo)])
        output.enqueue(frame.raw, complete);

    const QByteArray& body = frame.body;
    if (body.size() < 2 || quint8(body[0]) != address || quint8(body[1]) != kControllerAddress)
        return;
    if (faults[bit(Fault::Silence)])
        return;
    // One command at a time: a late reply not yet on its way is dropped for the new one.
    output.abandonPending();
    Conditions conditions;
    conditions.refuseAll = faults[bit(Fault::RefuseAll)];
    conditions.shortRegisterReply = faults[bit(Fault::ShortRegisterReply)];
    conditions.corruptMemoryWrite = faults[bit(Fault::MemoryWriteCorrupt)];
    conditions.wakeUpPreamble = civsim::wakeUpPreamble(output.bitsPerSecond());
    if (sMeterNoise > 0)
        conditions.sMeterWander = std::uniform_int_distribution<int>(-sMeterNoise, sMeterNoise)(random);
    conditions.now = complete;
    std::optional<QByteArray> reply = answerCommand(state, frame, conditions);
    if (reply)
        sendReply(std::move(*reply), complete);
    // A command may have left an answer owed for later (a tuning).
    nextOwedReply = state.controls.tuningReplyDue;
}

// A reply on its way, through the faults that bend replies. Under `mutex`.
void SimulatedTransceiver::Impl::sendReply(QByteArray reply, Clock::time_point complete)
{
    // Answers are made from the usual address; they go out from this transceiver's own.
    reply[3] = char(address);
    QByteArray out = faults[bit(Fault::Noise)] ? noise() + reply : reply;
    if (faults[bit(Fault::Collision)]) {
        // Another sender keys up halfway: the frame breaks off in jam bytes.
        if (collideNext)
            out = out.left(out.size() / 2) + QByteArray(3, char(0xFE));
        collideNext = !collideNext;
    }
    if (secondDevice != 0) {
        // The other device answers as if it were the transceiver, and first.
        QByteArray foreign = reply;
        foreign[3] = char(secondDevice);
        out.prepend(foreign);
    }
    const bool late = faults[bit(Fault::LateReply)];
    output.enqueue(std::move(out), late ? complete + milliseconds(options.lateReplyMs) : complete, late);
}

// The answer a tuning owes, once its carrier is done. Under `mutex`.
void SimulatedTransceiver::Impl::answerOwed(Clock::time_point now)
{
    nextOwedReply = state.controls.tuningReplyDue;
    if (!nextOwedReply || now < *nextOwedReply)
        return;
    state.controls.tuningReplyDue.reset();
    nextOwedReply.reset();
    settleControls(state, now);
    if (state.on && !faults[bit(Fault::Silence)])
        sendReply(QByteArray::fromHex("FEFEE094FBFD"), now);  // sendReply puts in the address
}

// Changes asked for by the callers; under `mutex`.
void SimulatedTransceiver::Impl::applyRequests(Clock::time_point now)
{
    if (bitsPerSecondChanged) {
        output.setBitsPerSecond(bitsPerSecond, now);
        bitsPerSecondChanged = false;
    }
    if (broadcastChanged) {
        broadcastChanged = false;
        if (faults[bit(Fault::Broadcast)])
            scheduleBroadcast(now);
        else
            nextBroadcast.reset();
    }
    if (dialChanged) {
        dialChanged = false;
        if (dialPerSecond > 0)
            nextDialStep = now;
        else
            nextDialStep.reset();
    }
    for (QByteArray& frame : panelBroadcasts)
        if (!output.full())
            output.enqueue(std::move(frame), now);
    panelBroadcasts.clear();
}

void SimulatedTransceiver::Impl::readMaster(Clock::time_point now)
{
    char buf[kReadChunk];
    const ssize_t n = ::read(pty.masterFd(), buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        masterPauseUntil = now + kRetryAfterError;
        return;
    }
    std::lock_guard lock(mutex);
    applyRequests(now);  // a rate set just before the command applies to it
    const int bps = output.bitsPerSecond();
    for (ssize_t i = 0; i < n; ++i) {
        // The command's bytes take their time on the wire; the reply starts after the last.
        rxLineFree = std::max(rxLineFree, now);
        if (bps > 0)
            rxLineFree += std::chrono::nanoseconds(10'000'000'000LL / bps);
        if (auto frame = parser.feed(quint8(buf[i])))
            onFrame(*frame, rxLineFree);
    }
}

// Under `mutex`: stop, hang-up and reopening, requested changes and broadcasts that
// are due. False once a stop was asked for.
bool SimulatedTransceiver::Impl::serviceRequests(Clock::time_point now)
{
    std::unique_lock lock(mutex);
    if (stopRequested)
        return false;
    if (hangUpRequest) {
        reopenAt = now + milliseconds(std::max(0, *hangUpRequest));
        hangUpRequest.reset();
        pty.close();
        slavePath.clear();
        output.clear();
        parser.reset();
    }
    applyRequests(now);
    if (!pty.isOpen() && reopenAt && now >= *reopenAt) {
        reopenAt.reset();
        QString err;
        if (pty.open(&err)) {
            slavePath = pty.slavePath();
        } else {
            error = err;
        }
        ++portGeneration;
        portChanged.notify_all();
    }
    if (nextBroadcast && now >= *nextBroadcast) {
        if (mayTell() && !output.full())
            output.enqueue(frequencyBroadcast(state.current().frequencyHz, address), now);
        scheduleBroadcast(now);
    }
    if (nextDialStep && now >= *nextDialStep)
        turnDial(now);
    answerOwed(now);
    feedScope(now);
    if (pty.isOpen() && (!nextRelease || now >= *nextRelease)) {
        pty.releaseExclusive();
        nextRelease = now + kReleaseExclusiveEvery;
    }
    return true;
}

// Hands the line what is due; `written` counts the bytes it took.
PacedOutput::Progress SimulatedTransceiver::Impl::pumpOutput(Clock::time_point now, qsizetype& written)
{
    if (!pty.isOpen())
        return {};
    const int fd = pty.masterFd();
    return output.pump(now, [fd, &written](const char* data, qsizetype count) -> qsizetype {
        const ssize_t n = ::write(fd, data, size_t(count));
        if (n >= 0) {
            written += n;
            return n;
        }
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    });
}

// The earliest moment something falls due: output, a broadcast, a reopening, the end
// of a pause after trouble on the master, or a retry when the line is stuck.
std::optional<Clock::time_point>
SimulatedTransceiver::Impl::nextDeadline(Clock::time_point now, const PacedOutput::Progress& progress, bool stuck)
{
    std::optional<Clock::time_point> deadline = progress.nextDue;
    auto earliest = [&deadline](std::optional<Clock::time_point> t) {
        if (t && (!deadline || *t < *deadline))
            deadline = t;
    };
    earliest(nextBroadcast);
    earliest(nextDialStep);
    earliest(nextOwedReply);
    // The scope's next frame, once the line may take it.
    if (scopeActive && (output.bitsPerSecond() > 0 ? !output.yieldingWaits() : output.empty()))
        earliest(std::max(now, scopeNextAt.value_or(now)));
    if (pty.isOpen())
        earliest(nextRelease);
    if (!pty.isOpen())
        earliest(reopenAt);
    if (masterPauseUntil && now >= *masterPauseUntil)
        masterPauseUntil.reset();
    earliest(masterPauseUntil);
    if (progress.blocked && stuck)
        earliest(now + kRetryWhenStuck);
    return deadline;
}

// Sleeps until a wake-up, the deadline, or the master is readable (or writable while
// output is blocked), and reads what came. Sets `stuck` when the line said writable.
void SimulatedTransceiver::Impl::waitForWork(const PacedOutput::Progress& progress,
                                             std::optional<Clock::time_point> deadline, bool& stuck)
{
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    if (pty.isOpen() && !masterPauseUntil) {
        // With the queue full it stops listening: the client's writes then wait.
        const short events = short((output.full() ? 0 : POLLIN) | (progress.blocked && !stuck ? POLLOUT : 0));
        if (events) {
            fds[1] = {pty.masterFd(), events, 0};
            count = 2;
        }
    }
    timespec ts{};
    if (deadline)
        ts = toTimespec(*deadline - Clock::now());
    const int rc = ::ppoll(fds, count, deadline ? &ts : nullptr, nullptr);
    if (rc < 0)
        return;  // EINTR
    if (fds[0].revents & POLLIN) {
        quint64 v;
        [[maybe_unused]] auto n = ::read(wakeFd, &v, sizeof v);
    }
    if (count == 2) {
        const Clock::time_point now = Clock::now();
        if (fds[1].revents & POLLOUT)
            stuck = progress.blocked;  // cleared again if the next pump makes progress
        if (fds[1].revents & POLLIN)
            readMaster(now);
        else if (fds[1].revents & (POLLHUP | POLLERR))
            masterPauseUntil = now + kRetryAfterError;
    }
}

void SimulatedTransceiver::Impl::run()
{
    // A paced byte is handed over when its stop bit ends; the system's default slack on
    // timed waits (50 us) would add to every reply what a UART never does.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    bool stuck = false;  // the last wait said writable, yet the line took nothing
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!serviceRequests(now))
            break;
        qsizetype written = 0;
        const PacedOutput::Progress progress = pumpOutput(now, written);
        if (!progress.blocked || written > 0)
            stuck = false;
        waitForWork(progress, nextDeadline(now, progress, stuck), stuck);
    }
}

SimulatedTransceiver::SimulatedTransceiver(Options options) : d(std::make_unique<Impl>(std::move(options))) {}

SimulatedTransceiver::~SimulatedTransceiver()
{
    stop();
}

bool SimulatedTransceiver::start()
{
    std::lock_guard lock(d->mutex);
    if (d->running)
        return true;
    d->error.clear();
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0) {
        d->error = QStringLiteral("eventfd failed");
        return false;
    }
    QString err;
    if (!d->pty.prepare(&err) || !d->pty.open(&err)) {
        d->error = err;
        d->pty.remove();
        ::close(d->wakeFd);
        d->wakeFd = -1;
        return false;
    }
    if (!d->options.logFile.isEmpty()) {
        d->logFile.setFileName(d->options.logFile);
        if (!d->logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            d->error =
                QStringLiteral("Cannot open the log file %1: %2").arg(d->options.logFile, d->logFile.errorString());
            d->pty.remove();
            ::close(d->wakeFd);
            d->wakeFd = -1;
            return false;
        }
    }
    d->linkPath = d->pty.linkPath();
    d->slavePath = d->pty.slavePath();
    d->output.setBitsPerSecond(d->bitsPerSecond, Clock::now());
    d->bitsPerSecondChanged = false;
    d->broadcastChanged = true;
    d->dialChanged = true;
    d->panelBroadcasts.clear();  // told while nobody could hear
    d->stopRequested = false;
    d->running = true;
    d->thread = std::thread([impl = d.get()] { impl->run(); });
    return true;
}

void SimulatedTransceiver::stop()
{
    {
        std::lock_guard lock(d->mutex);
        if (!d->running)
            return;
        d->stopRequested = true;
        d->wake();
    }
    d->thread.join();
    std::lock_guard lock(d->mutex);
    d->running = false;
    d->output.clear();
    d->parser.reset();
    d->reopenAt.reset();
    d->nextBroadcast.reset();
    d->nextDialStep.reset();
    d->panelBroadcasts.clear();
    d->nextRelease.reset();
    d->scopePending.clear();
    d->scopeNextAt.reset();
    d->scopeActive = false;
    d->pty.remove();
    d->slavePath.clear();
    d->logFile.close();
    ::close(d->wakeFd);
    d->wakeFd = -1;
    d->portChanged.notify_all();
}

QString SimulatedTransceiver::errorString() const
{
    return locked(*d, [&](const Impl& s) { return detached(s.error); });
}

QString SimulatedTransceiver::portPath() const
{
    return locked(*d, [&](const Impl& s) { return detached(s.linkPath); });
}

QString SimulatedTransceiver::slavePath() const
{
    return locked(*d, [&](const Impl& s) { return detached(s.slavePath); });
}

void SimulatedTransceiver::setFault(Fault fault, bool on)
{
    locked(*d, [&](Impl& s) {
        s.faults[bit(fault)] = on;
        if (fault == Fault::Broadcast) {
            s.broadcastChanged = true;
            s.wake();
        }
    });
}

bool SimulatedTransceiver::fault(Fault fault) const
{
    return locked(*d, [&](const Impl& s) { return s.faults[bit(fault)]; });
}

void SimulatedTransceiver::clearFaults()
{
    locked(*d, [&](Impl& s) {
        s.faults.reset();
        s.broadcastChanged = true;
        s.wake();
    });
}

void SimulatedTransceiver::hangUp(int downMs)
{
    std::unique_lock lock(d->mutex);
    if (!d->running)
        return;
    const quint64 generation = d->portGeneration;
    d->hangUpRequest = downMs;
    d->wake();
    d->portChanged.wait_for(lock, milliseconds(std::max(0, downMs)) + kReopenGrace,
                            [this, generation] { return d->portGeneration != generation || !d->running; });
}

void SimulatedTransceiver::setDial(int perSecond)
{
    locked(*d, [&](Impl& s) {
        s.dialPerSecond = std::max(0, perSecond);
        s.dialChanged = true;
        s.wake();
    });
}

void SimulatedTransceiver::setTransceiveBroadcasts(bool on)
{
    locked(*d, [&](Impl& s) { s.transceive = on; });
}

bool SimulatedTransceiver::transceiveBroadcasts() const
{
    return locked(*d, [&](const Impl& s) { return s.transceive; });
}

void SimulatedTransceiver::setFrequencyFromPanel(qint64 hz)
{
    locked(*d, [&](Impl& s) {
        s.state.current().frequencyHz = hz;
        s.tellFromPanel(frequencyBroadcast(hz, s.address));
    });
}

void SimulatedTransceiver::setModeFromPanel(quint8 mode, quint8 filter)
{
    locked(*d, [&](Impl& s) {
        s.state.current().mode = mode;
        s.state.current().filter = filter;
        s.tellFromPanel(modeBroadcast(mode, filter, s.address));
    });
}

void SimulatedTransceiver::setFrequencyRange(qint64 lowestHz, qint64 highestHz)
{
    locked(*d, [&](Impl& s) {
        s.state.lowestHz = lowestHz;
        s.state.highestHz = highestHz;
    });
}

void SimulatedTransceiver::setSecondDevice(quint8 address)
{
    locked(*d, [&](Impl& s) { s.secondDevice = address; });
}

bool SimulatedTransceiver::isPortUp() const
{
    return locked(*d, [&](const Impl& s) { return s.running && !s.slavePath.isEmpty(); });
}

void SimulatedTransceiver::setBitsPerSecond(int bps)
{
    locked(*d, [&](Impl& s) {
        s.bitsPerSecond = std::max(0, bps);
        s.bitsPerSecondChanged = true;
        s.wake();
    });
}

QStringList SimulatedTransceiver::frameLog() const
{
    return locked(*d, [&](const Impl& s) {
        QStringList copy;
        copy.reserve(s.log.size());
        for (const QString& frame : s.log)
            copy.append(detached(frame));
        return copy;
    });
}

void SimulatedTransceiver::clearLog()
{
    locked(*d, [&](Impl& s) {
        s.log.clear();
        s.logged = 0;
    });
}

bool SimulatedTransceiver::waitForFrames(int count, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    return d->logChanged.wait_for(lock, milliseconds(std::max(0, timeoutMs)),
                                  [this, count] { return d->logged >= count; });
}

qint64 SimulatedTransceiver::frequencyHz() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().frequencyHz; });
}

void SimulatedTransceiver::setFrequencyHz(qint64 hz)
{
    locked(*d, [&](Impl& s) { s.state.current().frequencyHz = hz; });
}

quint8 SimulatedTransceiver::mode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().mode; });
}

quint8 SimulatedTransceiver::filter() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().filter; });
}

void SimulatedTransceiver::setMode(quint8 mode, quint8 filter)
{
    locked(*d, [&](Impl& s) {
        s.state.current().mode = mode;
        s.state.current().filter = filter;
    });
}

quint8 SimulatedTransceiver::dataMode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().dataMode; });
}

quint8 SimulatedTransceiver::dataFilter() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().dataFilter; });
}

void SimulatedTransceiver::setDataMode(quint8 mode, quint8 filter)
{
    locked(*d, [&](Impl& s) {
        s.state.current().dataMode = mode;
        s.state.current().dataFilter = filter;
    });
}

bool SimulatedTransceiver::vfoBSelected() const
{
    return locked(*d, [&](const Impl& s) { return s.state.selected == kVfoB; });
}

bool SimulatedTransceiver::split() const
{
    return locked(*d, [&](const Impl& s) { return s.state.split; });
}

void SimulatedTransceiver::setSplit(bool on)
{
    locked(*d, [&](Impl& s) { s.state.split = on; });
}

qint64 SimulatedTransceiver::transmitFrequencyHz() const
{
    return locked(*d, [&](const Impl& s) {
        return (s.state.split ? s.state.other() : s.state.current()).frequencyHz + xitShift(s.state);
    });
}

qint64 SimulatedTransceiver::unselectedFrequencyHz() const
{
    return locked(*d, [&](const Impl& s) { return s.state.other().frequencyHz; });
}

qint64 SimulatedTransceiver::vfoFrequencyHz(bool vfoB) const
{
    return locked(*d,
                  [&](const Impl& s) { return s.state.vfo[static_cast<size_t>(vfoB ? kVfoB : kVfoA)].frequencyHz; });
}

void SimulatedTransceiver::setUnselectedFrequencyHz(qint64 hz)
{
    locked(*d, [&](Impl& s) { s.state.other().frequencyHz = hz; });
}

quint8 SimulatedTransceiver::unselectedMode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.other().mode; });
}

quint8 SimulatedTransceiver::unselectedFilter() const
{
    return locked(*d, [&](const Impl& s) { return s.state.other().filter; });
}

quint8 SimulatedTransceiver::unselectedDataMode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.other().dataMode; });
}

int SimulatedTransceiver::power() const
{
    return locked(*d, [&](const Impl& s) { return s.state.power; });
}

void SimulatedTransceiver::setPower(int level)
{
    locked(*d, [&](Impl& s) { s.state.power = level; });
}

int SimulatedTransceiver::sMeter() const
{
    return locked(*d, [&](const Impl& s) { return s.state.sMeter; });
}

void SimulatedTransceiver::setSMeter(int reading)
{
    locked(*d, [&](Impl& s) { s.state.sMeter = reading; });
}

void SimulatedTransceiver::setSMeterNoise(int spread)
{
    locked(*d, [&](Impl& s) { s.sMeterNoise = std::max(0, spread); });
}

void SimulatedTransceiver::setSwrReading(int reading)
{
    locked(*d, [&](Impl& s) { s.state.swrReading = reading; });
}

void SimulatedTransceiver::setAlcReading(int reading)
{
    locked(*d, [&](Impl& s) { s.state.alcReading = reading; });
}

bool SimulatedTransceiver::isOn() const
{
    return locked(*d, [&](const Impl& s) { return s.state.on; });
}

void SimulatedTransceiver::setOn(bool on)
{
    locked(*d, [&](Impl& s) {
        s.state.on = on;
        if (!on) {
            s.state.transmitting = false;
            s.state.cwUntil = {};
            stopTuning(s.state);
        }
    });
}

int SimulatedTransceiver::wakeUpPreamble() const
{
    return locked(*d, [&](const Impl& s) { return civsim::wakeUpPreamble(s.bitsPerSecond); });
}

bool SimulatedTransceiver::isTransmitting() const
{
    return locked(*d, [&](const Impl& s) { return s.state.onAir(Clock::now()); });
}

void SimulatedTransceiver::setTransmitting(bool on)
{
    locked(*d, [&](Impl& s) { s.state.transmitting = on; });
}

bool SimulatedTransceiver::sendingCW() const
{
    return locked(*d, [&](const Impl& s) { return s.state.sendingCw(Clock::now()); });
}

QString SimulatedTransceiver::cwText() const
{
    return locked(*d, [&](const Impl& s) { return detached(s.state.cwText); });
}

int SimulatedTransceiver::keyerLevel() const
{
    return locked(*d, [&](const Impl& s) { return s.state.keyerLevel; });
}

void SimulatedTransceiver::setKeyerLevel(int level)
{
    locked(*d, [&](Impl& s) { s.state.keyerLevel = level; });
}

int SimulatedTransceiver::keyerWordsPerMinute() const
{
    return locked(*d, [&](const Impl& s) { return wordsPerMinute(s.state.keyerLevel); });
}

int SimulatedTransceiver::control(quint8 command, quint8 sub) const
{
    return locked(*d, [&](Impl& s) {
        const Clock::time_point now = Clock::now();
        settleControls(s.state, now);
        if (command == 0x1C && sub == 0x01 && s.state.controls.tuning(now))
            return 2;
        return s.state.controls.value(command, sub);
    });
}

void SimulatedTransceiver::setControl(quint8 command, quint8 sub, int value)
{
    locked(*d, [&](Impl& s) { s.state.controls.values[ControlsState::key(command, sub)] = value; });
}

int SimulatedTransceiver::filterWidthIndex(quint8 mode, quint8 filter) const
{
    return locked(*d, [&](const Impl& s) { return widthIndex(s.state, mode, filter); });
}

int SimulatedTransceiver::ritOffsetHz() const
{
    return locked(*d, [&](const Impl& s) { return s.state.controls.offsetHz; });
}

void SimulatedTransceiver::setRitOffsetHz(int hz)
{
    locked(*d, [&](Impl& s) { s.state.controls.offsetHz = hz; });
}

qint64 SimulatedTransceiver::receiveFrequencyHz() const
{
    return locked(*d, [&](const Impl& s) { return s.state.current().frequencyHz + ritShift(s.state); });
}

bool SimulatedTransceiver::tuning() const
{
    return locked(*d, [&](const Impl& s) { return s.state.controls.tuning(Clock::now()); });
}

int SimulatedTransceiver::swrReading() const
{
    return locked(*d, [&](Impl& s) {
        settleControls(s.state, Clock::now());
        return s.state.swrReading;
    });
}

void SimulatedTransceiver::addSignal(qint64 hz, int level)
{
    locked(*d, [&](Impl& s) { s.state.scope.signalList.append({hz, std::clamp(level, 0, kScopeAmplitudeMax)}); });
}

void SimulatedTransceiver::clearSignals()
{
    locked(*d, [&](Impl& s) { s.state.scope.signalList.clear(); });
}

void SimulatedTransceiver::setScope(bool on, bool output)
{
    locked(*d, [&](Impl& s) {
        s.state.scope.on = on;
        s.state.scope.output = output;
        s.wake();
    });
}

bool SimulatedTransceiver::scopeOn() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.on; });
}

bool SimulatedTransceiver::scopeOutput() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.output; });
}

quint8 SimulatedTransceiver::scopeMode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.mode; });
}

qint64 SimulatedTransceiver::scopeSpanHz() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.spanHz; });
}

quint8 SimulatedTransceiver::scopeSpeed() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.speed; });
}

bool SimulatedTransceiver::scopeHold() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.hold; });
}

int SimulatedTransceiver::scopeReferenceTenthsDb() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.referenceTenthsDb; });
}

int SimulatedTransceiver::scopeFixedEdge() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.fixedEdge; });
}

void SimulatedTransceiver::setScopeFixedEdges(int edge, qint64 lowHz, qint64 highHz)
{
    if (edge < 1 || edge > 4)
        return;
    locked(*d, [&](Impl& s) { s.state.scope.fixedEdges[std::size_t(edge - 1)] = {lowHz, highHz}; });
}

quint64 SimulatedTransceiver::scopeSweepsSent() const
{
    return locked(*d, [&](const Impl& s) { return s.state.scope.sweepsSent; });
}

BandRegister SimulatedTransceiver::bandRegister(int band, int reg) const
{
    if (band < 1 || band > kBands || reg < 1 || reg > kRegisters)
        return {};
    return locked(*d, [&](const Impl& s) { return s.state.registers[band - 1][reg - 1]; });
}

void SimulatedTransceiver::setBandRegister(int band, int reg, const BandRegister& value)
{
    if (band < 1 || band > kBands || reg < 1 || reg > kRegisters)
        return;
    locked(*d, [&](Impl& s) { s.state.registers[band - 1][reg - 1] = value; });
}

std::optional<QByteArray> SimulatedTransceiver::memoryChannel(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return std::nullopt;
    return locked(*d, [&](const Impl& s) -> std::optional<QByteArray> {
        const auto& slot = s.state.memory.channels[std::size_t(channel - 1)];
        if (!slot)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(slot->data()), kChannelRecordLength);
    });
}

bool SimulatedTransceiver::setMemoryChannel(int channel, const std::optional<QByteArray>& record)
{
    if (channel < 1 || channel > kChannels || (record && record->size() != kChannelRecordLength))
        return false;
    locked(*d, [&](Impl& s) {
        auto& slot = s.state.memory.channels[std::size_t(channel - 1)];
        if (!record) {
            slot.reset();
            return;
        }
        ChannelBytes r{};
        std::copy(record->cbegin(), record->cend(), r.begin());
        slot = r;
    });
    return true;
}

bool SimulatedTransceiver::memoryMode() const
{
    return locked(*d, [&](const Impl& s) { return s.state.memory.memoryMode; });
}

int SimulatedTransceiver::selectedChannel() const
{
    return locked(*d, [&](const Impl& s) { return s.state.memory.selected; });
}

}  // namespace civsim
