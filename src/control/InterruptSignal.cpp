#include "control/InterruptSignal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sandlark {

namespace {

// A signal handler can reach nothing but this: the write end of the pipe that wakes the event loop.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
struct sigaction previous {};

extern "C" void onInterrupt(int)
{
    const char byte = 1;
    // Nothing to do when the pipe is full: a wake-up is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
}

} // namespace

InterruptSignal::InterruptSignal(QObject* parent) : QObject(parent)
{
    int ends[2];
    if (writeEnd >= 0 || ::pipe(ends) != 0)
        return;
    for (const int end : ends) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previous);
    m_notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        Q_EMIT interrupted();
    });
}

InterruptSignal::~InterruptSignal()
{
    if (!m_notifier)
        return;
    m_notifier.reset();
    ::sigaction(SIGINT, &previous, nullptr);
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = -1;
    writeEnd = -1;
}

} // namespace sandlark
