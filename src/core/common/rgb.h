// Colours of lamps, panels and captions, and the conversion from the 0x00BBGGRR colour
// values the installation's documentation uses.
#pragma once

#include <cstdint>

namespace darvent {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// 0x00BBGGRR: blue in the high byte.
constexpr Rgb fromBgr(std::uint32_t value)
{
    return Rgb{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
               static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

namespace colors {
inline constexpr Rgb kGrey{128, 128, 128}; // lamp off / not reported
inline constexpr Rgb kLime{0, 255, 0};     // present, answering, active
inline constexpr Rgb kRed{255, 0, 0};      // selected or fault
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kBackground{79, 79, 79};   // 0x4F4F4F, the panel background
inline constexpr Rgb kButton{70, 0, 0};         // 0x000046, console button face
inline constexpr Rgb kButtonPressed{138, 0, 0}; // 0x00008A, pressed console button
} // namespace colors

} // namespace darvent
