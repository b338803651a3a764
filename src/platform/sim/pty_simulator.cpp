/*
 * Shuttles bytes between simulated devices and the master ends of two pseudo-terminals, blocking
 * nowhere but in one poll call. A service pass reads each master into the line's peer, advances
 * the peer to the current time, moves its output to a backlog and writes the backlog out. pollOnce
 * puts a wait between two such passes and takes its length from the peers' next due times. open
 * has to succeed first, since a line without a master is skipped.
 */
#include "platform/sim/pty_simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace darvent {

PtySimulator::PtySimulator(ControllerModel& model, std::function<std::int64_t()> nowMs)
    : m_model(model), m_nowMs(std::move(nowMs))
{
    m_lines[0].peer = &m_model;
}

PtySimulator::~PtySimulator()
{
    for (Line& line : m_lines) {
        if (line.master >= 0)
            ::close(line.master);
        if (line.slave >= 0)
            ::close(line.slave);
    }
}

bool PtySimulator::openLine(Line& line, std::string& error)
{
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetispeed(&raw, B57600);
    ::cfsetospeed(&raw, B57600);
    char name[256] = {};
    if (::openpty(&line.master, &line.slave, name, &raw, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Both ends are close-on-exec so that a program started from this process does not inherit
    // them. The master alone becomes non-blocking: the read loop in serviceLine ends on EAGAIN and
    // would hang without it.
    for (int fd : {line.master, line.slave})
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    ::fcntl(line.master, F_SETFL, ::fcntl(line.master, F_GETFL) | O_NONBLOCK);
    line.path = name;
    return true;
}

bool PtySimulator::open(std::string& error)
{
    // Lines already open are skipped, so a call after a failure tries just the ones still missing.
    for (Line& line : m_lines)
        if (line.master < 0 && !openLine(line, error))
            return false;
    return true;
}

void PtySimulator::serviceLine(Line& line, std::int64_t nowMs)
{
    if (line.master < 0)
        return;

    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::read(line.master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EAGAIN: nothing more; EIO: the other end is gone for now
        if (line.peer)
            line.peer->receive(buffer, static_cast<std::size_t>(n), nowMs);
    }

    if (line.peer) {
        line.peer->advance(nowMs);
        while (line.peer->pendingOutput() > 0) {
            const std::size_t n = line.peer->readOutput(buffer, sizeof buffer);
            // With 4000 bytes held, room is 96: of 200 new bytes 96 are kept and 104 dropped. The
            // peer is drained even when room is 0.
            const std::size_t room = kWriteBacklog - std::min(kWriteBacklog, line.backlog.size());
            line.backlog.insert(line.backlog.end(), buffer, buffer + std::min(n, room));
        }
    }
    while (!line.backlog.empty()) {
        const ssize_t n = ::write(line.master, line.backlog.data(), line.backlog.size());
        if (n <= 0)
            break;
        line.backlog.erase(line.backlog.begin(), line.backlog.begin() + n);
    }
}

void PtySimulator::service()
{
    const std::int64_t now = m_nowMs();
    for (Line& line : m_lines)
        serviceLine(line, now);
}

short PtySimulator::pollOnce(int extraFd, int maxWaitMs)
{
    service();

    const std::int64_t now = m_nowMs();
    std::int64_t wait = std::max(0, maxWaitMs);
    for (const Line& line : m_lines) {
        if (!line.peer)
            continue;
        const std::int64_t due = line.peer->nextDueMs();
        // A peer due in 12 ms cuts a wait of 50 to 12; one that is overdue makes it 0, never
        // negative, which poll would take as endless.
        if (due != SimLinePeer::kNothingDue)
            wait = std::min(wait, std::max<std::int64_t>(0, due - now));
    }

    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    for (const Line& line : m_lines) {
        if (line.master < 0)
            continue;
        fds[count].fd = line.master;
        // POLLOUT is asked for only while bytes are held back, because a writable terminal would
        // otherwise end every wait at once.
        fds[count].events = static_cast<short>(POLLIN | (line.backlog.empty() ? 0 : POLLOUT));
        ++count;
    }
    const nfds_t extraSlot = count;
    if (extraFd >= 0) {
        fds[count].fd = extraFd;
        fds[count].events = POLLIN;
        ++count;
    }
    const int ready = ::poll(fds.data(), count, static_cast<int>(wait));

    service();
    return (ready > 0 && extraFd >= 0) ? fds[extraSlot].revents : 0;
}

} // namespace darvent
