/*
 * Checks the bytes of the ModBus request and the way an answer is turned into the input byte of
 * the eight groups. A slow bit by bit CRC written here serves as the independent reference for the
 * production one. The answer tests build frames with chosen coils, pass them on with a set of
 * relay numbers, and look separately at whether the frame counts as answered and whether it yields
 * inputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/modbus/crc16.h"
#include "core/modbus/modbus_frames.h"
#include "modbus_rig.h"

namespace darvent {
namespace {

// Each byte is folded into the low half of the register, which then shifts right eight times;
// whenever a 1 drops out, 0xA001 is applied. No bytes at all leave the start value 0xFFFF.
std::uint16_t bitwiseCrc(const Bytes& bytes)
{
    std::uint16_t reg = 0xFFFF;
    for (std::uint8_t b : bytes) {
        reg ^= b;
        for (int i = 0; i < 8; ++i)
            reg = (reg & 1) ? static_cast<std::uint16_t>((reg >> 1) ^ 0xA001) : static_cast<std::uint16_t>(reg >> 1);
    }
    return reg;
}

TEST(ModbusCrc16, CataloguedCheckValueAndBitwiseDefinitionAgree)
{
    const char* check = "123456789";
    EXPECT_EQ(crc16Modbus(reinterpret_cast<const std::uint8_t*>(check), std::strlen(check)), 0x4B37);
    EXPECT_EQ(crc16Modbus(nullptr, 0), 0xFFFF);
    // The fixed seed makes every run test the same 200 byte strings, with lengths from 0 to 63, so
    // a failure can be repeated.
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        Bytes bytes(static_cast<std::size_t>(rng() % 64));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(crc16Modbus(bytes.data(), bytes.size()), bitwiseCrc(bytes)) << n;
    }
}

TEST(ModbusFrames, ReadCoilsRequestForTheBlockFrom10000)
{
    // After address 2 and function 1 come the start 0x2710, which is 10000, and the count 0x00FF,
    // which is 255 coils. The CRC 0x0877 follows with its low byte first.
    EXPECT_EQ(makeReadCoilsRequest(2), (ModbusRequest{0x02, 0x01, 0x27, 0x10, 0x00, 0xFF, 0x77, 0x08}));
    // A frame followed by its own CRC, low byte first, checks to zero residue... and to the
    // bitwise definition for every address.
    for (int address = 0; address < 256; ++address) {
        const ModbusRequest r = makeReadCoilsRequest(static_cast<std::uint8_t>(address));
        const std::uint16_t crc = bitwiseCrc(Bytes(r.begin(), r.begin() + 6));
        ASSERT_EQ(r[0], address);
        ASSERT_EQ(r[6], crc & 0xFF);
        ASSERT_EQ(r[7], crc >> 8);
    }
}

// Relay n sits in data byte (n - 1) / 8 at bit (n - 1) % 8. For relay 254 that is 253 / 8 = 31 and
// 253 % 8 = 5.
TEST(ModbusFrames, RelayNumberSelectsByteAndBitOfTheAnswer)
{
    struct Case {
        int relay;
        std::size_t dataIndex; // answer byte 3 + dataIndex
        int bit;
    };
    const Case cases[] = {{1, 0, 0},  {3, 0, 2},    {8, 0, 7},    {9, 1, 0},
                          {17, 2, 0}, {128, 15, 7}, {254, 31, 5}, {255, 31, 6}};
    for (const Case& c : cases) {
        RelayNumbers relays{};
        // The other groups keep relay number 0, which reads no coil, so only group 5 can set a
        // bit: bit 4, or 0x10.
        relays[4] = c.relay; // group 5
        const Bytes only = coilAnswerWith(c.dataIndex, static_cast<std::uint8_t>(1u << c.bit));
        const AnswerEvaluation on = evaluateAnswer(only.data(), only.size(), relays);
        ASSERT_TRUE(on.answered);
        ASSERT_TRUE(on.input);
        EXPECT_EQ(*on.input, 0x10) << "relay " << c.relay;

        std::array<std::uint8_t, 32> all{};
        all.fill(0xFF);
        // The reverse check sets every coil except the chosen one. A result of 0 proves that no
        // neighbouring coil is read by mistake.
        all[c.dataIndex] = static_cast<std::uint8_t>(~(1u << c.bit));
        const Bytes allBut = coilAnswer(all);
        EXPECT_EQ(*evaluateAnswer(allBut.data(), allBut.size(), relays).input, 0x00) << "relay " << c.relay;
    }
}

TEST(ModbusFrames, OnlyAThirtySevenByteAnswerWithItsCrcGivesInputs)
{
    RelayNumbers relays{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes good = coilAnswerWith(0, 0x05);
    const AnswerEvaluation ok = evaluateAnswer(good.data(), good.size(), relays);
    EXPECT_TRUE(ok.answered);
    EXPECT_EQ(ok.input, std::optional<std::uint8_t>(0x05));

    // A frame of the right length with a wrong CRC still shows that a device answered, but its
    // coils must not be used.
    const Bytes bad = coilAnswerWith(0, 0x05, false);
    const AnswerEvaluation damaged = evaluateAnswer(bad.data(), bad.size(), relays);
    EXPECT_TRUE(damaged.answered);
    EXPECT_FALSE(damaged.input);

    Bytes longer = good;
    longer.push_back(0);
    for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{36}}) {
        const AnswerEvaluation e = evaluateAnswer(good.data(), size, relays);
        EXPECT_FALSE(e.answered) << size;
        EXPECT_FALSE(e.input) << size;
    }
    EXPECT_FALSE(evaluateAnswer(longer.data(), longer.size(), relays).answered);
}

TEST(ModbusFrames, GroupWithoutAUsableRelayNumberReadsNoCoil)
{
    // Only the last three groups have numbers from 1 to 255, giving bits 5, 6 and 7, together
    // 0xE0. Number 256 would still fall on a set bit in the last data byte, so the range check
    // alone keeps it out.
    RelayNumbers relays{0, 256, -1, 1000, std::nullopt, 1, 255, 9};
    std::array<std::uint8_t, 32> all{};
    all.fill(0xFF);
    const Bytes answer = coilAnswer(all);
    EXPECT_EQ(evaluateAnswer(answer.data(), answer.size(), relays).input, std::optional<std::uint8_t>(0xE0));

    struct Text {
        const char* text;
        std::optional<int> relay;
    };
    // A leading zero is allowed in "07", yet "0255" is refused although its value would be in
    // range.
    for (const Text& t : std::initializer_list<Text>{{"", std::nullopt},
                                                     {"0", std::nullopt},
                                                     {"1", 1},
                                                     {"07", 7},
                                                     {"255", 255},
                                                     {"256", std::nullopt},
                                                     {"1a", std::nullopt},
                                                     {"-3", std::nullopt},
                                                     {" 5", std::nullopt},
                                                     {"0255", std::nullopt}})
        EXPECT_EQ(parseRelayNumber(t.text), t.relay) << '"' << t.text << '"';
}

} // namespace
} // namespace darvent
