// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/RadioLine.h"

RadioLine::RadioLine(std::unique_ptr<ISerialLine> line, const std::atomic<bool>& refuseWrites)
    : ForwardingSerialLine(std::move(line)), fRefuseWrites(refuseWrites)
{
}

bool RadioLine::open(const QString& path)
{
    fHungUp = false;
    return ForwardingSerialLine::open(path);
}

void RadioLine::close()
{
    // A hang-up is news only while the port it hit is still taken to be open.
    fHungUp = false;
    ForwardingSerialLine::close();
}

bool RadioLine::write(const quint8* data, int count, int* written)
{
    if (fRefuseWrites) {
        if (written)
            *written = 0;
        return false;
    }
    return ForwardingSerialLine::write(data, count, written);
}

ReadOutcome RadioLine::read(quint8* buffer, int count, int* got)
{
    const ReadOutcome outcome = ForwardingSerialLine::read(buffer, count, got);
    if (outcome == ReadOutcome::HungUp)
        fHungUp = true;
    return outcome;
}
