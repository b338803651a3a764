// The three alert sources of the scenarios: how many scenario groups each has, the suffix its
// controls carry and where its contact bits sit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace darvent {

// Numbered as the active-source codes of the run: 0 is "none".
enum class Source : int { DK = 1, KC = 2, MB = 3 };

inline constexpr std::array<Source, 3> kSources{Source::DK, Source::KC, Source::MB};
inline constexpr int kMaxGroups = 16;
inline constexpr int kStepsPerGroup = 4;
inline constexpr int kAlertGroupsPerStep = 8;

constexpr int groupCount(Source source) { return source == Source::KC ? 16 : 8; }
constexpr int sourceIndex(Source source) { return static_cast<int>(source) - 1; }

// Contact bytes of the status block.
inline constexpr std::size_t kStatusKcLow = 323;  // KC groups 1 ... 8, bit g-1
inline constexpr std::size_t kStatusKcHigh = 322; // KC groups 9 ... 16, bit g-9
inline constexpr std::size_t kStatusDk = 325;     // paging-console contacts, bit g-1

// The contact bits of one source as one word: bit g-1 = input of group g active.
struct ContactWord {
    std::uint16_t bits = 0;
    bool group(int g) const { return g >= 1 && g <= kMaxGroups && (bits >> (g - 1)) & 1u; }
    bool any() const { return bits != 0; }
};

} // namespace darvent
