// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRadio: the one owner of the link. It keeps the one TQVCIVPort, and the serial line
// under it, on a thread of its own and runs the jobs it is given there, one at a time,
// in the order they were asked for (a job with a pause counts as asked for when its
// pause ends). The window and the network server ask; neither
// ever touches the link. Results come back as TRadioFutures, which the asking thread
// awaits, so no caller blocks on the transceiver.
//
// The rule for hearing that a job is over: TRadioFuture::OnFinished, or an await built on
// it, or a blocking wait (result(), waitForFinished()) where blocking is meant. Never
// QFuture::then() on a job's future: attached while the job ends, it can run twice.
//
// It also remembers the last values the transceiver gave (from reads made through the
// typed helpers below, and from its unasked broadcasts), so that a client can be
// answered from a fresh reading without another exchange. A set asked for through
// SubmitSet makes the values it names stale until a reading made after it.
//
// The names and meanings below are what the window and the server are written against.
#include "platform/rtl/Exception.h"
#include "radio/RadioFuture.h"
#include "radio/RadioResult.h"
#include "rig/Capabilities.h"
#include "rig/MemoryChannel.h"
#include "rig/ScopeSweep.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>
#include <type_traits>

class ISerialLine;
class IPortRegistry;
class QTimer;
class TQVCIVPort;
class TTransmitGuard;
struct TRawKeying;

// A value as last seen from the transceiver; ageMs < 0 when never seen. Stale: a set of
// it is asked for or running, or ended after this reading, so it may tell it no more.
struct TRadioReading {
    QString value;
    qint64 ageMs = -1;
    bool stale = false;
    bool freshWithin(qint64 ms) const { return ageMs >= 0 && ageMs <= ms && !stale; }
};

// What a future of a job dropped before it started holds (it is also cancelled): awaiting
// it throws this, so a waiting handler ends without an error to show.
class TRadioDropped : public Exception {
public:
    TRadioDropped() : Exception(QStringLiteral("Dropped before it started")) {}
};

class TRadio : public QObject {
    Q_OBJECT

public:
    using LineFactory = std::function<std::unique_ptr<ISerialLine>()>;
    // Work without a break for this long is long work (BusyChanged).
    static constexpr int kLongWorkMs = 300;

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
    auto Submit(F job) -> TRadioFuture<std::invoke_result_t<F&, TQVCIVPort&>>
    {
        return SubmitAfter(0, std::move(job));
    }

    // The remembered values, each as text:
    // Frequency      the frequency text (tens of hertz), as TQVCIVPort::GetFrequency gives it
    // Mode           mode and filter, as GetCurrentMode gives it ("0101")
    // DataMode       as GetDataMode gives it ("0101", "0000")
    // Power          as GetPowerSetting gives it
    // Transmit       "00" receiving, "01" transmitting
    // SMeter         the meter's two bytes ("0120")
    // FrequencyHz    the frequency in hertz, all digits ("14074123")
    // Split          "00" off, "01" on
    // TxFrequencyHz  the unselected VFO's frequency in hertz
    // TxMode         the unselected VFO's mode, data mode and filter ("010001")
    // PoMeter, SwrMeter, AlcMeter  the meter's level, 0 to 255, in decimal ("143")
    // Frequency and FrequencyHz are one value in two forms: a set of one is a set of both.
    enum class Value {
        Frequency,
        Mode,
        DataMode,
        Power,
        Transmit,
        SMeter,
        FrequencyHz,
        Split,
        TxFrequencyHz,
        TxMode,
        PoMeter,
        SwrMeter,
        AlcMeter,
        Count
    };
    static constexpr int kValueCount = static_cast<int>(Value::Count);

    // Submit for a job that sets `values` on the transceiver. From now until it has ended
    // (or was dropped), and for every reading of them made before its end, Last tells
    // them stale, so that nobody answers with what they were before it.
    template <class F>
    auto SubmitSet(std::initializer_list<Value> values, F job) -> TRadioFuture<std::invoke_result_t<F&, TQVCIVPort&>>;

    // A job is running or waiting. Any thread.
    bool Busy() const;
    // Jobs not yet started are dropped (their futures cancelled).
    void DropQueued();
    // The link's ReadWaitTime as the last job left it. Any thread.
    int ReadWaitTime() const;

    // Typed reads that also refresh the remembered values.
    TRadioFuture<QString> GetFrequency();  // frequency text, "Error" on failure
    // A read that waits pauseMs from now on the radio's thread before it goes out, and
    // then only if `when` holds; else it ends in "Error" with nothing sent. Jobs asked
    // while its pause runs go first, as if it had been asked for when the pause ends.
    TRadioFuture<QString> GetFrequency(std::function<bool()> when, int pauseMs);
    TRadioFuture<QString> GetCurrentMode();   // mode text, "" on failure
    TRadioFuture<QString> GetPowerSetting();  // power text, "" on failure

    // The read-out as one job, paced as the frequency read above: the frequency read if
    // `go` holds, then the power read if `go` still holds and `shows(frequency)`. Both
    // are looked at on the radio's thread when their turn comes; a read not sent ends in
    // its failure value. Then, on the same conditions, each of `extra` is read (as
    // ReadQuicklyAndRemember does) and remembered (ValueSeen tells what changed), before
    // the power future ends.
    // After the extra values, each of `settings` is read the same way (quick reads, ending at
    // the reply's FD): a control, the filter's width index (1A 03, 0..49, its hertz the
    // mode's) or the RIT offset. The settings future ends before the power future with them
    // as read, a failed read's value empty; a read not sent is left out.
    struct SettingRead {
        enum class Kind { Control, FilterWidthIndex, RitOffsetHz };
        Kind kind = Kind::Control;
        rig::TControl control = rig::TControl::AfGain;
        std::optional<int> value;
    };
    struct ReadOutFutures {
        TRadioFuture<QString> frequency;
        TRadioFuture<QString> power;
        TRadioFuture<std::vector<SettingRead>> settings;
    };
    ReadOutFutures ReadOut(int pauseMs, std::function<bool()> go, std::function<bool(const QString&)> shows,
                           std::vector<Value> extra = {}, std::vector<SettingRead> settings = {});

    // Any thread.
    TRadioReading Last(Value v) const;
    // How many sets of v were asked for so far: a read asked for while this was less may
    // tell v as it was before a set. Any thread.
    quint64 SetsAsked(Value v) const;

    // A read of any value, remembered as the typed reads above are, that also tells whether
    // the transceiver refused it (FA) rather than stayed silent. A failed read's text is
    // its failure value: "Error" for the frequency, "" for the others (the link's own).
    struct Reply {
        QString text;
        bool refused = false;
    };
    TRadioFuture<Reply> Read(Value v);
    static QString FailureText(Value v);

    // The port was open when the last job ended. Any thread.
    bool PortOpen() const;
    // The port the last Connect opened, or tried. Any thread.
    QString PortName() const;

    // ---- Typed operations (radio/RadioOperations.cpp) ----
    // Each runs as one job on the radio's thread, after every job asked before it, and
    // gives its value or the failure it met. Which remembered values each makes stale is
    // said once, in the table at the top of radio/RadioOperations.cpp. Keying goes only
    // through Transmitter().

    // Connection. Setup applies a settings text with no port open and lists the ports;
    // Connect applies the settings text when one is given, then closes, opens and sets up
    // the port (the settings' own port when path is empty), as one job; Disconnect
    // releases a transmitter that may be keyed (CW stopped first), then closes.
    TRadioFuture<TRadioResult<TPortSetup>> Setup(const QString& settingsText);
    TRadioFuture<TRadioResult<TConnectResult>> Connect(const QString& path, const QString& settingsText = {});
    TRadioFuture<TRadioOutcome> Disconnect();
    // Applies a settings text to the line, open or not: Invalid when the text is refused
    // (SettingsError says why), and the port is then as it was.
    TRadioFuture<TRadioResult<TPortSetup>> ApplySettings(const QString& settingsText);
    // "" when a settings text would be taken whole, else why not. Any thread.
    static QString SettingsError(const QString& text);
    TRadioFuture<TRadioOutcome> RigOn();
    TRadioFuture<TRadioOutcome> RigOff();

    // Frequency, mode, power of the VFO in use, as the window's form sets them.
    TRadioFuture<TRadioOutcome> SetFrequency(const QString& tensOfHz);  // "1407400" or "14.074.00"
    TRadioFuture<TRadioOutcome> SetFrequencyHz(qint64 hz);              // 0..9 999 999 999
    TRadioFuture<TRadioOutcome> SetMode(const QString& modeText);       // mode and filter, "0101"
    TRadioFuture<TRadioOutcome> SetDataMode(const QString& dataText);   // "0101".."0301", "0000"
    TRadioFuture<TRadioOutcome> SetPower(const QString& powerText);     // "0000".."0255"
    // A meter's level 0..255, read now.
    TRadioFuture<TRadioResult<int>> ReadMeter(rig::Meter meter);
    // Transmit state read now: true while the transceiver transmits.
    TRadioFuture<TRadioResult<bool>> ReadTransmitting();

    // Band stacking registers: recall (the register's whole frequency, mode and data
    // mode) and store (read, change frequency and mode, write back).
    TRadioFuture<TRadioOutcome> ChangeBand(const QString& band, const QString& reg);
    TRadioFuture<TRadioOutcome> StoreBand(const QString& band, const QString& reg, const QString& freq,
                                          const QString& mode);

    // The VFOs and split. The selection is the radio's: every client and the window see
    // the one it made last. A VFO named A or B is reached against that selection inside
    // one job; with the selection unknown, it is selected first in that job.
    TVfoSelection SelectedVfo() const;                   // any thread
    TRadioFuture<TRadioOutcome> SelectVfo(TVfoRef vfo);  // A or B; Selected does nothing
    // Exchanges the VFOs' contents: sent once, and both VFOs read back whatever its reply.
    TRadioFuture<TRadioOutcome> SwapVfos();
    TRadioFuture<TRadioResult<qint64>> ReadVfoFrequencyHz(TVfoRef vfo);
    TRadioFuture<TRadioOutcome> SetVfoFrequencyHz(TVfoRef vfo, qint64 hz);
    TRadioFuture<TRadioResult<TVfoMode>> ReadVfoMode(TVfoRef vfo);
    // filter 0 keeps the filter the VFO has (read in the same job).
    TRadioFuture<TRadioOutcome> SetVfoMode(TVfoRef vfo, TVfoMode mode);
    TRadioFuture<TRadioResult<bool>> ReadSplit();
    TRadioFuture<TRadioOutcome> SetSplit(bool on);

    // The keyer's speed in words a minute.
    TRadioFuture<TRadioResult<int>> ReadKeyerSpeed();
    TRadioFuture<TRadioOutcome> SetKeyerSpeed(int wpm);

    // A frame of the caller's (hex text, FE FE .. FD) and the reply of up to replyBytes,
    // as hex text; 0 sends without waiting. Sent once: its effect is not known. One that
    // may key (radio/RawKeying.h) is released by Disconnect and the radio's end as the
    // link's own keying is; Transmitter().SendRaw covers it on every way out.
    TRadioFuture<TRadioResult<QString>> Exchange(const QString& frameHex, int replyBytes);

    // A read of v as Read makes it, and remembered so, with the failure it met: the
    // value is its text (v's failure value when it failed). For a program that tells a
    // refusal from silence and from a reply lost on the bus.
    TRadioFuture<TRadioResult<QString>> ReadValue(Value v);
    // The reply the link kept from its last exchange, as the last job left it, in hex
    // ("FEFEE0940F11FD"); "" when it kept none (no answer, a refusal). For a program that
    // shows a reply it could not use as it came. Any thread.
    QString LastReply() const;

    // ---- Receive and transmit controls (radio/Radio_controls.cpp) ----
    // Every control of rig::Transceiver().controls by its id. A value its row does not allow
    // (rig::ControlRow::allows; the tuner's tuning is StartTuning's) is Invalid, nothing
    // sent. A preamp, attenuator or AGC change makes the S-meter stale.
    TRadioFuture<TRadioResult<int>> ReadControl(rig::TControl control);
    TRadioFuture<TRadioOutcome> SetControl(rig::TControl control, int value);
    // The IF filter's width in the current mode, in hertz. A width the mode lacks, or a mode
    // with fixed widths (FM), is Invalid: the mode is read in the same job, nothing set.
    TRadioFuture<TRadioResult<int>> ReadFilterWidthHz();
    TRadioFuture<TRadioOutcome> SetFilterWidthHz(int hz);
    // FIL1..FIL3 of the current mode (the mode is read and set again with it); else Invalid.
    TRadioFuture<TRadioOutcome> SetFilter(int filter);
    // The one offset RIT and XIT share; outside rig::ControlsTable::ritOffset Invalid.
    TRadioFuture<TRadioResult<int>> ReadRitOffsetHz();
    TRadioFuture<TRadioOutcome> SetRitOffsetHz(int hz);

    // The one guard of every way of keying: PTT, CW text, the tuner.
    TTransmitGuard& Transmitter();

    // The operations, as the table of what each makes stale names them (its own file).
    enum class Op;

    // ---- Added for the window ----
    // As ApplySettings, but an open line that cannot take the settings is closed in the same
    // job (half set up it would garble every frame): NoAnswer then, with the value filled
    // all the same. Invalid when the text is refused, and nothing is applied.
    TRadioFuture<TRadioResult<TAppliedSettings>> ApplySettingsOrClose(const QString& settingsText);
    // As Connect with no settings text, but marking no remembered value stale and counting
    // as no set (SetsAsked): the window's Connect, as those who share its radio know it.
    TRadioFuture<TRadioResult<TConnectResult>> Open(const QString& path);

    // ---- Memory channels (radio/Radio_channels.cpp) ----
    // Channels by number, 1..101 (rig::ChannelText: 1..99, P1, P2). A number that is no
    // channel, or a channel rig::CheckChannel refuses, is Invalid with nothing sent, and
    // the outcome's detail says why. Each is one job: reading many channels is many jobs,
    // so other work goes between them and nothing holds the bus for long.
    // The channel as the transceiver reports it (blank or filled). A record the table does
    // not allow is NoAnswer, its detail naming the field.
    TRadioFuture<TRadioResult<rig::TMemoryChannel>> ReadChannel(int number);
    // Checks every field, writes (a blank channel is cleared), reads back and compares:
    // a read-back that differs is Mismatch, its detail naming the channel and the fields
    // ("channel 12: name differs after writing").
    TRadioFuture<TRadioOutcome> WriteChannel(rig::TMemoryChannel channel);
    // Reads the channel, lets edit change what it means to change, and writes the result
    // as WriteChannel does, all in one job: the fields edit leaves are written back as
    // they were read. A blank channel comes to edit blank, with the type's defaults in its
    // other fields: an edit that fills it sets every field it writes. An edit that changes
    // nothing writes nothing; one that changes the number is Invalid.
    TRadioFuture<TRadioOutcome> EditChannel(int number, std::function<void(rig::TMemoryChannel&)> edit);
    // Clears the channel and reads it back: not blank then is Mismatch.
    TRadioFuture<TRadioOutcome> ClearChannel(int number);
    // Selects the channel the others act on (the transceiver may go to memory mode): the
    // VFO selection is then unknown to the radio, so the next VFO named by A or B is
    // selected first.
    TRadioFuture<TRadioOutcome> SelectChannel(int number);
    TRadioFuture<TRadioOutcome> SelectMemoryMode();
    // The selected channel into the VFO (the VFO's values are stale until read again).
    TRadioFuture<TRadioOutcome> MemoryToVfo();
    // The VFO into the selected channel.
    TRadioFuture<TRadioOutcome> VfoToMemory();
    TRadioFuture<TRadioOutcome> ClearSelectedChannel();
    // ---- end of memory channels ----
    // ---- Spectrum scope (radio/Radio_scope.cpp) ----
    // Each observer gets the sweeps on its context's thread, the newest only: while a
    // delivery to it is pending, a newer sweep takes the older one's place, so a slow
    // observer never has a queue growing behind it. The scope's output goes on (27 10 01,
    // 27 11 01) when the first observer comes and the port is open (and at each opening
    // while observers remain), and the display and output are put back as they were found
    // when the last one goes, at Disconnect, at a Connect to another port and at the
    // radio's end. Remove an observer before its context is destroyed. Any thread.
    using ScopeCallback = std::function<void(const rig::TScopeSweep&)>;
    int AddScopeObserver(QObject* context, ScopeCallback onSweep);
    void RemoveScopeObserver(int id);
    // Whole sweeps assembled, and broken ones the link dropped, since the radio began. Any thread.
    quint64 ScopeSweepsReceived() const;
    quint64 ScopeSweepsDropped() const;
    // The scope's output is on as this radio switched it (the radio's view). Any thread.
    bool ScopeOutputOn() const;
    // Settings, each checked against rig::Transceiver().scope first (Invalid, nothing sent).
    TRadioFuture<TRadioOutcome> SetScopeMode(int mode);            // rig::ScopeMode
    TRadioFuture<TRadioOutcome> SetScopeSpan(qint64 halfWidthHz);  // rig::IsScopeSpan
    TRadioFuture<TRadioOutcome> SetScopeSpeed(int speed);          // rig::ScopeSpeed
    TRadioFuture<TRadioOutcome> SetScopeHold(bool on);
    TRadioFuture<TRadioOutcome> SetScopeReferenceLevel(int tenthsDb);  // rig::IsScopeReferenceLevel
    TRadioFuture<TRadioOutcome> SetScopeFixedEdge(int edge);           // 1..fixedEdges
    TRadioFuture<TRadioResult<int>> ReadScopeMode();
    TRadioFuture<TRadioResult<qint64>> ReadScopeSpan();
    TRadioFuture<TRadioResult<int>> ReadScopeSpeed();
    TRadioFuture<TRadioResult<bool>> ReadScopeHold();
    TRadioFuture<TRadioResult<int>> ReadScopeReferenceLevel();
    TRadioFuture<TRadioResult<int>> ReadScopeFixedEdge();
    TRadioFuture<TRadioResult<bool>> ReadScopeOn();      // the display (27 10)
    TRadioFuture<TRadioResult<bool>> ReadScopeOutput();  // the output to the line (27 11)

signals:
    // True once the radio has worked kLongWorkMs without a break, false when that stretch
    // of work ends. Shorter work tells nothing, so a read-out costs no events for it.
    void BusyChanged(bool busy);
    // The open port went away (hang-up); it is closed now.
    void HungUp(const QString& port);
    // A job left the port open that was closed before it (Connect, or opened again after
    // a hang-up). Told before the job's asker hears of its end.
    void PortOpened(const QString& port);
    // A job released the transmitter that a job before it had keyed (TransmitMayBeOn, the
    // link's keying and raw frames', went from true to false). Told before the job's asker
    // hears.
    void TransmitReleased();
    // A remembered value changed (from a read or a broadcast).
    void ValueSeen(TRadio::Value v, const QString& value);

private:
    friend class TTransmitGuard;
    class Worker;
    struct State;
    // Runs job(port) as operation op: marks what op makes stale from its asking to its end,
    // and turns a port that is not open into NotConnected. Defined where the table is.
    template <class R, class F>
    TRadioFuture<R> Run(Op op, F job);  // radio/RadioJob.h
    static quint32 StaleOf(Op op);
    void SetSelection(TVfoSelection selection);
    // The radio's thread, inside a job: where `vfo` is against the selection as the radio
    // knows it. A or B by name is selected first when that is not known, and the selection
    // so made (or lost, when it failed: NotReached) is noted.
    enum class VfoPlace { Selected, Unselected, NotReached };
    VfoPlace ReachVfo(TQVCIVPort& port, TVfoRef vfo);
    void SetPortName(const QString& name);
    // The radio's thread: Connect's work, for Connect and Open.
    TConnectResult ConnectPort(TQVCIVPort& port, const QString& path, const QString& settingsText);
    // The transmitter's jobs, for the guard alone. Each is a key change: the transmit
    // state and the meters are stale from its asking to its end.
    TRadioFuture<TRadioOutcome> KeyDown();
    // 17 FF when CW may be on, then 1C 00 00 until FB or a refusal.
    TRadioFuture<TRadioOutcome> ReleaseTransmitter();
    // The text, each frame once; the value is the keyer's speed its keying time is
    // counted at (the slowest when it could not be read).
    TRadioFuture<TRadioResult<int>> SendCWText(const QString& text);
    TRadioFuture<TRadioOutcome> StopKeyer();
    // 1C 01 02 once; the reply is awaited for the table's tuningLongestMs more.
    TRadioFuture<TRadioOutcome> TuneAntenna();
    // The keyer is done by its keying time, or left to it: no stop is owed for it.
    TRadioFuture<void> ForgetKeyer();
    // The radio's thread. A raw frame that may key went out (radio/RawKeying.h): the ways
    // out below cover it as they cover the link's own keying, until a release is confirmed.
    void NoteRawKeying(const TRawKeying& keying);
    // Anything sent may have keyed the transmitter (the link's commands, a raw frame), and
    // no release was confirmed since.
    bool TransmitMayBeOn(const TQVCIVPort& port) const;
    // The release of it all: CW text a raw frame gave the keyer stopped first (17 FF), then
    // the link's release (its own CW stopped, 1C 00 00 until FB or a refusal).
    bool ReleaseKeyed(TQVCIVPort& port);
    // 17 FF: the keyer stopped, whoever gave it its text.
    bool StopKeyerNow(TQVCIVPort& port);
    // A set's mark on the values it names, from its asking to its end. Ended once: by the
    // job when it ends, or when the job is freed unrun.
    class SetMark {
    public:
        SetMark(std::shared_ptr<State> state, std::initializer_list<Value> values);
        SetMark(std::shared_ptr<State> state, quint32 valueMask);
        ~SetMark() { End(); }
        SetMark(const SetMark&) = delete;
        SetMark& operator=(const SetMark&) = delete;
        void End();

    private:
        std::shared_ptr<State> fState;
        std::array<bool, kValueCount> fValues{};
        bool fEnded = false;
    };
    // A job as queued: run with the port, or with null when it is dropped.
    using Job = std::function<void(TQVCIVPort*)>;
    // As Submit, the job starting no sooner than pauseMs from now.
    template <class F>
    auto SubmitAfter(int pauseMs, F job) -> TRadioFuture<std::invoke_result_t<F&, TQVCIVPort&>>;
    void Enqueue(Job job, int pauseMs);
    static std::exception_ptr DroppedError() { return std::make_exception_ptr(TRadioDropped()); }
    // The radio's thread, after each job and each listening: notices a hang-up, gives the
    // port back, and is free.
    void AfterJob(TQVCIVPort& port);
    // This object's thread: looks whether the work under way has become long.
    void CheckLongWork();
    // Any thread: the radio has become idle; ends long work that was told.
    void EndLongWork();
    // The radio's thread: keeps a value the transceiver gave.
    void Remember(Value v, const QString& value);
    // The radio's thread: reads v and keeps it when the read did not fail.
    QString ReadAndRemember(TQVCIVPort& port, Value v);
    // As ReadAndRemember, by reads that end at the reply's FD without the read wait first:
    // the mode's read (26 00) brings the data mode along.
    void ReadQuicklyAndRemember(TQVCIVPort& port, Value v);
    // The radio's thread: a read-out's setting, by a quick read; nothing when it failed.
    static std::optional<int> ReadSetting(TQVCIVPort& port, const SettingRead& s);
    // The radio's thread: keeps what a broadcast of the transceiver tells.
    void RememberBroadcast(const QByteArray& frame);
    // The radio's thread: a read found the line gone; closes the port and tells.
    void NoticeHangUp(TQVCIVPort& port);

    // The scope's observers and what the radio switched (radio/Radio_scope.cpp).
    struct ScopeHub;
    static std::shared_ptr<ScopeHub> NewScopeHub();
    // The radio's thread: a sweep the link assembled, to every observer.
    void DeliverSweep(const rig::TScopeSweep& sweep);
    // The radio's thread: the scope's output on when observers want it, else put back.
    void KeepScope(TQVCIVPort& port);
    // The radio's thread: the display and output put back as found, before a close.
    void ReleaseScope(TQVCIVPort& port);
    // The radio's thread: the port closed under the scope (a hang-up).
    void ForgetScope();
    void NoteScopeCounts(const TQVCIVPort& port);

    std::shared_ptr<State> fState;
    std::shared_ptr<ScopeHub> fScope;
    Worker* fWorker = nullptr;  // lives on the radio's thread
    QTimer* fLongWorkCheck = nullptr;
    TTransmitGuard* fGuard = nullptr;
};

template <class F>
auto TRadio::SubmitSet(std::initializer_list<Value> values, F job)
    -> TRadioFuture<std::invoke_result_t<F&, TQVCIVPort&>>
{
    auto mark = std::make_shared<SetMark>(fState, values);
    return Submit([mark, work = std::move(job)](TQVCIVPort& port) mutable {
        // Ended before its asker hears of it, so a get asked at once finds it over.
        struct Ender {
            SetMark& mark;
            ~Ender() { mark.End(); }
        } ender{*mark};
        return work(port);
    });
}

template <class F>
auto TRadio::SubmitAfter(int pauseMs, F job) -> TRadioFuture<std::invoke_result_t<F&, TQVCIVPort&>>
{
    using R = std::invoke_result_t<F&, TQVCIVPort&>;
    // Shared, since a queued job must be copyable; the promise is touched by one side at a time.
    auto promise = std::make_shared<TRadioPromise<R>>(this, &TRadio::DroppedError);
    auto work = std::make_shared<F>(std::move(job));
    TRadioFuture<R> future = promise->Future();
    Enqueue(
        [this, promise, work](TQVCIVPort* port) {
            if (!port) {
                promise->Promise().setException(DroppedError());
            } else {
                std::exception_ptr error;
                std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
                try {
                    if constexpr (std::is_void_v<R>)
                        (*work)(*port);
                    else
                        value.emplace((*work)(*port));
                } catch (...) {
                    error = std::current_exception();
                }
                // Before the asker can see the result (a blocking result() returns as soon
                // as it is there), so a hang-up, the port's state and the radio being free
                // again are known when it does.
                AfterJob(*port);
                if (error)
                    promise->Promise().setException(error);
                else if constexpr (!std::is_void_v<R>)
                    promise->Promise().addResult(std::move(*value));
            }
            promise->Finish();
        },
        pauseMs);
    return future;
}

// ---- For the network server, added with its move onto the typed operations ----
// The failure an exception out of a radio job stands for: no port open is NotConnected,
// anything else (a dropped job, a fault of the job) NoAnswer.
TRadioFailure RadioFailureOf(const std::exception_ptr& error);
// Text the keyer has a sign for (letters, digits, blank and the usual signs): what CW
// text must be before it is sent.
bool IsRadioCWText(const QString& text);
