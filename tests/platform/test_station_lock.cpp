// The lock of a station folder: taken on the folder itself without writing into it (so a
// read-only folder locks too), refused while another holder has it, free once that holder's
// descriptor or process is gone, and a folder that cannot be locked says why.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/small_disk.h"
#include "platform/process/station_lock.h"
#include "support/other_station_lock.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;
using Outcome = StationLock::Outcome;

bool isEmpty(const fs::path& folder) { return fs::directory_iterator(folder) == fs::directory_iterator(); }

class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/station-lock-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        fs::permissions(m_path, fs::perms::owner_all);
        fs::remove_all(m_path);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(StationLock, TakingItWritesNothingIntoTheFolder)
{
    TempFolder folder;
    const StationLock lock = StationLock::take(folder.path());
    EXPECT_EQ(lock.outcome(), Outcome::Held);
    EXPECT_TRUE(lock.error().empty());
    EXPECT_TRUE(isEmpty(folder.path()));
}

TEST(StationLock, ReadOnlyFolderIsLockedAndStillRefusesASecondHolder)
{
    // A file system mounted read-only stops root too; where mounting is not allowed, an
    // ordinary user is stopped by the folder's mode.
    SmallDisk disk(64 * 1024);
    TempFolder plain;
    fs::path folder;
    if (disk.ok()) {
        ASSERT_EQ(::mount("tmpfs", disk.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        folder = disk.path();
    } else if (::geteuid() != 0) {
        fs::permissions(plain.path(), fs::perms::owner_read | fs::perms::owner_exec);
        folder = plain.path();
    } else {
        GTEST_SKIP() << disk.whyNot() << " (TakingItWritesNothingIntoTheFolder covers the rule)";
    }
    ASSERT_FALSE(std::ofstream(folder / "probe")) << "the folder can still be written";

    const StationLock first = StationLock::take(folder);
    EXPECT_EQ(first.outcome(), Outcome::Held) << first.error();
    const StationLock second = StationLock::take(folder);
    EXPECT_EQ(second.outcome(), Outcome::HeldByAnother) << second.error();
    EXPECT_TRUE(isEmpty(folder));
}

TEST(StationLock, SecondHolderIsRefusedUntilTheFirstDescriptorCloses)
{
    TempFolder folder;
    std::optional<StationLock> first = StationLock::take(folder.path());
    ASSERT_EQ(first->outcome(), Outcome::Held);
    EXPECT_EQ(StationLock::take(folder.path()).outcome(), Outcome::HeldByAnother);
    // Moving the lock keeps it; only the end of its last owner releases it.
    StationLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(StationLock::take(folder.path()).outcome(), Outcome::HeldByAnother);
    moved = StationLock::take(folder.path()); // the old one closes as the new one is refused
    EXPECT_EQ(moved.outcome(), Outcome::HeldByAnother);
    EXPECT_EQ(StationLock::take(folder.path()).outcome(), Outcome::Held);
}

TEST(StationLock, LockOfAnotherProcessEndsWithThatProcessEvenWhenItIsKilled)
{
    TempFolder folder;
    OtherStationLock holder(folder.path());
    EXPECT_TRUE(holder.holds());
    const StationLock refused = StationLock::take(folder.path());
    EXPECT_EQ(refused.outcome(), Outcome::HeldByAnother);
    EXPECT_TRUE(refused.error().empty());

    ASSERT_TRUE(holder.kill());
    EXPECT_EQ(StationLock::take(folder.path()).outcome(), Outcome::Held);
    EXPECT_TRUE(isEmpty(folder.path()));
}

TEST(StationLock, FolderThatCannotBeLockedSaysWhyInsteadOfNamingAnotherStation)
{
    TempFolder folder;
    std::ofstream(folder.path() / "file") << "x";
    const struct {
        fs::path path;
        int reason;
    } cases[] = {
        {folder.path() / "missing", ENOENT},
        {folder.path() / "file", ENOTDIR},
    };
    for (const auto& c : cases) {
        const StationLock lock = StationLock::take(c.path);
        EXPECT_EQ(lock.outcome(), Outcome::Failed) << c.path;
        EXPECT_EQ(lock.error(), std::strerror(c.reason)) << c.path;
    }
}

} // namespace
} // namespace darvent
