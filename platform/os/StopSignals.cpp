#include "platform/os/StopSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> gWriteEnd{-1};

extern "C" void onStopSignal(int signal)
{
    // Only what is safe in a handler: one write, errno kept for the code it interrupted.
    const int saved = errno;
    const int fd = gWriteEnd.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (gWriteEnd.load() >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    fRead = fds[0];
    gWriteEnd.store(fds[1]);
    fNotifier = std::make_unique<QSocketNotifier>(fRead, QSocketNotifier::Read);
    connect(fNotifier.get(), &QSocketNotifier::activated, this, &StopSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (fRead < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    fNotifier.reset();
    const int writeEnd = gWriteEnd.exchange(-1);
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
