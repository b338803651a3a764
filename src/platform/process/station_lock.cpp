#include "platform/process/station_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace darvent {

StationLock StationLock::take(const std::string& folder)
{
    // The folder's own descriptor, opened for reading only: flock() needs no write access,
    // and a lock file would need a folder that can be written. The lock belongs to the open
    // descriptor, so it ends with the process however the process ends.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return StationLock(-1, Outcome::Failed, std::strerror(errno));
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return StationLock(fd, Outcome::Held, {});
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return StationLock(-1, Outcome::HeldByAnother, {});
    return StationLock(-1, Outcome::Failed, std::strerror(error));
}

StationLock::StationLock(int fd, Outcome outcome, std::string error)
    : m_fd(fd), m_outcome(outcome), m_error(std::move(error))
{}

StationLock::StationLock(StationLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_outcome(other.m_outcome), m_error(std::move(other.m_error))
{}

StationLock& StationLock::operator=(StationLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_outcome = other.m_outcome;
        m_error = std::move(other.m_error);
    }
    return *this;
}

StationLock::~StationLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace darvent
