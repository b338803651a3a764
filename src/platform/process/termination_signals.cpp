#include "platform/process/termination_signals.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace darvent {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Written by the destructor to end the reader; no signal has number 0.
constexpr char kStopReader = 0;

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

// Waits for the first byte: a signal's number, handed to the event loop, or the stop.
void readFirstSignal(int socket, QObject* receiver, const std::function<void(int)>* beginEnd)
{
    // The handlers run on the other threads, never in the middle of this one's wait.
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : kSignals)
        sigaddset(&mask, signal);
    ::pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    char byte = kStopReader;
    ssize_t got = 0;
    do
        got = ::read(socket, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1 || byte == kStopReader)
        return;
    const int signal = static_cast<unsigned char>(byte);
    QMetaObject::invokeMethod(
        receiver,
        [beginEnd, signal] {
            if (*beginEnd)
                (*beginEnd)(signal);
        },
        Qt::QueuedConnection);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> beginEnd) : m_beginEnd(std::move(beginEnd))
{
    if (g_socket[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_socket) != 0)
        return;
    g_ending = false;
    m_receiver = std::make_unique<QObject>();
    try {
        m_reader = std::thread(readFirstSignal, g_socket[0], m_receiver.get(), &m_beginEnd);
    } catch (const std::system_error&) {
        ::close(g_socket[0]);
        ::close(g_socket[1]);
        g_socket[0] = g_socket[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_reader.joinable())
        return;
    // After a signal the reader has already ended or is about to; the stop byte is then left
    // unread. The receiver goes only after the reader, so nothing is handed to a dead one.
    [[maybe_unused]] const auto ignored = ::write(g_socket[1], &kStopReader, 1);
    m_reader.join();
    m_receiver.reset();
    if (g_ending)
        return; // the handlers keep waiting for the end; the socket closes with the process
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::close(g_socket[0]);
    ::close(g_socket[1]);
    g_socket[0] = g_socket[1] = -1;
}

} // namespace darvent
