// The adapters' roles in the file "adapters" of the state folder: written whole, read back
// byte for byte, and a folder that cannot be written costs one line of warning, nothing more.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/state/adapter_role_file.h"
#include "support/link_rig.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;

// Runs AdapterRoleFile against a real folder under the system's temporary directory, then puts it
// under a LinkRig to see how the link fares when saving fails. Each test builds its objects with
// the fixture's warning collector, so one list holds the warnings of every object in that test and
// its size shows how often a failure was told. The folder is emptied before and after each test,
// because the tests of one process share its name.
class AdapterRoleFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("darvent-roles-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The returned callback keeps a pointer to the fixture, so objects holding it must not outlive
    // the test.
    AdapterRoleFile::Warn collect()
    {
        return [this](const std::string& text) { m_warnings.push_back(text); };
    }
    std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    std::vector<std::string> m_warnings;
};

TEST_F(AdapterRoleFileTest, RoundTripMakesTheFolderAndKeepsOddBytes)
{
    const fs::path folder = m_root / "state" / "srv-darvent";
    // The order counts: all cases go to the same folder, and the check of the raw file below sees
    // only the last one.
    const std::vector<RememberedRoles> cases{
        {"FTDI_FT232R_USB_UART_A12345XY", "pci-0000:00:14.0-usb-0:2:1.0"},
        {"new\nline and \\x0a", std::string("nul\0\r\xff", 4)},
        {"", "ModBus only"},
    };
    for (const RememberedRoles& roles : cases) {
        AdapterRoleFile writer(folder.string(), collect());
        writer.save(roles);
        EXPECT_EQ(writer.path(), (folder / "adapters").string());
        // Another run reads what this one wrote.
        AdapterRoleFile reader(folder.string(), collect());
        EXPECT_EQ(reader.load(), roles);
        std::string error;
        EXPECT_EQ(reader.read(error), roles);
        EXPECT_EQ(error, "");
    }
    // The empty first role leaves no line at all, and nothing of the longer records saved before
    // it remains.
    EXPECT_EQ(contents(folder / "adapters"), "modbus=ModBus only\n");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(AdapterRoleFileTest, MissingIsNothingRememberedAndUnreadableIsTold)
{
    AdapterRoleFile missing((m_root / "none").string(), collect());
    std::string error;
    // A missing file gives no value and an empty error; the empty error is what tells it from an
    // unreadable one.
    EXPECT_FALSE(missing.read(error).has_value());
    EXPECT_EQ(error, "");
    EXPECT_EQ(missing.load(), RememberedRoles{});
    EXPECT_TRUE(m_warnings.empty());
    EXPECT_FALSE(fs::exists(m_root / "none")) << "reading makes nothing";

    // A folder where the file should be: not a record.
    fs::create_directories(m_root / "odd" / "adapters");
    AdapterRoleFile odd((m_root / "odd").string(), collect());
    EXPECT_FALSE(odd.read(error).has_value());
    EXPECT_NE(error, "");
    EXPECT_EQ(odd.load(), RememberedRoles{});
    // Both read() and load() met the bad record, yet there is one warning: read() hands its error
    // to the caller, load() warns.
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_NE(m_warnings[0].find("kernel order"), std::string::npos) << m_warnings[0];
}

TEST_F(AdapterRoleFileTest, UnwritableFolderWarnsOnceUntilAWriteSucceeds)
{
    // A plain file where a folder of the path should be stops even root.
    const fs::path blocker = m_root / "blocker";
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // first save.
    std::ofstream(blocker) << "x";
    AdapterRoleFile file((blocker / "state").string(), collect());
    file.save({"A", "B"});
    file.save({"A", "C"});
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_EQ(m_warnings[0].find('\n'), std::string::npos) << "one line";
    EXPECT_NE(m_warnings[0].find("runs on"), std::string::npos) << m_warnings[0];

    fs::remove(blocker);
    file.save({"A", "D"});
    EXPECT_EQ(m_warnings.size(), 1u);
    EXPECT_EQ(file.load(), (RememberedRoles{"A", "D"}));
    // The successful save turned the blocker path into a folder with content, so it takes
    // remove_all to put a plain file there again.
    fs::remove_all(blocker);
    std::ofstream(blocker) << "x";
    file.save({"A", "E"});
    EXPECT_EQ(m_warnings.size(), 2u) << "a new failure after a success is told again";
}

// The link opens its adapters as ever when their roles cannot be written down.
TEST_F(AdapterRoleFileTest, LinkRunsOnWhenTheRolesCannotBeWritten)
{
    const fs::path blocker = m_root / "blocker";
    std::ofstream(blocker) << "x";
    AdapterRoleFile file((blocker / "state").string(), collect());
    LinkRig rig(&file);
    // The adapters differ only in their last field, so nothing else can tell them apart later.
    rig.startWithAdapters({{"Cable", std::nullopt, 0, "A"}, {"Cable", std::nullopt, 0, "B"}});
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_TRUE(rig.link->modbusOpen());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(m_warnings.size(), 1u) << ::testing::PrintToString(m_warnings);
    // It still keeps the roles for this run.
    rig.driver.adapters.clear();
    rig.link->onDevicesChanged();
    // The same adapters return in reverse order. Roles given by position would make B the
    // controller; the expected A shows that the identity decides.
    rig.driver.adapters = {{"Cable", std::nullopt, 0, "B"}, {"Cable", std::nullopt, 0, "A"}};
    rig.link->onDevicesChanged();
    rig.scheduler.advance(300);
    EXPECT_EQ(rig.controllerIdentity(), "A");
    EXPECT_EQ(rig.modbusIdentity(), "B");
    EXPECT_EQ(m_warnings.size(), 1u);
}

} // namespace
} // namespace darvent
