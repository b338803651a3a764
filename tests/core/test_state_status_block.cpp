// Decoding of the status block: block records, console bytes, display codes.
#include <gtest/gtest.h>

#include "core/state/status_block.h"

namespace darvent {
namespace {

TEST(StatusBlockDecoding, DisplayCodeTable)
{
    struct Case {
        std::uint8_t code;
        const char* text;
    };
    // The high nibble h chooses the form. For h = 2 the text is C and the low nibble in decimal,
    // so 0x2F gives C15. For h = 0 it is 0. Otherwise it is F and 6 - h with the low nibble
    // ignored: 0x55 gives F1 and 0xF0 gives F-9.
    const Case cases[] = {
        {0x27, "C7"}, {0x22, "C2"}, {0x20, "C0"},  {0x2F, "C15"}, {0x50, "F1"},  {0x55, "F1"},
        {0x30, "F3"}, {0x35, "F3"}, {0x10, "F5"},  {0x40, "F2"},  {0x60, "F0"},  {0x00, "0"},
        {0x0F, "0"},  {0x05, "0"},  {0x70, "F-1"}, {0x8A, "F-2"}, {0xF0, "F-9"}, {0xFF, "F-9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.code), c.text) << std::hex << int(c.code);
    // Lime depends on the high nibble being 1, whatever the low nibble holds.
    EXPECT_TRUE(displayLightsLime(0x10));
    EXPECT_TRUE(displayLightsLime(0x1F));
    EXPECT_FALSE(displayLightsLime(0x50));
    EXPECT_FALSE(displayLightsLime(0x00));
}

TEST(StatusBlockDecoding, RecordsAndConsolesAtTheirOffsets)
{
    StatusBlock status{};
    // Stepping by 7 gives neighbouring bytes different values, so a record read from a shifted
    // offset cannot match.
    for (std::size_t i = 0; i < status.size(); ++i)
        status[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (int n : {1, 2, 33, 64}) {
        const std::size_t at = 5 * static_cast<std::size_t>(n - 1);
        const BlockRecord r = blockRecord(status, n);
        EXPECT_EQ(r, (BlockRecord{status[at], status[at + 1], status[at + 2], status[at + 3], status[at + 4]})) << n;
    }
    // Numbers outside 1 to 64 for blocks and 1 to 9 for consoles yield zeros, not bytes of a
    // neighbouring field.
    EXPECT_EQ(blockRecord(status, 0), BlockRecord{});
    EXPECT_EQ(blockRecord(status, 65), BlockRecord{});
    EXPECT_EQ(consoleByte(status, 1), status[326]);
    EXPECT_EQ(consoleByte(status, 9), status[334]);
    EXPECT_EQ(consoleByte(status, 0), 0);
    EXPECT_EQ(consoleByte(status, 10), 0);
}

TEST(StatusBlockDecoding, BlockFaultRule)
{
    struct Case {
        BlockRecord record;
        bool answers;
        bool faulty;
        int group;
    };
    const int n = 12;
    // A block that does not answer is faulty whatever its other bytes say. In the last case the
    // record names block 11 in the place of block 12. The group is the low nibble of the second
    // byte, so 0x13 still gives 3.
    const Case cases[] = {
        {{12, 0x03, 0, 0, 0}, true, false, 3},   // in order
        {{12, 0x13, 0, 0, 0}, true, true, 3},    // battery
        {{0, 0x03, 0, 0, 0}, false, true, 3},    // not answering
        {{12, 0x00, 0, 0, 0x80}, true, true, 0}, // speaker line 8
        {{11, 0x0F, 0, 0xFF, 0}, false, true, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blockAnswers(c.record, n), c.answers);
        EXPECT_EQ(blockFaulty(c.record, n), c.faulty);
        EXPECT_EQ(groupNumber(c.record), c.group);
    }
    EXPECT_TRUE(consoleInOrder(1));
    for (std::uint8_t v : {0, 2, 0x81, 0xFF})
        EXPECT_FALSE(consoleInOrder(v)) << int(v);
}

} // namespace
} // namespace darvent
