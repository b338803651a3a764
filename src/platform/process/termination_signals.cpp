#include "platform/process/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace darvent {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_socket[2] = {-1, -1};
std::atomic<bool> g_ending{false};
struct sigaction g_previous[std::size(kSignals)];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onTerminationSignal(int signal)
{
    // Service managers and `timeout` send a second signal while the first is being handled;
    // the orderly end ends the process, so every signal after the first only waits for it.
    if (g_ending.exchange(true))
        return;
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto ignored = ::write(g_socket[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> beginEnd) : m_beginEnd(std::move(beginEnd))
{
    if (g_socket[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_socket) != 0)
        return;
    g_ending = false;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    m_notifier = std::make_unique<QSocketNotifier>(g_socket[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char signal = 0;
        [[maybe_unused]] const auto ignored = ::read(g_socket[0], &signal, 1);
        m_notifier->setEnabled(false);
        if (m_beginEnd)
            m_beginEnd(static_cast<unsigned char>(signal));
    });
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    m_notifier.reset();
    if (g_ending)
        return; // the handlers keep waiting for the end; the socket closes with the process
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::close(g_socket[0]);
    ::close(g_socket[1]);
    g_socket[0] = g_socket[1] = -1;
}

} // namespace darvent
