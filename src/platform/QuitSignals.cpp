/*
 * Turns quit signals into a Qt signal. The handler marks s_pending and writes the signal number to
 * one end of a socket pair; the notifier on the other end wakes the event loop, where readSignal
 * may run ordinary code. The descriptors and the flag are process-wide, so a single object owns
 * them at a time.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end is used by the handler, which may only call async-signal-safe functions.
int s_fds[2] = { -1, -1 };
volatile sig_atomic_t s_pending = 0;

constexpr std::array<int, 3> kSignals { SIGTERM, SIGINT, SIGHUP };

extern "C" void onQuitSignal(int signalNumber)
{
    if (s_pending) {
        // Asked again before the first request was handled: end now, as the default would.
        std::signal(signalNumber, SIG_DFL);
        // The signal is blocked while its handler runs, so the raised one takes effect when this
        // returns.
        std::raise(signalNumber);
        return;
    }
    s_pending = 1;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The write end is non-blocking: a full socket loses the byte instead of hanging the handler.
    [[maybe_unused]] const ssize_t written = ::write(s_fds[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    // A second object stays uninstalled, so its destructor leaves the first one's sockets and
    // handlers alone.
    if (s_fds[0] >= 0)
        return; // one per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0)
        return;
    ::fcntl(s_fds[1], F_SETFL, ::fcntl(s_fds[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(s_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    m_installed = true;
}

QuitSignals::~QuitSignals()
{
    if (!m_installed)
        return;
    // Handlers go first, so none can write to a closed descriptor; the notifier goes before the
    // descriptor it watches.
    for (int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    // Back to -1, so that a later object can install again.
    s_fds[0] = s_fds[1] = -1;
    s_pending = 0;
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(s_fds[0], &byte, 1) == 1)
        emit quitRequested(byte);
}
