// Reading back a date or time that a settings save wrote in the regional formats: the
// numbers of the text in the order the format gives them, as the station's regional
// conversions accept them.
#pragma once

#include <optional>
#include <string_view>

#include "core/common/regional_formats.h"
#include "core/shell/clock.h"

namespace darvent {

// Day, month and year in the short date format's order; a two-digit year is 2000 ... 2049
// or 1950 ... 1999. Nothing for any other text or a day the calendar does not have.
std::optional<LocalDateTime> parseRegionalDate(const RegionalFormats& formats, std::string_view text);
// Hour, minute and optional second, with the AM/PM text when the long time format has one.
std::optional<LocalDateTime> parseRegionalTime(const RegionalFormats& formats, std::string_view text);

} // namespace darvent
