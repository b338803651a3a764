// A small file system of its own for tests of full disks: a tmpfs of a given size mounted on a
// fresh temporary folder, in a mount namespace private to the test process where the machine
// allows one, so that a test that crashes takes its mount with it.
//
// Root gets a mount namespace of its own; an ordinary user a user namespace with it (mapped to
// the same user and group). A process that already runs other threads cannot move into new
// namespaces as a whole: root then mounts in the machine's namespace, and every SmallDisk first
// unmounts what processes that no longer run left under its prefix. Where nothing of this is
// allowed, ok() is false and the test says why it skips.
#pragma once

#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace darvent {

class SmallDisk {
public:
    // Mount points are kPrefix + "<pid of the test process>-XXXXXX".
    static constexpr const char* kPrefix = "/tmp/darvent-small-disk-";

    explicit SmallDisk(std::size_t bytes)
    {
        sweepLeftovers();
        std::string why;
        const Mounts mounts = enterPrivateMounts(why);
        if (mounts == Mounts::Broken) {
            m_reason = why;
            return;
        }
        const std::string pattern = kPrefix + std::to_string(::getpid()) + "-XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        if (::mkdtemp(path.data()) == nullptr) {
            m_reason = std::strerror(errno);
            return;
        }
        m_path = path.data();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_reason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            if (mounts == Mounts::Machine)
                m_reason += " (" + why + ")";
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

    // Remounts with other options, such as "size=65536" to make room, or flags such as
    // MS_RDONLY (without it, a remount makes the disk writable again).
    bool remount(const std::string& options, unsigned long flags = 0)
    {
        return ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
    }

    // The process the folder was made for, from its name; 0 when the name is not one of ours.
    static pid_t ownerOf(const std::string& path)
    {
        const std::string prefix = kPrefix;
        if (path.compare(0, prefix.size(), prefix) != 0)
            return 0;
        const std::string rest = path.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find('/') != std::string::npos)
            return 0;
        for (std::size_t i = 0; i < dash; ++i)
            if (rest[i] < '0' || rest[i] > '9')
                return 0;
        return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
    }

    // Unmounts and removes the folders of test processes that no longer run: a crash in the
    // machine's namespace leaves its mount, one in a private namespace its empty folder.
    static void sweepLeftovers()
    {
        std::ifstream mounts("/proc/self/mountinfo");
        for (std::string line; std::getline(mounts, line);) {
            std::istringstream fields(line);
            std::string id, parent, device, root, point;
            fields >> id >> parent >> device >> root >> point;
            if (gone(ownerOf(point)))
                ::umount2(point.c_str(), MNT_DETACH);
        }
        std::error_code ec;
        for (std::filesystem::directory_iterator it("/tmp", ec), end; !ec && it != end; it.increment(ec))
            if (gone(ownerOf(it->path().string())))
                ::rmdir(it->path().c_str());
    }

private:
    // Where the mounts go: a namespace of the process's own, the machine's, or nowhere (a user
    // namespace entered but not set up: mounting there would give files of nobody's).
    enum class Mounts { Private, Machine, Broken };

    static bool gone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

    static int threadCount()
    {
        std::error_code ec;
        int n = 0;
        for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }

    static bool writeFile(const char* path, const std::string& text)
    {
        std::ofstream out(path);
        out << text;
        out.flush();
        return static_cast<bool>(out);
    }

    // Keeps only CAP_SYS_ADMIN, for the mount calls: the full set a new user namespace grants
    // would let the process write past the modes of its own files, which other tests rely on.
    static bool keepOnlySysAdmin()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective = CAP_TO_MASK(CAP_SYS_ADMIN);
        data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted = CAP_TO_MASK(CAP_SYS_ADMIN);
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    // Moves the whole process into a mount namespace of its own, once; the reason when not.
    static Mounts enterPrivateMounts(std::string& why)
    {
        // By pid: a child forked after the move has its parent's namespace, not one of its own.
        static pid_t enteredBy = 0;
        if (enteredBy == ::getpid())
            return Mounts::Private;
        if (threadCount() > 1) {
            why = "the process already runs other threads";
            return Mounts::Machine;
        }
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid == 0) {
            if (::unshare(CLONE_NEWNS) != 0) {
                why = std::string("no mount namespace: ") + std::strerror(errno);
                return Mounts::Machine;
            }
        } else {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                why = std::string("no user namespace: ") + std::strerror(errno);
                return Mounts::Machine;
            }
            if (!writeFile("/proc/self/setgroups", "deny") ||
                !writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1") ||
                !keepOnlySysAdmin()) {
                why = "the user namespace could not be set up";
                return Mounts::Broken;
            }
        }
        // Mounts made here must not reach the machine's namespace through shared propagation.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) {
            why = std::string("mounts stay shared: ") + std::strerror(errno);
            return Mounts::Broken;
        }
        enteredBy = ::getpid();
        return Mounts::Private;
    }

    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_reason;
};

} // namespace darvent
