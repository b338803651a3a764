// One station per station folder: an exclusive lock on the folder itself, held while the
// process lives. Nothing is written into the folder, so a read-only folder locks as well.
#pragma once

#include <string>

namespace darvent {

class StationLock {
public:
    enum class Outcome {
        Held,          // this process has the folder
        HeldByAnother, // another process holds the lock on this folder
        Failed,        // the folder could not be locked at all; error() says why
    };

    // Tries once and never waits.
    static StationLock take(const std::string& folder);

    StationLock(StationLock&& other) noexcept;
    StationLock& operator=(StationLock&& other) noexcept;
    StationLock(const StationLock&) = delete;
    StationLock& operator=(const StationLock&) = delete;
    // Releases the lock (when held).
    ~StationLock();

    Outcome outcome() const { return m_outcome; }
    // The system's reason when the outcome is Failed, empty otherwise.
    const std::string& error() const { return m_error; }

private:
    StationLock(int fd, Outcome outcome, std::string error);

    int m_fd = -1;
    Outcome m_outcome = Outcome::Failed;
    std::string m_error;
};

} // namespace darvent
