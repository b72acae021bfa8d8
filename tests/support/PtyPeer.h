// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The far end of a pseudo-terminal, scripted by a test: a thread on the master side
// reads each frame (bytes up to FD) the serial side sends and writes back whatever the
// responder returns. The slave side is left as the kernel makes it (cooked), so the
// serial side has to set up the raw line itself for frames to pass unchanged.
//
// The slave is reached through a symbolic link of its own (unique per peer and process)
// that survives a hang-up: comeBack() points it at the new slave device.
#include "sim/PtyPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace civtest {

class PtyPeer {
public:
    // Returns the bytes to send back for one frame; empty: no answer.
    using Responder = std::function<QByteArray(const QByteArray& frame)>;

    explicit PtyPeer(Responder responder = {});
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool start(QString* error = nullptr);
    QString linkPath() const { return fPort.linkPath(); }
    QString slavePath() const;
    QString directory() const { return fPort.directory(); }

    void setResponder(Responder responder);
    // Bytes sent without being asked.
    void send(const QByteArray& bytes);

    // The master closes: the serial side sees its line hang up. The link is removed.
    void hangUp();
    // Instead of answering the next frame, the master closes.
    void hangUpOnNextFrame();
    bool isUp() const;
    // A new master and slave, and the link pointed at the new slave.
    bool comeBack(QString* error = nullptr);

    QList<QByteArray> frames() const;
    void clearFrames();
    bool waitForFrames(int count, int timeoutMs) const;

private:
    bool openPty(QString* error);
    void closePty();
    void run(int master, int wake);

    Responder fResponder;
    civsim::PtyPort fPort;
    int fWake[2] = {-1, -1};
    std::thread fThread;
    bool fHangUpOnNextFrame = false;
    mutable std::mutex fMutex;
    mutable std::condition_variable fFramesChanged;
    QList<QByteArray> fFrames;
};

}  // namespace civtest
