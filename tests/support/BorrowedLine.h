#pragma once
// Lines a test hands to a component that insists on owning its line, while the test keeps
// the line it scripts: BorrowedLine passes every call on to a line it does not own;
// GatedLine also holds each read until the test lets it go, so a test can act while an
// exchange is under way on another thread, without guessing at timing.
#include "platform/serial/ISerialLine.h"

#include <condition_variable>
#include <mutex>

namespace civtest {

class BorrowedLine : public ISerialLine {
public:
    explicit BorrowedLine(ISerialLine& line) : fLine(line) {}

    bool open(const QString& path) override { return fLine.open(path); }
    bool isOpen() const override { return fLine.isOpen(); }
    THandle handle() const override { return fLine.handle(); }
    void close() override { fLine.close(); }
    bool setQueueSizes(int inBytes, int outBytes) override { return fLine.setQueueSizes(inBytes, outBytes); }
    bool getState(DeviceControlBlock& dcb) override { return fLine.getState(dcb); }
    bool setState(const DeviceControlBlock& dcb) override { return fLine.setState(dcb); }
    bool setTimeouts(const CommTimeouts& timeouts) override { return fLine.setTimeouts(timeouts); }
    bool purge(unsigned purgeFlags) override { return fLine.purge(purgeFlags); }
    bool write(const quint8* data, int count, int* written) override { return fLine.write(data, count, written); }
    bool flush() override { return fLine.flush(); }
    ReadOutcome read(quint8* buffer, int count, int* got) override { return fLine.read(buffer, count, got); }
    void sleep(int milliseconds) override { fLine.sleep(milliseconds); }
    OpenFailure lastOpenFailure() const override { return fLine.lastOpenFailure(); }
    QString lastErrorText() const override { return fLine.lastErrorText(); }

private:
    ISerialLine& fLine;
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
