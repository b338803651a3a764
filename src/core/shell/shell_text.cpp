/*
 * Assembles two captions as plain strings from the values passed in.
 */
#include "core/shell/shell_text.h"

#include <charconv>

namespace darvent {

std::string mainWindowCaption(const std::string& version)
{
    return std::string(kMainWindowTitle) + " [Версия ПО: " + version + "]";
}

std::string timerPrecisionCaption(std::int64_t increment100ns, const std::string& decimalSeparator)
{
    const double ms = static_cast<double>(increment100ns) / 10000.0;
    char buffer[64];
    // to_chars ignores the locale and writes a point, so the replacement below has one known
    // character to look for; a whole number such as 1 has none.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ms, std::chars_format::general);
    std::string number(buffer, result.ptr);
    if (const auto dot = number.find('.'); dot != std::string::npos)
        number.replace(dot, 1, decimalSeparator);
    return "Точность системного таймера = " + number + "ms";
}

} // namespace darvent
