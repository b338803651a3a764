/*
 * Checks how the rules behind the ModBus settings fields correct what an operator types, and how a
 * chosen baud item reaches the adapter as a divisor. The address and relay number tests replay a
 * script of field texts and compare only the text left at the end. The baud rate tests work on an
 * opened line instead and read the divisors the fake driver recorded for each handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modbus/field_rules.h"
#include "modbus_rig.h"

namespace darvent {
namespace {

// The sweep runs past ASCII up to U+04FF, so digits of other scripts, such as the Arabic-Indic
// ones from U+0660, must be refused too. Key 8 is backspace, without which a typed digit could not
// be removed.
TEST(ModbusFields, OnlyDigitsAndBackspaceReachTheFields)
{
    for (char32_t key = 0; key < 0x500; ++key) {
        const bool expected = (key >= U'0' && key <= U'9') || key == 8;
        ASSERT_EQ(field_rules::acceptsKey(key), expected) << static_cast<unsigned>(key);
    }
}

// What the operator does to Edit_adr_ModBus, starting from the initial "02".
struct AddressStep {
    enum Kind { Type, Leave } kind;
    std::string text; // the field's text after the keystroke (Type)
};

// Each step hands over the whole text of the field, not the single key. In the second case "0" and
// "05" are accepted, then "057" has three digits and the last accepted text "05" comes back.
TEST(ModbusFields, AddressFieldRules)
{
    struct Case {
        const char* name;
        std::vector<AddressStep> steps;
        std::string expected;
    };
    using S = AddressStep;
    const Case cases[] = {
        {"third digit undone on a fresh field", {{S::Type, "023"}}, "02"},
        {"third digit undone after an edit", {{S::Type, "0"}, {S::Type, "05"}, {S::Type, "057"}}, "05"},
        {"emptied field becomes 00", {{S::Type, "0"}, {S::Type, ""}}, "00"},
        {"one digit is kept while typing", {{S::Type, "7"}}, "7"},
        {"7 becomes 07 on leaving", {{S::Type, "7"}, {S::Leave, ""}}, "07"},
        {"0 becomes 00 on leaving", {{S::Type, "0"}, {S::Leave, ""}}, "00"},
        {"two digits stay on leaving", {{S::Type, "4"}, {S::Type, "45"}, {S::Leave, ""}}, "45"},
        {"pasted non-digits are refused", {{S::Type, "1"}, {S::Type, "a1"}}, "1"},
        {"undo after leaving keeps the padded text", {{S::Type, "7"}, {S::Leave, ""}, {S::Type, "071"}}, "07"},
    };
    for (const Case& c : cases) {
        // A new rig for each case brings back the initial "02", which the undo on a fresh field
        // must return to.
        ModbusRig m(false);
        ModbusSettings& s = m.mb->settings();
        for (const AddressStep& step : c.steps) {
            if (step.kind == AddressStep::Type)
                s.changeAddress(step.text);
            else
                s.addressFocusLeft();
        }
        EXPECT_EQ(s.addressText.get(), c.expected) << c.name;
    }
}

// The rules run after every key, so a result depends on each text passed in. For "3|30|300" the
// first two stay as they are and 300 is cut to 255.
TEST(ModbusFields, RelayNumberRulesOnKeyRelease)
{
    struct Case {
        const char* typed; // field text after each key, separated by '|'
        const char* expected;
    };
    const Case cases[] = {
        {"3|30|300", "255"},                                 // 300 gives 255
        {"", "1"},                                           // a cleared field gives 1
        {"0|7", "7"},                                        // 0 then 7 gives 7
        {"2|25|256", "255"}, {"2|25|255", "255"}, {"0", ""}, // a lone 0 empties the field
        {"1|10|100", "100"}, {"00|007", "07"},               // only the first leading 0 goes per key
    };
    for (const Case& c : cases) {
        RelayNumberFields fields;
        std::string typed = c.typed;
        std::string field = fields.text[2].get();
        std::size_t from = 0;
        // The body must run once even for an empty script, because that stands for one key release
        // that left the field empty and has to give "1".
        do {
            const std::size_t bar = typed.find('|', from);
            const std::string next = typed.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            // The operator's key changes what the rules left into `next`.
            fields.keyReleased(3, next);
            field = fields.text[2].get();
            // Without a further bar the position moves one past the end, which stops the loop. A
            // plain size() would pass the condition and add a key release with empty text.
            from = bar == std::string::npos ? typed.size() + 1 : bar + 1;
        } while (from <= typed.size());
        EXPECT_EQ(field, c.expected) << c.typed;
    }
}

TEST(ModbusFields, RelayFieldsStartAtTheirGroupNumberAndFollowTheActivationBoxes)
{
    RelayNumberFields fields;
    for (int g = 1; g <= 8; ++g) {
        EXPECT_EQ(fields.text[static_cast<std::size_t>(g - 1)].get(), std::to_string(g));
        EXPECT_TRUE(fields.enabled[static_cast<std::size_t>(g - 1)].get());
    }
    EXPECT_EQ(fields.relayNumbers(), (RelayNumbers{1, 2, 3, 4, 5, 6, 7, 8}));
    // Activating a group locks its own number field and no other, so the neighbour at index 1 is
    // checked as well.
    fields.setActivated(3, true);
    EXPECT_FALSE(fields.enabled[2].get());
    EXPECT_TRUE(fields.enabled[1].get());
    fields.setActivated(3, false);
    EXPECT_TRUE(fields.enabled[2].get());
    // Group numbers 9 and 0 lie just outside 1 to 8 and must be ignored; used as an index, they
    // would reach beyond the eight fields.
    fields.setActivated(9, true); // no such group
    fields.keyReleased(0, "5");
    for (int g = 1; g <= 8; ++g)
        EXPECT_TRUE(fields.enabled[static_cast<std::size_t>(g - 1)].get());
    fields.setAllEnabled(false);
    for (int g = 1; g <= 8; ++g)
        EXPECT_FALSE(fields.enabled[static_cast<std::size_t>(g - 1)].get());
    fields.setAllEnabled(true);
    EXPECT_TRUE(fields.enabled[7].get());
}

TEST(ModbusFields, BaudRateDivisorGoesToTheOpenAdapterAtOnce)
{
    const std::uint16_t expected[] = {624, 312, 208, 156, 78, 54, 53, 26};
    ModbusRig m;
    // This is a reference into the driver's record, so each later selection shows up in it without
    // another lookup.
    auto& divisors = m.rig.driver.divisors[m.handle()];
    ASSERT_EQ(divisors, std::vector<std::uint16_t>{312}) << "opened with the form's 9600";
    for (int item = 0; item < 8; ++item) {
        m.mb->settings().selectBaudRate(item);
        ASSERT_EQ(divisors.back(), expected[item]) << item;
        EXPECT_EQ(m.mb->settings().baudRateItem.get(), item);
        // 3 MHz / divisor is within 2 % of the rate the item names (57600 is the farthest).
        const double rate = 3'000'000.0 / expected[item];
        // The tolerance is taken from the real rate. For 57600 the divisor 53 gives about 56604,
        // which is 996 away and within the allowed 1132.
        EXPECT_NEAR(rate, std::stod(modbus_texts::kBaudItems[static_cast<std::size_t>(item)]), 0.02 * rate);
    }
    const auto count = divisors.size();
    m.mb->settings().selectBaudRate(8);
    m.mb->settings().selectBaudRate(-1);
    EXPECT_EQ(divisors.size(), count) << "no divisor for other items";
    // The controller line keeps the one divisor from its own opening, which shows that the ModBus
    // selections went to the ModBus handle alone.
    EXPECT_TRUE(m.rig.driver.divisors[m.rig.controller()] == std::vector<std::uint16_t>{53});
}

TEST(ModbusFields, LoadedBaudRateAppliesToTheOpenLineAndToTheNextOpening)
{
    ModbusRig m;
    m.mb->settings().loadBaudRate(3); // "19200"
    // After the opening's 9600 (312) the loaded 19200 (156) is the line's rate at once.
    EXPECT_EQ(m.rig.driver.divisors[m.handle()], (std::vector<std::uint16_t>{312, 156}));
    EXPECT_EQ(m.mb->settings().baudRateItem.get(), 3);

    // Emptying the adapter list and reporting the change closes the line; listing both adapters
    // again and letting time pass reopens it. The new handle must then have received 156 alone, so
    // the loaded rate outlives the handle and 312 is not set first.
    m.rig.driver.adapters.clear();
    m.rig.link->onDevicesChanged();
    m.rig.driver.adapters = {{"KC-5120 line"}, {"RS-485 line"}};
    m.rig.link->onDevicesChanged();
    m.advance(1000);
    ASSERT_TRUE(m.rig.link->modbusOpen());
    EXPECT_EQ(m.rig.driver.divisors[m.handle()], std::vector<std::uint16_t>{156});
}

} // namespace
} // namespace darvent
