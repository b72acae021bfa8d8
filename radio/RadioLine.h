// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RadioLine: the serial line as the radio hands it to the link. It passes every call on
// to the line underneath and adds the two things the radio needs to know or decide on
// its own thread: that a read met a hang-up, and that no further frame may go out
// because the radio is closing.
#include "platform/serial/ForwardingSerialLine.h"

#include <atomic>
#include <memory>
#include <utility>

class RadioLine : public ForwardingSerialLine {
public:
    // Once `refuseWrites` is set (from any thread), every write fails at once, so a
    // running command gives up after its current exchange instead of trying again.
    RadioLine(std::unique_ptr<ISerialLine> line, const std::atomic<bool>& refuseWrites);
    // True once after a read found the device gone.
    bool TakeHangUp() { return std::exchange(fHungUp, false); }

    bool open(const QString& path) override;
    void close() override;
    bool write(const quint8* data, int count, int* written) override;
    ReadOutcome read(quint8* buffer, int count, int* got) override;

private:
    const std::atomic<bool>& fRefuseWrites;
    bool fHungUp = false;  // the radio's thread only
};
