// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The master side of a pseudo-terminal, and a stable path to its slave side.
// The path is a symlink in a private directory; it is re-pointed when the master is
// reopened, so the serial side can open the same name again after a hang-up. The line
// is raw from the start, as a serial line is.
#include <QString>

namespace civsim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // The private directory and the link's name, unique to this instance.
    bool prepare(QString* error);
    // A new master; the link then points to its slave.
    bool open(QString* error);
    // Removes the link, then closes the master: every open slave sees a hang-up.
    void close();
    // close(), and the private directory goes too.
    void remove();

    // Switches the terminal's exclusive use off, which a client that died left on.
    void releaseExclusive();

    bool isOpen() const { return fMaster >= 0; }
    int masterFd() const { return fMaster; }
    QString directory() const { return fDirectory; }
    QString linkPath() const { return fLinkPath; }
    QString slavePath() const { return fSlavePath; }

private:
    QString fDirectory;
    QString fLinkPath;
    QString fSlavePath;
    int fMaster = -1;
    int fHeldSlave = -1;
};

}  // namespace civsim
