// A small file system of its own for tests of full disks: a tmpfs of a given
// size mounted on a fresh temporary folder. Mounting needs root (or a user namespace); where
// the machine does not allow it, ok() is false and the test says why it skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace darvent {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes)
    {
        char pattern[] = "/tmp/small-disk-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            m_reason = std::strerror(errno);
            return;
        }
        m_path = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_reason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    const std::string& whyNot() const { return m_reason; }
    const std::filesystem::path& path() const { return m_path; }

    // Remounts with other options, such as "size=65536" to make room.
    bool remount(const std::string& options)
    {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_reason;
};

} // namespace darvent
