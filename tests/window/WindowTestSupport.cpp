// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/window/WindowTestSupport.h"

#include "platform/serial/PortRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

std::unique_ptr<TCIVControl> MakeWindow(const QStringList& ports, std::shared_ptr<FakeMessageBoxes> boxes)
{
    // The registry lists exactly the given names. The third service is left default-constructed.
    return std::make_unique<TCIVControl>(nullptr,
                                         TCIVControlServices{std::make_shared<ListPortRegistry>(ports), boxes, {}});
}

SimWindow::SimWindow(civsim::Options options) : sim(std::move(options))
{
    // When the simulator fails to start, the window is built with no ports at all, and tests find
    // this through started().
    fStarted = sim.start();
    window = MakeWindow(fStarted ? QStringList{sim.portPath()} : QStringList{}, boxes);
}

SimWindow::~SimWindow()
{
    // The window first: it stops its timer and closes the port before the far end goes.
    window.reset();
    sim.stop();
}

void SimWindow::click(const char* name) const
{
    click(button(name));
}

void SimWindow::click(QPushButton* b) const
{
    // A missing button means no click, but the window is still settled.
    if (b)
        QTest::mouseClick(b, Qt::LeftButton);
    Settle(*window);
}

bool Settle(const TCIVControl& w, int ms)
{
    // Processes events in slices of up to 5 ms until no handler is working or `ms` has passed.
    // Returns whether the window became idle.
    QDeadlineTimer deadline(ms);
    while (w.Working() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !w.Working();
}

QString SimWindow::text(const char* name) const
{
    if (auto* l = child<QLabel>(name))
        return l->text();
    if (auto* e = child<QLineEdit>(name))
        return e->text();
    if (auto* c = child<QComboBox>(name))
        return c->currentText();
    if (auto* b = child<QPushButton>(name))
        return b->text();
    // A missing control yields a text naming it, so a comparison fails with a readable message
    // instead of an empty string.
    return QStringLiteral("<no control %1>").arg(QString::fromLatin1(name));
}

bool SimWindow::timerOn() const
{
    auto* t = child<QTimer>("Timer1");
    return t && t->isActive();
}

bool SimWindow::connect()
{
    click("OpenBtn");
    // The log is cleared after the Open click, so later checks see only the frames sent after
    // connecting.
    sim.clearLog();
    // Counts as success only when the window is connected and no message box was shown.
    return window->IAmConnected() && boxes->none();
}

SilenceAfter::SilenceAfter(civsim::SimulatedTransceiver& sim, int frames)
    : fThread([this, &sim, frames] {
          // Waits at most 10 s for the frames. If they never arrive, silence is not switched on
          // and switched() stays false.
          if (sim.waitForFrames(frames, 10000)) {
              sim.setFault(civsim::Fault::Silence, true);
              fSwitched = true;
          }
      })
{
}

SilenceAfter::~SilenceAfter()
{
    // Joining can block until the thread's 10 s wait for frames runs out.
    if (fThread.joinable())
        fThread.join();
}

QString Frame(const QString& body)
{
    return QStringLiteral("FEFE94E0") + body + QStringLiteral("FD");
}

QStringList Commands(const QStringList& frames)
{
    QStringList commands;
    for (QString f : frames) {
        // Leading FE pairs are stripped, then frames addressed 94 from E0 and ending in FD are
        // kept. Example: "FEFE94E003FD" becomes "94E003FD" and yields "03", while any other frame
        // is dropped.
        while (f.startsWith(QLatin1String("FE")))
            f.remove(0, 2);
        if (f.startsWith(QLatin1String("94E0")) && f.endsWith(QLatin1String("FD")))
            commands << f.mid(4, f.size() - 6);
    }
    return commands;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // qWait(10) lets events run between checks. done() is asked once more after the deadline, so a
    // condition met at the last moment still counts.
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}
