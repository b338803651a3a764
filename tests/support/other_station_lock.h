// Another station holding a station folder: a forked child takes the folder's lock, says
// whether it got it, and waits until it is killed, as a station that crashes or is killed
// with SIGKILL ends. For the tests of the lock and of the installation check.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process/station_lock.h"

namespace darvent {

class OtherStationLock {
public:
    explicit OtherStationLock(const std::string& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const StationLock lock = StationLock::take(folder);
            const char outcome = lock.outcome() == StationLock::Outcome::Held ? 'H' : 'x';
            [[maybe_unused]] const auto ignored = ::write(ready[1], &outcome, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char outcome = 0;
        if (m_pid > 0 && ::read(ready[0], &outcome, 1) == 1)
            m_holds = outcome == 'H';
        ::close(ready[0]);
    }
    ~OtherStationLock() { kill(); }
    OtherStationLock(const OtherStationLock&) = delete;
    OtherStationLock& operator=(const OtherStationLock&) = delete;

    // The child took the lock and holds it.
    bool holds() const { return m_holds; }

    // Kills the child with SIGKILL; true once it has ended.
    bool kill()
    {
        if (m_pid <= 0)
            return false;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended;
    }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

} // namespace darvent
