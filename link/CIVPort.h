// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TQVCIVPort: the one object through which the program reaches the transceiver, and the
// face of the link's parts: the frame codec (CIVFrame), the exchange with its attempts
// and time-outs (CIVExchange) and the listener for what comes unasked (CIVListener).
// Frames travel between layers as upper-case hex text; replies are read back from the
// exchange's receive buffer by position, counted from 1. A command builds its frame,
// SendReceive writes it to the serial line and reads it frame by frame, keeping only the
// frame that answers the command (noise, echoes, broadcasts and other devices' frames on
// a shared bus are skipped), and the command turns that reply into the Boolean or text
// it returns.
#include "link/CIVExchange.h"
#include "link/CIVFrame.h"
#include "link/CIVLine.h"
#include "link/CIVListener.h"
#include "platform/serial/DeviceControlBlock.h"
#include "platform/serial/ISerialLine.h"
#include "platform/serial/PortRegistry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"
#include "rig/Capabilities.h"
#include "rig/FrequencyText.h"
#include "rig/SettingsText.h"
#include "rig/MemoryChannel.h"
#include "rig/Controls.h"
#include "rig/ScopeSweep.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

class ScopeAssembler;

class TQVCIVPort : public QObject {
    Q_OBJECT
    Q_PROPERTY(int PortCount READ PortCount)
    Q_PROPERTY(int ReadWaitTime READ ReadWaitTime WRITE setReadWaitTime)
    Q_PROPERTY(int BaudRate READ BaudRate WRITE setBaudRate)
    Q_PROPERTY(int Parity READ Parity WRITE setParity)
    Q_PROPERTY(int ByteSize READ ByteSize WRITE setByteSize)
    Q_PROPERTY(int StopBits READ StopBits WRITE setStopBits)
    Q_PROPERTY(QString DefaultComPort READ DefaultComPort)

public:
    static constexpr int kBufferSize = CIVExchange::kBufferSize;
    // Room for any path the system can open, and its terminator.
    static constexpr int kDeviceNameCapacity = PATH_MAX + 1;
    static constexpr int kAttempts = CIVExchange::kAttempts;
    static constexpr int kQueueSize = 1024;
    static constexpr quint32 kTotalTimeoutMs = CIVLine::kTotalTimeoutMs;
    static constexpr int kMaxReadWaitMs = rig::kMaxReadWaitMs;
    // A broadcast within this long means more may be on the way: each exchange then
    // listens a moment before its purge.
    static constexpr int kTellingMs = CIVListener::kTellingMs;
    // The settings text the programs start from (rig/SettingsText.h).
    static constexpr const char* kDefaultSettings = rig::kDefaultSettings;

    // Owned by AOwner. Without a line or registry of the caller's, the system's are used.
    explicit TQVCIVPort(QObject* AOwner, std::unique_ptr<ISerialLine> line = nullptr,
                        std::shared_ptr<const IPortRegistry> registry = nullptr);
    ~TQVCIVPort() override;

    // Properties.
    int PortCount() const { return fPortCount; }
    int ReadWaitTime() const { return fExchange.waitMs(); }
    void setReadWaitTime(int ms);
    int BaudRate() const { return fWire.bitRate; }
    void setBaudRate(int v) { fWire.bitRate = v; }
    int Parity() const { return fWire.parity; }
    void setParity(int v) { fWire.parity = static_cast<quint8>(v); }
    int ByteSize() const { return fWire.byteSize; }
    void setByteSize(int v) { fWire.byteSize = static_cast<quint8>(v); }
    int StopBits() const { return fWire.stopBits; }
    void setStopBits(int v) { fWire.stopBits = static_cast<quint8>(v); }
    QString DefaultComPort() const { return fDefComPort; }

    // Frame exchange.
    bool SendReceive(const QString& SendData, int rBytes);
    // As SendReceive, sent once: a frame whose effect may add up is never repeated after
    // a broken or late reply (LastReplyUnclear) or none.
    bool SendReceiveOnce(const QString& SendData, int rBytes);
    void StringToTxBuffer(const QString& aCode);
    static int MyHexStrToInt(const QString& aHex);
    QString TxBufferToString() const;
    QString RxBufferToString() const;
    int GetRxBufferCount() const { return fExchange.rxCount(); }
    void ClearTxRxBuffers();
    // True when the last exchange ended with the transceiver's FA: to a read (an answer,
    // so not tried again, and a failure) or to a set (SendReceive true, FB not there).
    bool LastReplyRefused() const { return fExchange.refused(); }
    // True when the last exchange got no answer but met a frame broken off on the bus (a
    // collision) or still coming in when an attempt's time ran out (a late reply): the
    // transceiver may have heard the command and answered it. An exchange sent once (see
    // StartTuning) is unclear too when no answer came at all: it cannot be told from a late one.
    bool LastReplyUnclear() const { return fExchange.unclear(); }
    // How long an attempt reads: the base time-out and the wire time, at the configured
    // line format, of the frame's echo and of the reply.
    int ReadTimeoutMs(int sentBytes, int replyBytes) const;
    // Called from SendReceive, on the link's thread, for each frame the transceiver sends
    // unasked to every listener (address 00) that it skips: command 00 with the frequency
    // text as GetFrequency gives it, 01 with the mode text as GetCurrentMode gives it.
    void setBroadcastObserver(std::function<void(quint8 command, const QString& text)> observer);
    // Called with every whole frame the transceiver sends to every listener (address 00)
    // that the link meets, in an exchange or in ListenUnasked: FE FE 00 94 ... FD. The
    // scope's waveform frames (27 00) are not among them: they go to the scope observer.
    void setUnaskedObserver(std::function<void(const QByteArray& frame)> observer);
    // Between exchanges: reads what the transceiver sent unasked and is waiting on the
    // line, and a frame of it still coming in to its FD (within that frame's wire time),
    // and tells the observers of each broadcast. Returns at once when nothing waits.
    // With waitMs, it first waits that long for bytes still on their way. The number of
    // whole frames read; 0 when no port is open.
    int ListenUnasked(int waitMs = 0);
    // Called on the link's thread when bytes arrive on a line that can tell (during an
    // exchange too), so that its owner can listen once the exchange is over.
    void setArrivalObserver(std::function<void()> observer) { fListener.setArrivalObserver(std::move(observer)); }

    // Serial port management.
    void GetAvailablePorts();
    // Applies a settings text, field by field; a field that does not convert, or is
    // outside what the line can do, raises an Exception naming the field and its text.
    QString GetPort(int Pnumber) const;
    void SetupDefaults(const QString& aDefault);
    // "" when SetupDefaults would take the whole text, else the message it would raise;
    // needs no port, for checking a text before it is applied.
    static QString SettingsError(const QString& text);
    // The bit rates the settings text may name, slowest first.
    static QList<int> BitRates();
    // The transceiver's address every frame goes to, from the settings text.
    quint8 RadioAddress() const;
    bool OpenComFile(const QString& aPort);
    bool SetupSerialPort();
    void CloseComFile();
    // The device control block as last applied, one field a line, for the window's list.
    QStringList ListComLines() const;
    bool IsOpen() const { return fWire.isOpen(); }
    QString DeviceName() const;

    // Frequency.
    QString GetFrequency();
    bool SetFrequency(const QString& aFreq);
    QString RxBufferToFreqStr(int bfst) const;
    void StrToFreqBuffer(const QString& freqstr);
    // The frequency's text forms are rig/FrequencyText.h's; these name them for the
    // link's callers.
    static QString FormatFreqStr(const QString& aFreq) { return rig::FormatFreqStr(aFreq); }
    static QString FreqFieldToStr(const quint8* field) { return rig::FreqFieldToStr(field); }
    static qint64 FreqFieldToHz(const quint8* field) { return rig::FreqFieldToHz(field); }
    static constexpr int kFreqDigits = rig::kFreqDigits;
    static QString OperatorFreqText(const QString& text) { return rig::OperatorFreqText(text); }

    // Mode, power, meter, power switch.
    QString GetCurrentMode();
    bool SetCurrentMode(const QString& aMode);
    QString GetPowerSetting();
    bool SetPower(const QString& aPower);
    // The S-meter (15 02) as the hex digits read as a decimal number: "0120" is 120; 0 when
    // the read fails. It and GetSMeter wait ReadWaitTime first; ReadSMeterLevel does not.
    int ReadSMeter();
    bool RigON();
    bool RigOFF();

    // Transmit and data mode (CIVPort_transmit.cpp), the meter as text; "" when a read fails.
    // Both transmit reads are one read of 1C 00; they differ only in the wait.
    QString GetTransmit();   // "00" receiving, "01" transmitting
    QString ReadTransmit();  // the same, ending at the reply's FD without ReadWaitTime first
    bool SetTransmit(bool aOn);
    // Stops CW text the keyer may still be sending (17 FF), then 1C 00 00, repeated until
    // FB or a refusal.
    bool ReleaseTransmit();
    // A key-down or CW text went out and no release has been accepted since.
    bool TransmitMayBeOn() const { return fTransmitMayBeOn || fCWMayBeOn; }
    // CW text went out and the keyer may still be sending it.
    bool CWMayBeOn() const { return fCWMayBeOn; }
    // The keyer is known to be done (its keying time is over): no stop is owed for it.
    void ForgetCW() { fCWMayBeOn = false; }
    QString GetDataMode();                   // data mode 00..03, then its filter: "0101"
    bool SetDataMode(const QString& aData);  // "0101".."0303" on with a filter, "0000" off
    QString GetSMeter();                     // the S-meter's two bytes: "0120"

    // Band stacking registers. The data mode goes along: UpdateBandStack reads it (1A 06) and
    // writes it into the high half of the register's data-and-tone byte, ChangeBand applies
    // it after the register's mode.
    bool ChangeBand(const QString& ABand, const QString& ARegister);
    bool UpdateBandStack(const QString& ABand, const QString& ARegister, const QString& aFreq, const QString& aMode);

    // Frequency in hertz, all ten digits (CIVPort_hz.cpp).
    static constexpr qint64 kMaxFrequencyHz = rig::kMaxFrequencyHz;
    qint64 GetFrequencyHz();  // -1 on failure
    // 0..kMaxFrequencyHz; outside that false, and nothing is sent.
    bool SetFrequencyHz(qint64 hz);

    // Meters (CIVPort_meters.cpp): 15 <sub>, the level 0..255, -1 on failure. The
    // conversions to dB, per cent and ratio are in rig/MeterScale.h.
    int ReadMeter(quint8 sub);
    int ReadSMeterLevel();  // 15 02
    int ReadPoMeter();      // 15 11
    int ReadSWRMeter();     // 15 12
    int ReadALCMeter();     // 15 13

    // Split and the two VFOs (CIVPort_vfo.cpp). `unselected` picks the VFO not in use
    // (25 01 / 26 01) rather than the one in use (25 00 / 26 00).
    int GetSplit();  // 0 off, 1 on, -1 on failure
    bool SetSplit(bool on);
    bool SelectVFOA();
    bool SelectVFOB();
    bool SwapVFO();
    qint64 GetVFOFrequencyHz(bool unselected);  // -1 on failure
    bool SetVFOFrequencyHz(bool unselected, qint64 hz);
    // Mode, data mode and filter as six hex digits ("010101"); "" on failure.
    QString GetVFOMode(bool unselected);
    // Mode 00..05, 07 or 08, data mode 00 or 01, filter 01..03; anything else is false,
    // and nothing is sent.
    bool SetVFOMode(bool unselected, const QString& modeDataFilter);

    // CW (CIVPort_cw.cpp).
    static constexpr int kCWFrameChars = 30;
    static constexpr int kMinKeyerWpm = 6;
    static constexpr int kMaxKeyerWpm = 48;
    // Letters, digits, space and / ? . , - = + ' ( ) : " @; not empty.
    static bool IsCWText(const QString& text);
    // The text in frames of up to kCWFrameChars, letters upper case; false at the first
    // frame not accepted. Text that is not IsCWText is false, and nothing is sent.
    bool SendCW(const QString& text);
    bool StopCW();
    int GetKeyerSpeed();  // words a minute, -1 on failure
    // kMinKeyerWpm..kMaxKeyerWpm; outside that false, and nothing is sent.
    bool SetKeyerSpeed(int wpm);

    // ---- Memory channels (CIVPort_memory.cpp) ----
    // Channels 1..101: 1..99, then the scan edges P1 (100) and P2 (101), as rig::ChannelText
    // names them; each goes out as two packed-decimal bytes (rig::ChannelBcd). A number
    // that is no channel is false (or nullopt), and nothing is sent. Every write is an
    // absolute set, so the exchange's retries cannot do harm.
    bool SelectMemoryChannel(int channel);  // 08 <ch ch>: the channel the others act on
    bool SelectMemoryMode();                // 08: memory mode; SelectVFOA/SelectVFOB leave it
    bool MemoryToVFO();                     // 0A: the selected channel into the VFO
    bool VFOToMemory();                     // 09: the VFO into the selected channel
    bool ClearSelectedChannel();            // 0B
    // 1A 00 <ch ch>: the channel's contents, blank or filled. nullopt when there is no
    // answer (LastReplyUnclear may say it was lost on the way), when the transceiver
    // refuses (LastReplyRefused), or when the record is not one the table allows: a
    // wrong length or any field out of its range refuses the whole record, and
    // LastChannelError says which field.
    std::optional<rig::TMemoryChannel> ReadMemoryChannel(int channel);
    // 1A 00 <ch ch> and the 39-byte record; a blank channel clears instead. A channel
    // rig::CheckChannel refuses is false, nothing is sent, and LastChannelError says why.
    bool WriteMemoryChannel(const rig::TMemoryChannel& channel);
    bool ClearMemoryChannel(int channel);  // 1A 00 <ch ch> FF
    // Why the last memory-channel command refused a channel or a record before or after
    // the exchange ("channel 12: rx_mode 06 is not a mode (...)"); "" when it did not.
    QString LastChannelError() const { return fChannelError; }
    // ---- end of memory channels ----
    // ---- Receive and transmit controls (CIVPort_controls.cpp) ------------------------
    // Every control of rig::Transceiver().controls by its id: the frame is built from its
    // row (command, sub-command, kind), so a control the table gains needs no code here.
    // Reads end at their FD without ReadWaitTime first; sets wait for FB as the others do.
    // A read reporting a value its row does not know fails (-1).
    int ReadControl(rig::TControl control);  // its value, -1 on failure
    // A value the row does not allow (out of range, off its step, not one of its choices,
    // or a choice only the transceiver brings about, like the tuner's tuning) is false,
    // and nothing is sent.
    bool SetControl(rig::TControl control, int value);
    // The IF filter's width (1A 03) as an index 0..49 into the current mode's widths
    // (rig::ControlsTable::widthHz); -1 on failure. FM has fixed widths: refused there.
    int GetFilterWidthIndex();
    // Outside 0..49 false, and nothing is sent; an index the mode lacks is refused (FA).
    bool SetFilterWidthIndex(int index);
    // The same in hertz: the current mode is read (04) first. A width the mode does not
    // have, or a mode with fixed widths, is false with nothing set.
    int GetFilterWidthHz();  // -1 on failure
    bool SetFilterWidthHz(int hz);
    // FIL1..FIL3 of the current mode: 06 carries the mode with the filter, so the mode is
    // read (04) first and set again with the new filter. Outside 1..3 false, nothing sent.
    bool SetFilter(int filter);
    // The one offset RIT and XIT share (21 00), -9999..9999 Hz; nothing on failure.
    std::optional<int> GetRitOffsetHz();
    // Outside the table's range false, and nothing is sent.
    bool SetRitOffsetHz(int hz);
    // Tunes the antenna (1C 01 02). The transceiver keys a carrier while it tunes and
    // answers FB when done, so the reply is awaited for the table's tuningLongestMs more.
    // The frame goes out exactly once, whatever happens to the reply: a second one would
    // key the carrier again. No answer, or a broken one, leaves LastReplyUnclear() true and
    // TransmitMayBeOn() true, so the caller's release (ReleaseTransmit, which also ends a
    // tuning) covers it; FB or FA put TransmitMayBeOn() back as it was.
    bool StartTuning();
    // ---- end of the controls -----------------------------------------------------------

    // The FE run Rig ON sends ahead of its frame at this bit rate.
    static int WakeUpPreambleLength(int bitsPerSecond);

    // ---- Spectrum scope (CIVPort_scope.cpp; the sweeps in link/ScopeAssembler.h) ----
    // While its waveform output is on, the transceiver sends sweeps unasked (27 00, to 00
    // or to the controller). Every such frame the link meets, in an exchange or in
    // ListenUnasked, goes to the assembler: it is never taken as a reply, and never goes
    // to the broadcast or unasked observers. While they keep coming (one within
    // kTellingMs) an exchange does not purge what the line received, so that no sweep is
    // cut by the purge; what waits is read first, as always.
    // Called on the link's thread with each whole sweep; nullptr: sweeps are counted only.
    void setScopeObserver(std::function<void(const rig::TScopeSweep&)> observer);
    quint64 ScopeSweepsDropped() const;    // broken sweeps, whatever the reason
    quint64 ScopeSweepsAssembled() const;  // handed to the observer (or would have been)
    const ScopeAssembler& ScopeFrames() const { return fListener.scope(); }  // counts by reason
    bool ScopeStreaming() const;
    // Scope display (27 10) and its waveform output to the line (27 11): 0 off, 1 on,
    // -1 on failure.
    bool SetScopeOn(bool on);
    int GetScopeOn();
    bool SetScopeOutput(bool on);
    int GetScopeOutput();
    // The settings below: a value outside the table's (rig::Transceiver().scope) is false,
    // and nothing is sent. The reads give -1 on failure.
    bool SetScopeMode(int mode);  // rig::ScopeMode: 0 centre, 1 fixed, 2 scroll-centre, 3 scroll-fixed
    int GetScopeMode();
    bool SetScopeSpan(qint64 halfWidthHz);  // rig::IsScopeSpan: 2 500 .. 500 000 Hz either side
    qint64 GetScopeSpan();
    bool SetScopeSpeed(int speed);  // rig::ScopeSpeed: 0 fast, 1 mid, 2 slow
    int GetScopeSpeed();
    bool SetScopeHold(bool on);
    int GetScopeHold();
    // Tenths of a dB, -200..200 in steps of 5 (rig::IsScopeReferenceLevel).
    static constexpr int kNoScopeLevel = INT_MIN;
    bool SetScopeReferenceLevel(int tenthsDb);
    int GetScopeReferenceLevel();      // kNoScopeLevel on failure
    bool SetScopeFixedEdge(int edge);  // 1..4
    int GetScopeFixedEdge();
    // ---- end of the spectrum scope ----

    // Read access for tests and diagnostics; positions count from 1.
    quint8 RxByte(int position) const { return fExchange.rx().at(position - 1); }
    int TxBufferCount() const { return fExchange.txCount(); }
    quint8 FrByte(int position) const { return fFrBuffer.at(position - 1); }
    const DeviceControlBlock& AppliedDCB() const { return fDCB; }
    ISerialLine& Line() { return *fLine; }

private:
    using ExchangeStyle = CIVExchange::Style;
    bool SendReceive(const QString& SendData, int rBytes, ExchangeStyle style);
    // The frame to the transceiver around `body`, as hex text: FE FE 94 E0 <body> FD.
    QString FrameText(const QString& body) const;
    // FrameText(body): a read without the wait, and a set answered FB.
    bool QuickRead(const QString& body, int rBytes, int shortReplyBytes = 0);
    bool SetAccepted(const QString& body);
    // As SetAccepted, sent once (ExchangeStyle::once).
    bool SentOnceAccepted(const QString& body);
    qint64 ReadHzField(int position) const;  // -1 when not packed decimal
    static QString HzField(qint64 hz);
    int ReadLevel(int position) const;  // two packed-decimal bytes 0000..0255, else -1
    // The one read of a meter (15 <sub>): its two bytes, nullopt on any failure; every
    // meter method is a face of it. `waitFirst`: ReadWaitTime before the reply is read.
    std::optional<std::array<quint8, 2>> ReadMeterField(quint8 sub, bool waitFirst);
    // The one read of the transmit state (1C 00): "00" or "01" as hex text, "" on failure.
    QString ReadTransmitState(bool waitFirst);
    // The current mode's code from 04; -1 on failure.
    int ReadModeCode();

    static QString BytesToHex(const quint8* bytes, int count) { return CIVFrame::ToHex(bytes, count); }
    QString FrBufferToString() const;
    bool ReplyAccepted() const { return fExchange.accepted(); }
    bool ReadBandRegister(const QString& ABand, const QString& ARegister);
    bool RegisterReplyMatches(const QString& ABand, const QString& ARegister) const;
    int ReadScopeByte(const QString& body, quint8 highest);  // 27 .. <b>: b, or -1
    // The last answer, positions counted from 0, and its length.
    CIVExchange::Buffer& Rx() { return fExchange.rx(); }
    const CIVExchange::Buffer& Rx() const { return fExchange.rx(); }
    int RxCount() const { return fExchange.rxCount(); }

    // Declared first: the parts below use the line.
    std::unique_ptr<ISerialLine> fLine;
    std::shared_ptr<const IPortRegistry> fRegistry;
    CIVLine fWire;
    CIVListener fListener;
    CIVExchange fExchange;

    QString fChannelError;  // see LastChannelError()
    // Set when a key-down is sent (its FB may be lost), cleared by an accepted release.
    bool fTransmitMayBeOn = false;
    // Set when CW text is sent, cleared by an accepted stop or ForgetCW.
    bool fCWMayBeOn = false;

    // Serial port management.
    std::array<char16_t, kDeviceNameCapacity> fDeviceName{};
    DeviceControlBlock fDCB{};
    QString fDefComPort;
    TStringList fPortList;
    int fPortCount = 0;

    // Frequency field being built for sending.
    std::array<quint8, 5> fFrBuffer{};
};
