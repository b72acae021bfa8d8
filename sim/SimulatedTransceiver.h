// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated transceiver at address 94 (or Options::address) on the master side of a
// pseudo-terminal.
// It runs on a thread of its own; every method here is safe to call from any thread.
// It decodes and encodes frames with code of its own, independent of the link's.
//
// It is as strict as the transceiver: FA for a frequency outside the range it tunes
// (30 kHz to 74.8 MHz), for modes other than 00..05, 07 and 08, for a data mode other
// than 00 and 01, for CW text outside CW mode; switched off it answers nothing but a
// switch-on after the wake-up run of FE bytes for the line's rate. The receive and
// transmit controls (sim/Controls.h) refuse values outside their ranges and a filter
// width in FM; a tuning keys a carrier and answers when done. It tells changes it
// did not get from the controller at once (transceive), and its meters move with the
// transmitter. Faults and a few settings make it harsher or kinder than that.
#include "sim/Scope.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>

namespace civsim {

// One band stacking register. The seven bytes after mode and filter are the
// register's data-and-tone byte (the data mode in the high four bits, 0 off and 1 on;
// the tone in the low four: 0 none, 1 repeater tone, 2 tone squelch), then the
// repeater tone and the tone-squelch frequency, three packed-decimal bytes each in
// tenths of a hertz (00 08 85 is 88.5 Hz). A register write stores them as sent.
struct BandRegister {
    qint64 frequencyHz = 0;  // up to 9 999 999 999 Hz
    quint8 mode = 0x01;      // mode code, packed decimal (00 LSB .. 08 RTTY-R)
    quint8 filter = 0x01;
    std::array<quint8, 7> further{};  // data and tone, see above
    bool operator==(const BandRegister&) const = default;

    quint8 dataMode() const { return further[0] >> 4; }
    quint8 toneType() const { return further[0] & 0x0F; }
    // Tenths of a hertz; -1 when the bytes are not packed decimal.
    int repeaterToneDeciHz() const { return deciHz(1); }
    int squelchToneDeciHz() const { return deciHz(4); }
    // The seven bytes for these settings.
    static std::array<quint8, 7> dataAndTone(quint8 dataMode, quint8 toneType, int repeaterDeciHz, int squelchDeciHz)
    {
        std::array<quint8, 7> out{quint8(dataMode << 4 | (toneType & 0x0F))};
        put(out, 1, repeaterDeciHz);
        put(out, 4, squelchDeciHz);
        return out;
    }

private:
    int deciHz(int at) const
    {
        int v = 0;
        for (int i = at; i < at + 3; ++i) {
            if ((further[i] >> 4) > 9 || (further[i] & 0x0F) > 9)
                return -1;
            v = v * 100 + (further[i] >> 4) * 10 + (further[i] & 0x0F);
        }
        return v;
    }
    static void put(std::array<quint8, 7>& out, int at, int v)
    {
        for (int i = at + 2; i >= at; --i, v /= 100)
            out[i] = quint8((v % 100 / 10) << 4 | (v % 10));
    }
};

enum class Fault {
    Silence,             // answers nothing
    Echo,                // echoes every command before its reply
    Noise,               // noise bytes before a reply
    LateReply,           // replies only after the link's read time-out; a reply not yet sent
                         // when the next command arrives is dropped for that command's own
    RefuseAll,           // FA to everything
    ShortRegisterReply,  // a six-byte FA frame to register reads
    Broadcast,           // unsolicited frequency frames to address 00 at random moments
    Collision,           // every other reply is broken off by jam bytes; the next comes whole
    MemoryWriteCorrupt,  // a memory channel write (1A 00) is stored with its last name byte changed
    ScopeDropDivision,   // every other sweep of the scope lacks one of its divisions
    ScopeBadDivision,    // every other sweep has one division numbered in no packed decimal
};

struct Options {
    qint64 frequencyHz = 14074000;  // of both VFOs
    quint8 mode = 0x01;
    quint8 filter = 0x01;
    int power = 255;           // 0..255
    int bitsPerSecond = 0;     // output pacing, 10 bits a byte; 0 = at once
    int lateReplyMs = 1300;    // how late a LateReply comes
    QString logFile;           // when set, every frame received is appended as hex, one a line
    int dialPerSecond = 0;     // dial steps a second, see setDial()
    bool transceive = true;    // see setTransceiveBroadcasts()
    quint8 secondDevice = 0;   // see setSecondDevice(); 0: none
    quint8 address = 0x94;     // the transceiver's own: it answers frames to it, from it
    qint64 lowestHz = 30'000;  // the range the transceiver tunes, see setFrequencyRange()
    qint64 highestHz = 74'800'000;
    int sMeter = 120;     // S9
    int sMeterNoise = 0;  // see setSMeterNoise()
    int swrReading = 29;  // about 1.3
    int alcReading = 40;
    int keyerLevel = 85;              // 20 words a minute
    QList<ScopeSignal> scopeSignals;  // see addSignal()
};

class SimulatedTransceiver {
public:
    explicit SimulatedTransceiver(Options options = {});
    ~SimulatedTransceiver();  // stops and removes its port
    SimulatedTransceiver(const SimulatedTransceiver&) = delete;
    SimulatedTransceiver& operator=(const SimulatedTransceiver&) = delete;

    bool start();  // opens the pty and starts the thread; false with errorString() set
    void stop();
    QString errorString() const;

    // A stable path for the serial side (a symlink to the current /dev/pts/N, unique per
    // instance), valid across hangUp(); and the current slave device itself.
    QString portPath() const;
    QString slavePath() const;

    // Faults, switchable while running.
    void setFault(Fault fault, bool on);
    bool fault(Fault fault) const;
    void clearFaults();
    // The master side closed (the serial side sees a hang-up), reopened after downMs.
    // Returns once the port is back (portPath() leads to the new device; while down it
    // leads nowhere). Call it from another thread to act during the down time.
    void hangUp(int downMs = 100);
    bool isPortUp() const;
    void setBitsPerSecond(int bps);

    // The transceive setting, on from the start as on the transceiver: every change of
    // frequency or mode not asked for by the controller (the front panel, the dial, a
    // second program beside this one) goes at once to every listener, address 00:
    // FE FE 00 94 00 <five frequency bytes> FD and FE FE 00 94 01 <mode> <filter> FD.
    // A change the controller made by its own command is not told back to it. Switched
    // off, silent or with its output queue full, the transceiver tells nothing.
    void setTransceiveBroadcasts(bool on);
    bool transceiveBroadcasts() const;
    // The front panel: a change of the selected VFO's frequency or mode, told to every
    // listener as above. Unchecked, so a test can put anything there.
    void setFrequencyFromPanel(qint64 hz);
    void setModeFromPanel(quint8 mode, quint8 filter);
    // The dial turns `perSecond` times a second (0: still), kDialStepHz a step, each step
    // a panel change; with transceive on, every tenth step tells the mode as well. Past
    // the top of the range it comes back to the start frequency.
    static constexpr qint64 kDialStepHz = 10;
    void setDial(int perSecond);
    void setTransceive(int perSecond) { setDial(perSecond); }  // the dial's older name
    // Another device on the bus at `address` (0: none) that answers every command meant
    // for the transceiver, to the controller, just before the transceiver does.
    void setSecondDevice(quint8 address);
    // The frequencies it tunes, 30 kHz to 74.8 MHz as the transceiver does: a set of
    // frequency (05, 25) or a register write outside them is refused with FA. A wider
    // range makes it kinder, for tests of the five-byte field.
    void setFrequencyRange(qint64 lowestHz, qint64 highestHz);

    // The most recent frames received (at most kLogLimit), as upper-case hex without
    // separators ("FEFE94E003FD"), leading FE bytes as received. Frames addressed
    // elsewhere are logged too.
    static constexpr int kLogLimit = 4096;
    QStringList frameLog() const;
    void clearLog();
    // Waits until at least `count` frames came since the last clearLog(); false on time-out.
    bool waitForFrames(int count, int timeoutMs) const;

    // State. These setters change it without a word on the bus (for a broadcast, use the
    // panel calls above). Frequency, mode and data mode are those of the selected VFO,
    // which the frequency and mode commands (03 to 06, 1A 06) act on as well.
    qint64 frequencyHz() const;
    void setFrequencyHz(qint64 hz);
    quint8 mode() const;
    quint8 filter() const;
    void setMode(quint8 mode, quint8 filter);
    // Data mode 00 (off) or 01 (on), and its filter (00 while off). Only 00 and 01 are
    // accepted by command 1A 06; this setter takes any.
    quint8 dataMode() const;
    quint8 dataFilter() const;
    void setDataMode(quint8 mode, quint8 filter);

    // VFO A and B (07 00, 07 01, 07 B0 swaps their contents), each with its own
    // frequency, mode and data mode; with split on (0F 01; 0F 00 off, 0F reads it) the
    // transmitter uses the unselected one. 25 00/01 reads or sets the frequency of the
    // selected/unselected VFO, 26 00/01 its mode, data mode (00/01) and filter.
    bool vfoBSelected() const;
    bool split() const;
    void setSplit(bool on);
    // With XIT on (21 02) moved by the offset (21 00).
    qint64 transmitFrequencyHz() const;
    qint64 unselectedFrequencyHz() const;
    void setUnselectedFrequencyHz(qint64 hz);
    // VFO A's or B's frequency by name, whichever is selected: one look, under the lock.
    qint64 vfoFrequencyHz(bool vfoB) const;
    quint8 unselectedMode() const;
    quint8 unselectedFilter() const;
    quint8 unselectedDataMode() const;

    int power() const;
    void setPower(int level);

    // Meters (15 02 S, 15 11 Po, 15 12 SWR, 15 13 ALC), four packed-decimal digits each.
    // On receive the S-meter reads its level, wandering by up to the noise either way
    // (0..255 kept), and the others read 0. On the air (PTT or CW) the S-meter reads 0,
    // Po follows the power level (0 % 0, 50 % 143, 100 % 213), SWR and ALC their readings.
    int sMeter() const;
    void setSMeter(int reading);      // the level: 0 S0, 120 S9, 241 S9+60 dB; up to 9999
    void setSMeterNoise(int spread);  // 0: the reading is the level, exactly
    void setSwrReading(int reading);  // 0 1.0, 48 1.5, 80 2.0, 120 3.0
    void setAlcReading(int reading);  // 0..120 is the zone

    // Switched off (18 00) it answers nothing, tells nothing and stops transmitting;
    // only a switch-on (18 01) after at least wakeUpPreamble() FE bytes for the line's
    // rate wakes it: 7 at 4800 bit/s, 13 at 9600 (and unpaced), 25 at 19200, 50 at
    // 38400, 75 at 57600, 150 at 115200.
    bool isOn() const;
    void setOn(bool on);
    int wakeUpPreamble() const;
    // PTT, CW keying or a tuning carrier; setTransmitting() is the PTT alone.
    bool isTransmitting() const;
    void setTransmitting(bool on);

    // CW: command 17 keys up to 30 characters (letters, digits, space and the usual
    // signs) in CW or CW-R mode and is refused otherwise; 17 FF stops. Texts that come
    // while one is keyed follow it. Keying takes the time of the keyer speed (14 0C,
    // 0000..0255 for 6..48 words a minute), on the air all that time, and then ends by
    // itself; receive (1C 00 00) and switching off end it at once.
    bool sendingCW() const;
    QString cwText() const;  // everything 17 accepted since the start, in order
    int keyerLevel() const;
    void setKeyerLevel(int level);
    int keyerWordsPerMinute() const;

    // Receive and transmit controls, as sim/Controls.h lists them. A level, switch or
    // choice by command and sub-command (the attenuator, which has none: 0x11, 0x00), as
    // the number it stands for (20 for the attenuator's 20 dB); -1 for none of them. The
    // tuner reads 2 while it tunes. The setter is unchecked and tells nothing.
    int control(quint8 command, quint8 sub) const;
    void setControl(quint8 command, quint8 sub, int value);
    // The width index 1A 03 keeps for a mode and filter 1..3; -1 in FM.
    int filterWidthIndex(quint8 mode, quint8 filter) const;
    // The one offset of RIT and XIT, -9999..9999 Hz.
    int ritOffsetHz() const;
    void setRitOffsetHz(int hz);
    // What the receiver hears: the selected VFO moved by the offset while RIT is on. The
    // VFO's own frequency (frequencyHz(), command 03) stays where it is.
    qint64 receiveFrequencyHz() const;
    // A tuning's carrier is up (1C 01 02, for two seconds).
    bool tuning() const;
    int swrReading() const;  // the antenna's level on the air; after a tuning its match
    // The spectrum scope (sim/Scope.h has its commands and frames). While it and its
    // output are on, sweeps go to every listener one frame at a time, each frame as soon
    // as the line is free, so a reply goes out between two frames of a sweep: back to back
    // at speed fast, with a sweep's wire time between two at mid and three at slow.
    // Unpaced (bit rate 0) the line counts as 115 200 bit/s for this. A sweep shows a
    // noise floor that moves a little, a carrier kScopeCarrierOffsetHz above the tuned
    // frequency, the signals added here, and on the air the transmitter's own signal.
    void addSignal(qint64 hz, int level);  // level 0..160
    void clearSignals();
    void setScope(bool on, bool output);  // as 27 10 and 27 11 would
    bool scopeOn() const;
    bool scopeOutput() const;
    quint8 scopeMode() const;
    qint64 scopeSpanHz() const;  // half-width
    quint8 scopeSpeed() const;
    bool scopeHold() const;
    int scopeReferenceTenthsDb() const;
    int scopeFixedEdge() const;
    // The lower and upper edge of fixed edge set 1..4.
    void setScopeFixedEdges(int edge, qint64 lowHz, qint64 highHz);
    quint64 scopeSweepsSent() const;  // whole sweeps handed to the line's queue

    // Bands 1..11, registers 1..3.
    BandRegister bandRegister(int band, int reg) const;
    void setBandRegister(int band, int reg, const BandRegister& value);

    // Memory channels 1..101 (100 and 101 are the scan edges P1 and P2): 08 alone switches
    // to memory mode (07 00 and 07 01 back to a VFO), 08 <ch ch> selects a channel, 09
    // stores the VFO in it, 0A loads it into the VFO (and leaves memory mode), 0B clears
    // it; 1A 00 <ch ch> reads a channel (FF after the number when blank), writes its 39
    // record bytes or, with FF, clears it. A channel number outside 1..101, or a record
    // with a field out of its range, is refused with FA. Memory mode is a flag alone:
    // the VFO keeps tuning what it tuned. Four channels are filled at the start:
    // 1 "DIGI 40M" (7.074 MHz USB data), 2 "DIGI 20M" (14.074 MHz USB data), 3 "10M SSB"
    // (28.4 MHz USB), 4 "10M RPT" (29.62 MHz FM receive, 29.52 MHz FM transmit with an
    // 88.5 Hz tone, split).
    // The record as stored, 39 bytes; nothing when the channel is blank or no channel.
    std::optional<QByteArray> memoryChannel(int channel) const;
    // Stores 39 bytes unchecked (so a test can put anything there), or blanks the channel
    // with nothing; false, and no change, for another length or a number outside 1..101.
    bool setMemoryChannel(int channel, const std::optional<QByteArray>& record);
    bool memoryMode() const;
    int selectedChannel() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace civsim
