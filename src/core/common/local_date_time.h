// A wall-clock date and time as the station's clock and calendar see it (no time zone; the
// defaults are the zero date of the settings file's date values).
#pragma once

namespace darvent {

struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

} // namespace darvent
