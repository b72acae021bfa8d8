// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passes every call to a real line and writes each frame sent and each reply read,
// as hex with a time stamp, to a text stream: a line at a time under `lock` when one is
// given, as the line runs on a thread of its own beside others writing to the stream.
#include "platform/serial/ForwardingSerialLine.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTextStream>

#include <memory>

class TracingSerialLine : public ForwardingSerialLine {
public:
    TracingSerialLine(std::unique_ptr<ISerialLine> inner, QTextStream& trace, QMutex* lock = nullptr);

    bool open(const QString& path) override;
    bool write(const quint8* data, int count, int* written) override;
    ReadOutcome read(quint8* buffer, int count, int* got) override;

private:
    void line(const QString& what);

    QTextStream& fTrace;
    QMutex* fLock;
    QElapsedTimer fClock;
};
