// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: message boxes answered at once, and a window whose only
// serial port is a simulated transceiver on a pseudo-terminal.
#include "link/CIVPort.h"
#include "radio/Radio.h"
#include "window/CIVSelect.h"
#include "sim/SimulatedTransceiver.h"
#include "tests/support/FakeMessageBoxes.h"
#include "tests/support/OnRadio.h"

#include <QCoroTask>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Waits, with Qt's events running, until no operator's handler runs or waits.
bool Settle(const TCIVControl& w, int ms = 20000);
// Runs a handler or query called directly to its end; its exception reaches the caller.
template <class T>
T Finish(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
// A window over a fixed list of port names (no transceiver behind them).
std::unique_ptr<TCIVControl> MakeWindow(const QStringList& ports, std::shared_ptr<FakeMessageBoxes> boxes);

class SimWindow {
public:
    explicit SimWindow(civsim::Options options = {});
    ~SimWindow();

    bool started() const { return fStarted; }
    template <class T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // A real mouse click, so the handler runs through its slot and guard; returns when
    // the handlers it started have finished.
    void click(const char* name) const;
    void click(QPushButton* b) const;
    QString text(const char* name) const;
    bool timerOn() const;
    // Connect, and forget what it took.
    bool connect();
    QStringList frames() const { return sim.frameLog(); }

    civsim::SimulatedTransceiver sim;
    std::shared_ptr<FakeMessageBoxes> boxes = std::make_shared<FakeMessageBoxes>();
    std::unique_ptr<TCIVControl> window;

private:
    bool fStarted = false;
};

// Switches the simulator silent as soon as its log holds `frames` frames. The simulator
// answers a frame under the same lock under which it logs it, so that frame still gets its
// reply and the next one meets the silence. Raise the link's read wait so the next frame
// cannot arrive before the switch.
class SilenceAfter {
public:
    SilenceAfter(civsim::SimulatedTransceiver& sim, int frames);
    ~SilenceAfter();
    bool switched() const { return fSwitched; }

private:
    std::atomic<bool> fSwitched{false};  // before the thread that sets it
    std::thread fThread;
};

// Hex text of a frame the link sends: FE FE 94 E0, the body, FD.
QString Frame(const QString& body);
// The commands of the frames the controller sent ("03", "140A", "160202"), FE FE 94 E0
// and FD left out.
QStringList Commands(const QStringList& frames);
// Waits, with Qt's events running, until done() or the time is up; then done().
bool WaitFor(const std::function<bool()>& done, int ms = 5000);
