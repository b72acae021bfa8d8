// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/StopSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every signal whose default action ends the program and that a user or a service manager
// sends on purpose: each ends it the same way, releasing what it holds first.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
// The write ends of the live instances' pipes; -1 marks a free slot.
constexpr int kSlots = 4;
std::atomic<int> gWriteEnds[kSlots] = {-1, -1, -1, -1};
std::atomic<int> gInstances{0};

void setHandlers(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

extern "C" void onStopSignal(int signal)
{
    // Only what is safe in a handler: a write to each pipe, errno kept for the code it interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    for (const std::atomic<int>& slot : gWriteEnds) {
        const int fd = slot.load();
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
        }
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    for (int i = 0; i < kSlots && fSlot < 0; ++i) {
        int expected = -1;
        if (gWriteEnds[i].compare_exchange_strong(expected, fds[1]))
            fSlot = i;
    }
    if (fSlot < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    fRead = fds[0];
    fNotifier = std::make_unique<QSocketNotifier>(fRead, QSocketNotifier::Read);
    connect(fNotifier.get(), &QSocketNotifier::activated, this, &StopSignals::onReadable);
    if (gInstances.fetch_add(1) == 0)
        setHandlers(onStopSignal);
}

StopSignals::~StopSignals()
{
    if (fRead < 0)
        return;
    if (gInstances.fetch_sub(1) == 1)
        setHandlers(SIG_DFL);
    fNotifier.reset();
    const int writeEnd = gWriteEnds[fSlot].exchange(-1);
    ::close(writeEnd);
    ::close(fRead);
}

void StopSignals::onReadable()
{
    unsigned char number = 0;
    while (::read(fRead, &number, 1) == 1) {
        fLast = number;
        emit received(number);
    }
}
