// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated transceiver at address 94 on the master side of a pseudo-terminal.
// It runs on a thread of its own; every method here is safe to call from any thread.
// It decodes and encodes frames with code of its own, independent of the link's.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <memory>

namespace civsim {

// One band stacking register.
struct BandRegister {
    qint64 frequencyHz = 0;  // up to 9 999 999 999 Hz
    quint8 mode = 0x01;      // mode code, packed decimal (00 LSB .. 08 RTTY-R)
    quint8 filter = 0x01;
    std::array<quint8, 7> further{};  // carried over unchanged by a register update
    bool operator==(const BandRegister&) const = default;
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
};

struct Options {
    qint64 frequencyHz = 14074000;
    quint8 mode = 0x01;
    quint8 filter = 0x01;
    int power = 255;              // 0..255
    int bitsPerSecond = 0;        // output pacing, 10 bits a byte; 0 = at once
    int lateReplyMs = 1300;       // how late a LateReply comes
    QString logFile;              // when set, every frame received is appended as hex, one a line
    int transceivePerSecond = 0;  // dial-turn broadcasts, see setTransceive()
    quint8 secondDevice = 0;      // see setSecondDevice(); 0: none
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
    // The transceive setting: `perSecond` times a second (0: off) the dial moves on by
    // kDialStepHz and the frequency goes to every listener (address 00, command 00);
    // every tenth time the mode (command 01) goes as well.
    static constexpr qint64 kDialStepHz = 10;
    void setTransceive(int perSecond);
    // Another device on the bus at `address` (0: none) that answers every command meant
    // for the transceiver, to the controller, just before the transceiver does.
    void setSecondDevice(quint8 address);

    // The most recent frames received (at most kLogLimit), as upper-case hex without
    // separators ("FEFE94E003FD"), leading FE bytes as received. Frames addressed
    // elsewhere are logged too.
    static constexpr int kLogLimit = 4096;
    QStringList frameLog() const;
    void clearLog();
    // Waits until at least `count` frames came since the last clearLog(); false on time-out.
    bool waitForFrames(int count, int timeoutMs) const;

    // State.
    qint64 frequencyHz() const;
    void setFrequencyHz(qint64 hz);
    quint8 mode() const;
    quint8 filter() const;
    void setMode(quint8 mode, quint8 filter);
    int power() const;
    void setPower(int level);
    int sMeter() const;
    void setSMeter(int reading);  // 0..9999, sent as two packed-decimal bytes
    bool isOn() const;
    void setOn(bool on);
    bool isTransmitting() const;
    void setTransmitting(bool on);
    // Data mode 00 (off) or 01..03, and its filter (00 while off).
    quint8 dataMode() const;
    quint8 dataFilter() const;
    void setDataMode(quint8 mode, quint8 filter);
    // Bands 1..11, registers 1..3.
    BandRegister bandRegister(int band, int reg) const;
    void setBandRegister(int band, int reg, const BandRegister& value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace civsim
