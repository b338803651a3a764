// Where the help tab finds HelpDarvent.mht: the candidate order and the first existing file.
#include "core/shell/help_locator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace darvent {
namespace {

// Declared in search order; the tests below compare whole paths against these.
const std::string kWork = "/srv/station/Help/HelpDarvent.mht";
const std::string kBeside = "/usr/local/bin/Help/HelpDarvent.mht";
const std::string kSoft = "/opt/SoftDarvent/Help/HelpDarvent.mht";
const std::string kPrimary = "/opt/SoftDarvent_primary/Help/HelpDarvent.mht";
const std::string kInstalled = "/usr/share/darvent-station/Help/HelpDarvent.mht";

HelpLocations locations() { return {"/srv/station", "/usr/local/bin", kInstalled}; }

TEST(HelpLocator, CandidatesInOrder)
{
    const HelpLocator locator(locations(), [](const std::string&) { return false; });
    EXPECT_EQ(locator.candidates(), (std::vector<std::string>{kWork, kBeside, kSoft, kPrimary, kInstalled}));

    // With all three locations empty, one relative path and the two fixed /opt paths remain; the
    // empty installed path adds no candidate.
    const HelpLocator bare({"", "", ""}, [](const std::string&) { return false; });
    EXPECT_EQ(bare.candidates(), (std::vector<std::string>{"Help/HelpDarvent.mht", kSoft, kPrimary}));

    // A trailing slash on a folder must not be doubled in the joined path: "/srv/station/" and
    // "/srv/station" give the same candidate.
    const HelpLocator slashed({"/srv/station/", "/usr/local/bin/", ""}, [](const std::string&) { return false; });
    EXPECT_EQ(slashed.candidates()[0], kWork);
    EXPECT_EQ(slashed.candidates()[1], kBeside);
}

TEST(HelpLocator, FirstExistingCandidateWins)
{
    struct Case {
        const char* name;
        std::set<std::string> existing;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"only the primary installation", {kPrimary}, kPrimary},
        {"both installations", {kSoft, kPrimary}, kSoft},
        {"station folder beats all", {kWork, kBeside, kSoft, kPrimary, kInstalled}, kWork},
        {"beside the program beats the installations", {kBeside, kSoft, kInstalled}, kBeside},
        {"installed data folder last", {kInstalled}, kInstalled},
        {"primary installation beats the data folder", {kPrimary, kInstalled}, kPrimary},
        {"none", {}, std::nullopt},
        {"unrelated files only", {"/srv/station/HelpDarvent.mht", "/opt/SoftDarvent/HelpDarvent.mht"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The predicate replaces the disk, so the result does not depend on what is installed on
        // the machine running the test.
        const HelpLocator locator(locations(), [&](const std::string& path) { return c.existing.count(path) > 0; });
        EXPECT_EQ(locator.locate(), c.expected);
    }
}

TEST(HelpLocator, AskedAfreshAtEveryCall)
{
    std::set<std::string> existing;
    // The set is captured by reference, so the same locator sees each later insert and erase. A
    // result remembered from an earlier call would fail here.
    const HelpLocator locator(locations(), [&](const std::string& path) { return existing.count(path) > 0; });
    EXPECT_EQ(locator.locate(), std::nullopt);
    existing.insert(kPrimary);
    EXPECT_EQ(locator.locate(), kPrimary);
    existing.insert(kWork);
    EXPECT_EQ(locator.locate(), kWork);
    existing.erase(kWork);
    EXPECT_EQ(locator.locate(), kPrimary);
}

TEST(HelpLocator, FileSystemPredicateWantsARegularFile)
{
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and the removal below clears what an earlier run
    // with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("darvent_help_locator_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "work" / "Help" / "HelpDarvent.mht"); // a folder of that name
    fs::create_directories(root / "bin" / "Help");
    // Without a predicate argument the locator asks the real file system.
    const HelpLocator locator({(root / "work").string(), (root / "bin").string(), ""});
    const auto found = locator.locate();
    // The folder at the first candidate must be passed over, but the /opt paths belong to the
    // machine and may hold a real manual, so either is accepted. The message is evaluated only on
    // failure, when found has a value.
    EXPECT_TRUE(!found || *found == kSoft || *found == kPrimary) << *found;

    // The temporary stream closes at the end of this statement, so the file exists before locate
    // runs. It comes before the /opt paths, which makes the expected result exact.
    std::ofstream((root / "bin" / "Help" / "HelpDarvent.mht").string()) << "x";
    EXPECT_EQ(locator.locate(), (root / "bin" / "Help" / "HelpDarvent.mht").string());
    fs::remove_all(root);
}

TEST(HelpLocator, InstalledManualLiesUnderThePrefixOfTheProgram)
{
    EXPECT_EQ(HelpLocator::installedPathFor("/usr/bin"), "/usr/share/darvent-station/Help/HelpDarvent.mht");
    // The last folder is replaced by share even when a slash follows it: /tmp/root/usr/bin/ leads
    // to /tmp/root/usr/share.
    EXPECT_EQ(HelpLocator::installedPathFor("/tmp/root/usr/bin/"),
              "/tmp/root/usr/share/darvent-station/Help/HelpDarvent.mht");
    EXPECT_EQ(HelpLocator::installedPathFor(""), "");
}

} // namespace
} // namespace darvent
