// The folder the station keeps its own state in, and the atomic small-file writes there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/state/state_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace darvent;

TEST(StateFolder, EscapedNamesStandForOnePathEach)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/srv/darvent", "srv-darvent"},
        {"/srv/darvent/", "srv-darvent"},
        {"//srv//darvent", "srv-darvent"},
        {"/srv/dar-vent", "srv-dar\\x2dvent"}, // a '-' of the name is not a separator
        {"/srv/dar/vent", "srv-dar-vent"},
        {"/home/op/.station", "home-op-.station"}, // a dot inside the name stays
        {"/.hidden", "\\x2ehidden"},               // at the start it would hide the folder
        {"/srv/пульт 1", "srv-\\xd0\\xbf\\xd1\\x83\\xd0\\xbb\\xd1\\x8c\\xd1\\x82\\x201"},
        {"/", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapedFolderName(c.path), c.name) << c.path;
    EXPECT_NE(escapedFolderName("/srv/dar-vent"), escapedFolderName("/srv/dar/vent"));

    // A path whose name would be too long for a file name is cut, and the cut names of two
    // paths that differ only at the end still differ.
    const std::string deep = "/" + std::string(300, 'a');
    const std::string a = escapedFolderName(deep + "/one");
    const std::string b = escapedFolderName(deep + "/two");
    EXPECT_LE(a.size(), 200u);
    EXPECT_NE(a, b);
}

class StateFolderFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("darvent-state-" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override
    {
        fs::permissions(m_root, fs::perms::owner_all);
        fs::remove_all(m_root);
    }
    fs::path m_root;
};

TEST_F(StateFolderFiles, FollowsXdgStateHomeElseHome)
{
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const std::string savedState = oldState ? oldState : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_STATE_HOME", "/var/tmp/state/", 1);
    EXPECT_EQ(stationStateFolder("/srv/darvent"), "/var/tmp/state/darvent-station/srv-darvent");
    setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored, as the XDG base directory rules say
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(stationStateFolder("/srv/darvent"), "/home/op/.local/state/darvent-station/srv-darvent");
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    EXPECT_FALSE(stationStateFolder("/srv/darvent").has_value());

    if (oldState)
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(StateFolderFiles, MakesTheFolderAndReplacesFilesWhole)
{
    const std::string folder = (m_root / "a" / "b" / "srv-darvent").string();
    std::string error;
    ASSERT_TRUE(makeStateFolder(folder, error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string file = folder + "/run";
    ASSERT_TRUE(writeFileAtomically(file, "first\n", error)) << error;
    ASSERT_TRUE(writeFileAtomically(file, "second\n", error)) << error;
    EXPECT_EQ(readSmallFile(file, 4096, error), "second\n");
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1);

    // A folder the user may not write keeps the old file and says why.
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        error.clear();
        EXPECT_FALSE(writeFileAtomically(file, "third\n", error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        EXPECT_EQ(readSmallFile(file, 4096, error), "second\n");
        fs::permissions(folder, fs::perms::owner_all);
    }
}

TEST_F(StateFolderFiles, ReadsOnlySmallRegularFiles)
{
    std::string error;
    EXPECT_FALSE(readSmallFile((m_root / "missing").string(), 16, error).has_value());
    EXPECT_EQ(error, ""); // missing is no error: a first run has nothing yet
    std::ofstream(m_root / "big") << std::string(100, 'x');
    EXPECT_FALSE(readSmallFile((m_root / "big").string(), 16, error).has_value());
    EXPECT_NE(error, "");
    error.clear();
    EXPECT_FALSE(readSmallFile(m_root.string(), 16, error).has_value());
    EXPECT_NE(error, "");
    fs::create_symlink(m_root / "big", m_root / "link");
    error.clear();
    EXPECT_FALSE(readSmallFile((m_root / "link").string(), 1000, error).has_value());
    EXPECT_NE(error, "");
}

} // namespace
