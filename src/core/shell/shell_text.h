// Texts of the main window shell: the caption with the program version and the
// timer-precision caption of the settings tab.
#pragma once

#include <cstdint>
#include <string>

namespace darvent {

inline constexpr const char* kMainWindowTitle = "Контроль и управление системой DARVENT 5000";

// "<title> [Версия ПО: <version>]"; an empty version keeps the brackets.
std::string mainWindowCaption(const std::string& version);

// "Точность системного таймера = 15,625ms" for an increment of 156 250 x 100 ns and a
// decimal comma: milliseconds in the shortest general form, "ms" without a space.
std::string timerPrecisionCaption(std::int64_t increment100ns, const std::string& decimalSeparator);

} // namespace darvent
