// The termination signals on POSIX systems: the handler writes the signal's number into a
// socket pair (write() is async-signal-safe; almost nothing else is), and a QSocketNotifier on
// the other end hands it to the event loop.
#include "platform/platform.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::platform {

namespace {

// A log-out or a closed terminal (SIGHUP) ends the program as SIGTERM and Ctrl+C do.
constexpr int handled_signals[] = {SIGTERM, SIGINT, SIGHUP};

int signal_socket[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop
struct sigaction previous_actions[std::size(handled_signals)];

// Async-signal-safe: one write, errno left as it was.
void on_signal(int signal_number)
{
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(signal_socket[0], &byte, 1);
    errno = saved_errno;
}

[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string("cannot handle termination signals: ") + what + ": " + std::strerror(errno));
}

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (signal_socket[0] >= 0)
        throw std::runtime_error("cannot handle termination signals: they are handled already");
    // Flags set apart, not as SOCK_CLOEXEC | SOCK_NONBLOCK, which are Linux's and the BSDs'
    // but not macOS's. Non-blocking, so that the handler never waits on a full socket and the
    // reader stops when it is empty; closed on exec, so that the player does not inherit it.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_socket) != 0)
        fail("socketpair");
    for (const int end : signal_socket) {
        if (::fcntl(end, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK) != 0) {
            const int reason = errno;
            restore(0);
            errno = reason;
            fail("fcntl");
        }
    }

    notifier_ = new QSocketNotifier(signal_socket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::read_signal);

    struct sigaction action { };
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
        const int number = handled_signals[i];
        if (::sigaction(number, &action, &previous_actions[i]) != 0) {
            const int reason = errno;
            restore(i);
            errno = reason;
            fail("sigaction");
        }
        // Started with it ignored (nohup for SIGHUP, a shell's background job for SIGINT):
        // whoever started the program asked for it to outlive that, so it stays ignored.
        if (number != SIGTERM && previous_actions[i].sa_handler == SIG_IGN)
            ::sigaction(number, &previous_actions[i], nullptr);
    }
}

TerminationSignals::~TerminationSignals() { restore(std::size(handled_signals)); }

// The handlers set before `installed` return, and the socket pair goes.
void TerminationSignals::restore(std::size_t installed)
{
    for (std::size_t i = 0; i < installed; ++i)
        ::sigaction(handled_signals[i], &previous_actions[i], nullptr);
    delete notifier_;
    notifier_ = nullptr;
    ::close(signal_socket[0]);
    ::close(signal_socket[1]);
    signal_socket[0] = signal_socket[1] = -1;
}

void TerminationSignals::read_signal()
{
    unsigned char byte = 0;
    while (::read(signal_socket[1], &byte, 1) == 1)
        emit received(byte);
}

}  // namespace velmora::platform
