// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the transceiver sends unasked: the frames read between exchanges, and those an
// exchange meets and skips. A broadcast to every listener (00) goes to the observers, a
// waveform frame of the scope to the assembler; a frame still coming in when a listen
// ends is kept, for the next listen or exchange to read on.
#include "link/CIVFrame.h"
#include "link/CIVLine.h"
#include "rig/ScopeSweep.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class ScopeAssembler;

class CIVListener {
public:
    // A broadcast within this long means more may be on the way: each exchange then
    // listens kTellingWaitMs before its purge. Sweeps as long apart mean the scope streams.
    static constexpr int kTellingMs = 1000;
    static constexpr int kTellingWaitMs = 2;

    explicit CIVListener(CIVLine& line);
    ~CIVListener();
    CIVListener(const CIVListener&) = delete;
    CIVListener& operator=(const CIVListener&) = delete;

    // See TQVCIVPort's observers of the same names.
    void setBroadcastObserver(std::function<void(quint8 command, const QString& text)> observer);
    void setUnaskedObserver(std::function<void(const QByteArray& frame)> observer);
    void setArrivalObserver(std::function<void()> observer) { fArrivalObserver = std::move(observer); }
    void setScopeObserver(std::function<void(const rig::TScopeSweep&)> observer);

    // TQVCIVPort::ListenUnasked.
    int listen(int waitMs);
    // Before an exchange's purge: reads what waits, so no broadcast is purged unread.
    void listenBeforePurge();
    // A frame met that nobody asked for: a broadcast of the transceiver goes to the observers.
    void noteUnasked(const QByteArray& frame);
    // The frame begun between exchanges, handed to the exchange that reads on; and one a
    // purge took.
    QByteArray takeBegun();
    void forgetBegun() { fUnasked.clear(); }

    bool scopeStreaming() const;
    const ScopeAssembler& scope() const { return *fScope; }

private:
    // A waveform frame goes to the assembler: true when `frame` was one.
    bool noteScope(const QByteArray& frame);
    // The bytes of a frame begun so far could be the start of a waveform frame.
    bool mayBeScopeFrame(const QByteArray& begun) const;

    CIVLine& fLine;
    std::function<void(quint8, const QString&)> fBroadcastObserver;
    std::function<void(const QByteArray&)> fUnaskedObserver;
    CIVFrameCutter fUnasked;  // holds a frame read between exchanges, not yet whole
    std::function<void()> fArrivalObserver;
    bool fLineTells = false;       // the line has told of an arrival, so it can
    QElapsedTimer fLastBroadcast;  // since the transceiver last told every listener
    std::unique_ptr<ScopeAssembler> fScope;
    std::function<void(const rig::TScopeSweep&)> fScopeObserver;
    QElapsedTimer fLastScope;  // since the last waveform frame
};
