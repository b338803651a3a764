// The text commands of darvent-sim and the status summary they print.
#include "core/protocol/crc8.h"
#include "platform/sim/sim_console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace darvent {
namespace {

// Pairs a command with a condition that must be false before it and true after it.
struct ConsoleCase {
    const char* line;
    std::function<bool(const ControllerModel&)> holds;
};

class SimConsoleTest : public ::testing::TestWithParam<ConsoleCase> {
protected:
    // The clock stays fixed here, as none of these commands needs time to pass.
    std::int64_t now = 1'000;
    ControllerModel model{1};
    SimConsole console{model, [this] { return now; }};
};

// Contacts and groups are numbered from 1 and kept as bits: contact 8 is bit 7 (0x80), group 12 is
// bit 11 (0x0800). Marking a console as faulty or fine also makes it present, and the last case
// allows spare blanks.
INSTANTIATE_TEST_SUITE_P(
    Commands, SimConsoleTest,
    ::testing::Values(
        ConsoleCase{"contact 3 8 on", [](const ControllerModel& m) { return m.dkContacts(3) == 0x80; }},
        ConsoleCase{"console-select 4", [](const ControllerModel& m) { return m.selectedConsole() == 4; }},
        ConsoleCase{"group 12 on", [](const ControllerModel& m) { return m.contactGroups() == 0x0800; }},
        ConsoleCase{"battery 2 on", [](const ControllerModel& m) { return m.block(2).batteryFault; }},
        ConsoleCase{"linefault 5 0x81", [](const ControllerModel& m) { return m.block(5).lineFault == 0x81; }},
        ConsoleCase{"block 20 present", [](const ControllerModel& m) { return m.block(20).present; }},
        ConsoleCase{"block 1 absent", [](const ControllerModel& m) { return !m.block(1).present; }},
        ConsoleCase{"block 7 group 9", [](const ControllerModel& m) { return m.block(7).group == 9; }},
        ConsoleCase{"block 7 display 0x55", [](const ControllerModel& m) { return m.block(7).displayCode == 0x55; }},
        ConsoleCase{"console 2 fault",
                    [](const ControllerModel& m) { return m.console(2).present && m.console(2).fault; }},
        ConsoleCase{"console 6 ok",
                    [](const ControllerModel& m) { return m.console(6).present && !m.console(6).fault; }},
        ConsoleCase{"console 1 absent", [](const ControllerModel& m) { return !m.console(1).present; }},
        ConsoleCase{"silent on", [](const ControllerModel& m) { return m.silent(); }},
        ConsoleCase{"  garbage   on ", [](const ControllerModel& m) { return m.garbage(); }}),
    // Named after the command: "linefault 5 0x81" runs as linefault_5_0x81.
    [](const ::testing::TestParamInfo<ConsoleCase>& info) {
        // Test names may hold only letters, digits and underscores. A run of other characters
        // becomes one underscore and leading ones are skipped, so "  garbage   on " first gives
        // "garbage_on_".
        std::string name;
        for (const char* c = info.param.line; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for negative char values.
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        // Drops the underscore left by trailing blanks, which turns "garbage_on_" into
        // "garbage_on".
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    });

TEST_P(SimConsoleTest, CommandSwitchesTheInstallation)
{
    // Without this, a command that does nothing would pass whenever the installation already stood
    // that way.
    EXPECT_FALSE(GetParam().holds(model)) << "precondition";
    const SimConsole::Reply reply = console.execute(GetParam().line);
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_FALSE(reply.quit);
    EXPECT_TRUE(GetParam().holds(model));
}

TEST(SimConsoleErrors, BadLinesAreRefusedAndChangeNothing)
{
    ControllerModel model{1};
    SimConsole console{model, [] { return std::int64_t{0}; }};
    // The status text serves as a snapshot: if it is the same afterwards, no refused line left a
    // visible trace.
    const std::string before = console.statusLine();
    // The numbers lie just outside their ranges, such as contact 9, group 0 or 17, battery 65 and
    // line fault 256, which does not fit a byte. The other lines have a wrong, missing or surplus
    // word.
    for (const char* line : {"contact 10 1 on", "contact 1 9 on", "contact 1 1 maybe", "group 17 on", "group 0 on",
                             "battery 65 on", "linefault 1 256", "linefault 1 x", "block 1 missing", "console 0 ok",
                             "console-select 10", "silent", "dance", "group 1 on extra"}) {
        const SimConsole::Reply reply = console.execute(line);
        EXPECT_FALSE(reply.ok) << line;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(reply.text.rfind("error: ", 0), 0u) << line;
    }
    EXPECT_EQ(console.statusLine(), before);
    EXPECT_EQ(model.contactGroups(), 0);
}

TEST(SimConsoleStatus, SummarisesWhatTheStationSent)
{
    std::int64_t now = 20'000;
    ControllerModel model{1};
    SimConsole console{model, [&] { return now; }};
    model.advance(now);
    // The commands arrive at 20000, 20100 and 20200 ms and the clock ends at 20300, which makes
    // the heartbeat 300 ms old. Entry 3 comes after "all on" and so replaces the 0xFF of block 3
    // with 05.
    for (const auto& [index, value] : {std::pair<int, int>{96, 90}, {95, 1}, {3, 0x05}}) {
        std::uint8_t frame[3] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(value), 0};
        frame[2] = crc8(frame, 2);
        model.receive(frame, 3, now);
        now += 100;
    }
    const SimConsole::Reply reply = console.execute("status");
    ASSERT_TRUE(reply.ok);
    // The blank after the number is part of the pattern; without it, commands=30 would match as
    // well.
    EXPECT_NE(reply.text.find("commands=3 "), std::string::npos) << reply.text;
    EXPECT_NE(reply.text.find("heartbeat=90 "), std::string::npos) << reply.text;
    EXPECT_NE(reply.text.find("heartbeat_age_ms=300 "), std::string::npos) << reply.text;
    EXPECT_NE(reply.text.find("all=1 "), std::string::npos) << reply.text;
    EXPECT_NE(reply.text.find("zones=ff,ff,05,ff,ff,ff,ff,ff"), std::string::npos) << reply.text;
    EXPECT_EQ(reply.text.find('\n'), std::string::npos);
}

TEST(SimConsoleStatus, QuitAndBlankLines)
{
    ControllerModel model{1};
    SimConsole console{model, [] { return std::int64_t{0}; }};
    EXPECT_TRUE(console.execute("quit").quit);
    const SimConsole::Reply blank = console.execute("   ");
    // A blank line counts as success with nothing to print, not as an unknown command.
    EXPECT_TRUE(blank.ok);
    EXPECT_FALSE(blank.quit);
    EXPECT_TRUE(blank.text.empty());
}

} // namespace
} // namespace darvent
