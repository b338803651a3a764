// Which adapter serves which line: the role table on listings in kernel order, the record of
// the remembered identities, and the adapter manager opening, reopening and retrying each line
// on its remembered adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/link/adapter_discovery.h"
#include "core/link/adapter_roles.h"
#include "support/fake_adapter_role_memory.h"
#include "support/link_rig.h"

namespace darvent {
namespace {

// A listing in kernel order of adapters known by these identities ("" tells none).
AdapterList listing(const std::vector<std::string>& identities)
{
    // An adapter's position in this list is the index that role tables refer to. All entries share
    // one name, so only the identity or the position can tell them apart.
    AdapterList list;
    for (const std::string& identity : identities)
        list.push_back({"USB-RS485 Cable", identity});
    return list;
}

constexpr RoleReason kRemembered = RoleReason::Remembered;
constexpr RoleReason kByOrder = RoleReason::ByOrder;
// The expected entry for a line that stays without an adapter, so it has no index.
const RoleAssignment kNothing{std::nullopt, RoleReason::Nothing};

// Remembered adapters are matched first, and lines still free then take unclaimed adapters in
// kernel order. With B and N listed and A and B remembered, B keeps the ModBus line at index 0 and
// N, at index 1, becomes the controller link by order. With B alone nothing is unclaimed, so the
// controller link gets nothing rather than B.
TEST(RoleTable, Cases)
{
    // Remembered roles and expected tables both name the controller link first and the ModBus line
    // second. An empty remembered identity means nothing is known for that line, and it does not
    // match a listed adapter whose identity is empty too.
    const struct {
        const char* name;
        std::vector<std::string> listed; // identities in kernel order
        RememberedRoles remembered;
        RoleTable expected;
    } cases[] = {
        {"nothing remembered: the first is the controller link", {"A", "B"}, {}, {{0, kByOrder}, {1, kByOrder}}},
        {"nothing remembered, one adapter", {"A"}, {}, {{0, kByOrder}, kNothing}},
        {"nothing remembered, three adapters", {"A", "B", "C"}, {}, {{0, kByOrder}, {1, kByOrder}}},
        {"no adapter", {}, {"A", "B"}, {kNothing, kNothing}},
        {"as remembered", {"A", "B"}, {"A", "B"}, {{0, kRemembered}, {1, kRemembered}}},
        {"swapped kernel order", {"B", "A"}, {"A", "B"}, {{1, kRemembered}, {0, kRemembered}}},
        {"controller's adapter missing, nothing new: the other stays", {"B"}, {"A", "B"}, {kNothing, {0, kRemembered}}},
        {"ModBus adapter missing, nothing new", {"A"}, {"A", "B"}, {{0, kRemembered}, kNothing}},
        {"controller's adapter missing, a new one before the other",
         {"N", "B"},
         {"A", "B"},
         {{0, kByOrder}, {1, kRemembered}}},
        {"controller's adapter missing, a new one after the other",
         {"B", "N"},
         {"A", "B"},
         {{1, kByOrder}, {0, kRemembered}}},
        {"ModBus adapter missing, a new one first", {"N", "A"}, {"A", "B"}, {{1, kRemembered}, {0, kByOrder}}},
        {"both new", {"X", "Y"}, {"A", "B"}, {{0, kByOrder}, {1, kByOrder}}},
        {"the same adapter in another USB port: same identity, other place",
         {"N", "B", "A"},
         {"A", "B"},
         {{2, kRemembered}, {1, kRemembered}}},
        {"only the ModBus line remembered", {"B", "N"}, {"", "B"}, {{1, kByOrder}, {0, kRemembered}}},
        {"only the controller link remembered", {"N", "A"}, {"A", ""}, {{1, kRemembered}, {0, kByOrder}}},
        {"adapters without identity are never remembered", {"", ""}, {"", "B"}, {{0, kByOrder}, {1, kByOrder}}},
        {"a remembered one beyond two", {"X", "Y", "B"}, {"A", "B"}, {{0, kByOrder}, {2, kRemembered}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assignRoles(listing(c.listed), c.remembered), c.expected) << c.name;
}

TEST(RoleRecord, RoundTripKeepsEveryByteOfAnIdentityOnItsLine)
{
    // These identities hold what could upset a format of lines and escapes: line breaks,
    // backslashes, text that looks like a key, control bytes and bytes that are not valid UTF-8.
    // The one with a NUL passes its length, 8, because a string built from the bare literal would
    // end after "nul".
    const std::vector<RememberedRoles> cases{
        {"FTDI_FT232R_USB_UART_A12345XY", "pci-0000:00:14.0-usb-0:2:1.0"},
        {"line\nbreak", "carriage\rreturn"},
        {"back\\slash \\x41 not an escape", "tab\tand\x01\x1f\x7f"},
        {"=modbus=B", "controller=A"},
        {std::string("nul\0byte", 8), "\xff\xfe Latin-1 and \xd0\x9a\xd0\xa1 UTF-8"},
        {"", "only ModBus"},
        {"only controller", ""},
        {"", ""},
    };
    for (const RememberedRoles& roles : cases) {
        const std::string text = formatRememberedRoles(roles);
        // One line per remembered role, each ending in a newline, nothing else.
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        // A newline left bare inside an identity would raise this count: the pair "line\nbreak"
        // and "carriage\rreturn" must give exactly 2.
        EXPECT_EQ(lines, (roles.controller.empty() ? 0u : 1u) + (roles.modbus.empty() ? 0u : 1u)) << text;
        // The reader accepts Windows line ends, so a bare carriage return at the end of an
        // identity could be taken for part of the line end.
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
        EXPECT_EQ(parseRememberedRoles(text), roles) << text;
    }
    // The round trip would also pass if writer and reader changed together. These two literals pin
    // the stored text itself, so that records already saved stay readable.
    EXPECT_EQ(formatRememberedRoles({"A1", "B2"}), "controller=A1\nmodbus=B2\n");
    // The newline becomes \x0a and the backslash \x5c. The ModBus identity is empty, so it gets no
    // line at all.
    EXPECT_EQ(formatRememberedRoles({"a\nb\\", ""}), "controller=a\\x0ab\\x5c\n");
}

// A line that cannot be read costs only its own role: the bare tab in the controller's line leaves
// ModBus at B. No input here makes the whole record fail.
TEST(RoleRecord, ReadingPassesOverWhatItDidNotWrite)
{
    const struct {
        const char* name;
        std::string text;
        RememberedRoles expected;
    } cases[] = {
        {"empty", "", {}},
        {"Windows line ends", "controller=A\r\nmodbus=B\r\n", {"A", "B"}},
        {"no final newline", "controller=A\nmodbus=B", {"A", "B"}},
        {"unknown lines and comments", "# roles\nversion=2\ncontroller=A\n\nmodbus=B\n", {"A", "B"}},
        {"broken escape", "controller=A\\x4\nmodbus=B\\q\n", {}},
        {"bare control byte", "controller=A\tB\nmodbus=B\n", {"", "B"}},
        {"key not at the start", " controller=A\nmodbus =B\n", {}},
        {"the last of two lines counts", "controller=A\ncontroller=C\n", {"C", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseRememberedRoles(c.text), c.expected) << c.name;
}

TEST(AdapterDiscovery, RemembersWhatOpensAndSavesOnlyChanges)
{
    FakeAdapterDriver driver;
    FakeAdapterRoleMemory memory;
    // Set before the discovery is built, because the constructor does the loading and the test
    // expects exactly one load.
    memory.stored = {"A", ""};
    AdapterDiscovery discovery(driver, &memory);
    EXPECT_EQ(memory.loads, 1);
    EXPECT_EQ(discovery.remembered(), (RememberedRoles{"A", ""}));

    discovery.opened(AdapterRole::Controller, "A"); // as remembered
    discovery.opened(AdapterRole::Modbus, "");      // tells nothing
    EXPECT_TRUE(memory.saves.empty());
    // The first B is news and is saved; the repeat below is not. N then takes the controller role
    // from A, which makes the second save.
    discovery.opened(AdapterRole::Modbus, "B");
    discovery.opened(AdapterRole::Modbus, "B");
    discovery.opened(AdapterRole::Controller, "N");
    // Each save carries both roles, so a change to one line writes the other's identity again
    // unchanged.
    EXPECT_EQ(memory.saves, (std::vector<RememberedRoles>{{"A", "B"}, {"N", "B"}}));
    // What it remembers decides the next table.
    EXPECT_EQ(discovery.roles(listing({"B", "N"})), (RoleTable{{1, kRemembered}, {0, kRemembered}}));

    // Without a memory it remembers for its own life.
    AdapterDiscovery forgetful(driver, nullptr);
    // B is now held for the controller link, so in the listing of A and B the ModBus line gets A,
    // at index 0, by order.
    forgetful.opened(AdapterRole::Controller, "B");
    EXPECT_EQ(forgetful.roles(listing({"A", "B"})), (RoleTable{{1, kRemembered}, {0, kByOrder}}));
}

// Two adapters of one make, told apart by their identities only.
FakeAdapterDriver::Adapter cable(const char* identity) { return {"USB-RS485 Cable", std::nullopt, 0, identity}; }

// Kernel order alone would put the controller link on B, so finding A there shows that the memory
// decided.
TEST(AdapterRoles, SwappedKernelOrderAtStartUpOpensEachLineOnItsRememberedAdapter)
{
    FakeAdapterRoleMemory memory;
    memory.stored = {"A", "B"};
    LinkRig rig(&memory);
    rig.startWithAdapters({cable("B"), cable("A")});
    ASSERT_TRUE(rig.link->controllerOpen());
    ASSERT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.controllerIdentity(), "A");
    EXPECT_EQ(rig.modbusIdentity(), "B");
    // A single entry means the divisor was set once on this line.
    EXPECT_EQ(rig.driver.divisors[rig.controller()], std::vector<std::uint16_t>{53});
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(memory.saves.empty()) << "nothing changed";
}

TEST(AdapterRoles, FirstStartRemembersTheKernelOrderAndAReplugInSwappedOrderKeepsTheRoles)
{
    FakeAdapterRoleMemory memory;
    LinkRig rig(&memory);
    rig.startWithAdapters({cable("A"), cable("B")});
    EXPECT_EQ(rig.controllerIdentity(), "A");
    EXPECT_EQ(rig.modbusIdentity(), "B");
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(memory.saves.empty());
    // Only the last save is compared, because the two lines may be remembered one after the other,
    // with a save for each.
    EXPECT_EQ(memory.saves.back(), (RememberedRoles{"A", "B"}));
    const std::size_t saves = memory.saves.size();

    // Both cables go before they come back, so each line has to be opened anew and cannot simply
    // keep its old adapter.
    rig.driver.adapters.clear();
    rig.link->onDevicesChanged();
    ASSERT_FALSE(rig.link->controllerOpen());
    rig.driver.adapters = {cable("B"), cable("A")};
    rig.link->onDevicesChanged();
    // The check waits for virtual time to pass, so the lines may reopen from a timer and need not
    // do so inside the notification.
    rig.scheduler.advance(300);
    ASSERT_TRUE(rig.link->controllerOpen());
    ASSERT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.controllerIdentity(), "A");
    EXPECT_EQ(rig.modbusIdentity(), "B");
    EXPECT_EQ(memory.saves.size(), saves) << "the same roles are not written again";
}

// A hub that drops both adapters and brings them back in the other order without telling:
// the retry must not take whichever cable of the make comes first.
TEST(AdapterRoles, RetryOfLostLinesReopensTheRememberedAdapters)
{
    FakeAdapterRoleMemory memory;
    LinkRig rig(&memory);
    rig.startWithAdapters({cable("A"), cable("B")});
    // The lines are marked dead while both are still open, since rig.controller() and rig.modbus()
    // are asked for the current lines. The failures are reported only after that.
    rig.driver.deadLines[rig.controller()] = LineError::IoError;
    rig.driver.deadLines[rig.modbus()] = LineError::IoError;
    rig.link->adapters().lineFailed(AdapterRole::Controller, LineError::IoError);
    rig.link->adapters().lineFailed(AdapterRole::Modbus, LineError::IoError);
    ASSERT_FALSE(rig.link->controllerOpen());
    ASSERT_FALSE(rig.link->modbusOpen());
    // No onDevicesChanged follows, so the new order can be noticed only by the retry that runs as
    // time advances.
    rig.driver.adapters = {cable("B"), cable("A")};
    rig.scheduler.advance(2000);
    ASSERT_TRUE(rig.link->controllerOpen());
    ASSERT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.controllerIdentity(), "A");
    EXPECT_EQ(rig.modbusIdentity(), "B");
    EXPECT_EQ(memory.stored, (RememberedRoles{"A", "B"}));
}

// Both cases start with B alone and differ in what arrives. Either adapter opens the controller
// link, but only the new one changes the record, from A to N.
TEST(AdapterRoles, MissingControllerAdapterLeavesItsLineDownUntilItOrANewOneComes)
{
    const struct {
        const char* name;
        FakeAdapterDriver::Adapter arriving;
        RememberedRoles rememberedAfter;
    } cases[] = {
        {"the remembered one returns", cable("A"), {"A", "B"}},
        {"a new one takes its place", cable("N"), {"N", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Memory and rig are built anew for each case, so N remembered in one case cannot leak
        // into another.
        FakeAdapterRoleMemory memory;
        memory.stored = {"A", "B"};
        LinkRig rig(&memory);
        rig.startWithAdapters({cable("B")});
        // The ModBus adapter stays on its line: it does not become the controller link.
        EXPECT_FALSE(rig.link->controllerOpen());
        ASSERT_TRUE(rig.link->modbusOpen());
        EXPECT_EQ(rig.modbusIdentity(), "B");
        EXPECT_EQ(rig.link->view().controllerLinkText().text, "Соединение с KC-5120 не установлено!");
        // One open line is not enough to end the retries; they go on while the controller link is
        // down, and no dialog is shown for it.
        EXPECT_TRUE(rig.link->adapters().retrying());
        EXPECT_TRUE(rig.dialogs.shown.empty());
        // Kept to compare after the retry: an equal value shows that the ModBus line was not
        // closed and reopened in between.
        const auto modbusLine = rig.modbus();

        // The newcomer is listed before B, which moves B from index 0 to 1. An open line must
        // therefore not be tied to its place in the listing.
        rig.driver.adapters = {c.arriving, cable("B")};
        rig.scheduler.advance(2000);
        ASSERT_TRUE(rig.link->controllerOpen());
        EXPECT_EQ(rig.controllerIdentity(), c.arriving.identity);
        EXPECT_EQ(rig.modbus(), modbusLine) << "the ModBus line was left alone";
        EXPECT_EQ(memory.stored, c.rememberedAfter);
        EXPECT_FALSE(rig.link->adapters().retrying());
    }
}

// With no identity to go by, the kernel order decides at each start. Opening such adapters must
// save nothing, as an empty identity could not be matched later.
TEST(AdapterRoles, AdaptersWithoutIdentityGoByOrderAndLeaveNothingRemembered)
{
    FakeAdapterRoleMemory memory;
    LinkRig rig(&memory);
    rig.startWith({"KC", "MB"});
    EXPECT_EQ(rig.driver.opened, (std::vector<std::string>{"KC", "MB"}));
    EXPECT_TRUE(memory.saves.empty());
}

} // namespace
} // namespace darvent
