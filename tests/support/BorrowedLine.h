// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines a test hands to a component that insists on owning its line, while the test keeps
// the line it scripts: BorrowedLine passes every call on to a line it does not own;
// GatedLine also holds each read until the test lets it go, so a test can act while an
// exchange is under way on another thread, without guessing at timing.
#include "platform/serial/ForwardingSerialLine.h"

#include <condition_variable>
#include <mutex>

namespace civtest {

class BorrowedLine : public ForwardingSerialLine {
public:
    explicit BorrowedLine(ISerialLine& line) : ForwardingSerialLine(line) {}
};

// A gate the reads of a GatedLine wait at. Closed, a read waits until it opens again.
class ReadGate {
public:
    void close();
    void open();
    // Waits until a read is held at the closed gate, or `ms` passed; true if one is.
    bool waitForHeldRead(int ms);
    // The reader's side: waits while the gate is closed.
    void pass();

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fClosed = false;
    int fHeld = 0;
};

class GatedLine : public BorrowedLine {
public:
    GatedLine(ISerialLine& line, ReadGate& gate) : BorrowedLine(line), fGate(gate) {}
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        fGate.pass();
        return BorrowedLine::read(buffer, count, got);
    }

private:
    ReadGate& fGate;
};

}  // namespace civtest
