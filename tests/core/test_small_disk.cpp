// The small disk of the full-disk tests: a test process that dies with its disk mounted
// leaves no mount on the machine, and the namespace that allows an ordinary user to mount
// does not let that user write past the modes of the user's own files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "small_disk.h"

namespace darvent {
namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a forked process as `uid` (root may take any, others only their own) and
// returns the line it wrote; the body ends the process itself, SIGKILL included.
std::string inChild(uid_t uid, const std::function<void(int out)>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (uid != ::geteuid()) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
            // As a user's own process is: changing users made this one's /proc files root's.
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        body(pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

void say(int out, const std::string& text)
{
    [[maybe_unused]] const auto written = ::write(out, text.data(), text.size());
}

// The mount points this process sees.
std::vector<std::string> mountPoints()
{
    std::vector<std::string> points;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        points.push_back(point);
    }
    return points;
}

bool mounted(const std::string& path)
{
    for (const auto& point : mountPoints())
        if (point == path)
            return true;
    return false;
}

// Root checks its own way and an ordinary user's; an ordinary user only its own.
std::vector<uid_t> users()
{
    return ::geteuid() == 0 ? std::vector<uid_t>{0, kNobody} : std::vector<uid_t>{::geteuid()};
}

TEST(SmallDisk, ProcessKilledWithItsDiskMountedLeavesNoMountAndItsFolderIsSweptAway)
{
    for (const uid_t uid : users()) {
        SCOPED_TRACE("uid " + std::to_string(uid));
        const std::string said = inChild(uid, [](int out) {
            SmallDisk disk(64 * 1024);
            say(out, disk.ok() ? disk.path().string() : "skip: " + disk.whyNot());
            ::close(out);
            ::kill(::getpid(), SIGKILL);
        });
        if (said.rfind("skip: ", 0) == 0) {
            std::cout << "uid " << uid << " cannot mount: " << said << "\n";
            continue;
        }
        ASSERT_EQ(said.rfind(SmallDisk::kPrefix, 0), 0u) << said;
        EXPECT_FALSE(mounted(said)) << said << " is still mounted after its process died";
        SmallDisk::sweepLeftovers();
        EXPECT_FALSE(mounted(said));
        EXPECT_FALSE(std::filesystem::exists(said)) << said;
    }
}

TEST(SmallDisk, MountOfAProcessWithOtherThreadsIsUnmountedByTheNextDiskAfterACrash)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an ordinary user mounts only in a namespace of its own, which a process with threads "
                        "cannot enter";
    const std::string said = inChild(0, [](int out) {
        std::thread idle([] { ::pause(); });
        SmallDisk disk(64 * 1024);
        say(out, disk.ok() ? disk.path().string() : "skip: " + disk.whyNot());
        ::close(out);
        ::kill(::getpid(), SIGKILL);
    });
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said;
    ASSERT_EQ(said.rfind(SmallDisk::kPrefix, 0), 0u) << said;
    // With a thread running, the child mounted in the namespace it had: this process's.
    ASSERT_TRUE(mounted(said)) << said;
    const SmallDisk next(64 * 1024);
    EXPECT_FALSE(mounted(said)) << said;
    EXPECT_FALSE(std::filesystem::exists(said)) << said;
}

TEST(SmallDisk, OrdinaryUserBesideADiskStillCannotWriteAReadOnlyFileOfItsOwn)
{
    const uid_t uid = ::geteuid() == 0 ? kNobody : ::geteuid();
    const std::string probe = "/tmp/darvent-small-disk-probe-" + std::to_string(::getpid());
    const std::string said = inChild(uid, [&probe](int out) {
        const int created = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0444);
        if (created < 0) {
            say(out, "skip: cannot create the probe file");
            return;
        }
        ::close(created);
        SmallDisk disk(64 * 1024);
        if (!disk.ok()) {
            say(out, "skip: " + disk.whyNot());
            return;
        }
        const int fd = ::open(probe.c_str(), O_WRONLY);
        say(out, fd >= 0 ? "writable" : "refused");
    });
    ::unlink(probe.c_str());
    if (said.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << said;
    EXPECT_EQ(said, "refused");
}

} // namespace
} // namespace darvent
