/*
 * SIGINT, SIGTERM and SIGHUP become Quit signals. The handler writes the signal number as one byte
 * to one end of a socket pair, and a notifier on the other end reads the bytes and emits Quit for
 * each. If the pair cannot be made, no handler is installed and Quit never fires. The destructor
 * restores the default handlers before closing the pair, so no handler writes to a closed
 * descriptor.
 */
#include "server/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the notifier reads it on the main thread.
int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int number)
{
    // These signal numbers are small enough to fit in one byte.
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0)
        return;
    fNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The socket is non-blocking, so this drains every pending byte and ends without waiting;
        // several signals behind one wake-up each emit Quit.
        while (::read(gPipe[0], &byte, 1) == 1)
            emit Quit(static_cast<unsigned char>(byte));
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

TQuitSignals::~TQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    delete fNotifier;
    for (int& fd : gPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
