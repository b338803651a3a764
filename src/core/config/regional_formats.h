// The operator's regional short date and long time formats, used for the moment a settings
// file was written. The station's default is the Russian one: "11.12.2023" and "9:05:07".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/shell/clock.h"

namespace darvent {

struct RegionalFormats {
    std::function<std::string(const LocalDateTime&)> shortDate;
    std::function<std::string(const LocalDateTime&)> longTime;
    // The date or time part of a text written in those formats; nothing when unreadable.
    std::function<std::optional<LocalDateTime>(std::string_view)> parseDate;
    std::function<std::optional<LocalDateTime>(std::string_view)> parseTime;
};

// dd.MM.yyyy and H:mm:ss.
RegionalFormats russianFormats();

} // namespace darvent
