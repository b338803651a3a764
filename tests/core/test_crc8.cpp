/*
 * Compares crc8 with a known check string and with a shift register run bit by bit: start 0xFF,
 * highest bit first, polynomial 0x31, no final inversion.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/protocol/crc8.h"

namespace darvent {
namespace {

TEST(Crc8, CataloguedCheckValueAndBitwiseDefinitionAgree)
{
    const char* check = "123456789";
    EXPECT_EQ(crc8(reinterpret_cast<const std::uint8_t*>(check), std::strlen(check)), 0xF7);
    // No byte is read at length zero, so the start value 0xFF comes back even with a null pointer.
    EXPECT_EQ(crc8(nullptr, 0), 0xFF);
    // Bit by bit, as the controller computes it, for every two-byte command frame.
    for (int index = 0; index < 256; ++index) {
        for (int value : {0, 1, 90, 255}) {
            const std::uint8_t frame[2] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(value)};
            // Both ways must agree on the start value as well as on the polynomial.
            std::uint8_t reg = 0xFF;
            for (std::uint8_t b : frame) {
                reg ^= b;
                for (int i = 0; i < 8; ++i)
                    reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31)
                                       : static_cast<std::uint8_t>(reg << 1);
            }
            ASSERT_EQ(crc8(frame, 2), reg) << index << "," << value;
        }
    }
}

} // namespace
} // namespace darvent
