// The priority order of the alert sources, chosen on SetPriorityScenaryi, and the
// "Приоритет = n" captions of the scenario tabs.
#pragma once

#include <array>
#include <string>

#include "core/scenario/scenario_source.h"

namespace darvent {

using PriorityOrder = std::array<Source, 3>;

struct PriorityChoice {
    const char* text; // item text of SetPriorityScenaryi
    PriorityOrder order;
};

inline constexpr std::array<PriorityChoice, 6> kPriorityChoices{{
    {"DK->KC->MB", {Source::DK, Source::KC, Source::MB}},
    {"DK->MB->KC", {Source::DK, Source::MB, Source::KC}},
    {"KC->DK->MB", {Source::KC, Source::DK, Source::MB}},
    {"KC->MB->DK", {Source::KC, Source::MB, Source::DK}},
    {"MB->DK->KC", {Source::MB, Source::DK, Source::KC}},
    {"MB->KC->DK", {Source::MB, Source::KC, Source::DK}},
}};

inline constexpr const char* kPriorityCaptionStem = "Приоритет = ";
inline constexpr const char* kPriorityComboLabel = "-- Приоритет управл. сценар.";

// 1 for the first source of the order, 3 for the last.
constexpr int priorityRank(const PriorityOrder& order, Source source)
{
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == source)
            return static_cast<int>(i) + 1;
    return 0;
}

inline std::string priorityCaption(const PriorityOrder& order, Source source)
{
    return kPriorityCaptionStem + std::to_string(priorityRank(order, source));
}

} // namespace darvent
