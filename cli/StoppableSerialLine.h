// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passes every call to a real line until a stop is asked for; from then on writes and
// reads fail at once, so a command ends within one read and the port is given back.
#include "platform/serial/ForwardingSerialLine.h"

#include <functional>
#include <memory>

class StoppableSerialLine : public ForwardingSerialLine {
public:
    StoppableSerialLine(std::unique_ptr<ISerialLine> inner, std::function<bool()> stopRequested)
        : ForwardingSerialLine(std::move(inner)), fStop(std::move(stopRequested))
    {
    }

    bool open(const QString& path) override { return !fStop() && ForwardingSerialLine::open(path); }
    bool write(const quint8* data, int count, int* written) override
    {
        *written = 0;
        return !fStop() && ForwardingSerialLine::write(data, count, written);
    }
    ReadOutcome read(quint8* buffer, int count, int* got) override
    {
        *got = 0;
        return fStop() ? ReadOutcome::TimedOut : ForwardingSerialLine::read(buffer, count, got);
    }
    void sleep(int milliseconds) override
    {
        if (!fStop())
            ForwardingSerialLine::sleep(milliseconds);
    }

private:
    std::function<bool()> fStop;
};
