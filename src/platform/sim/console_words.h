// The words of darvent-sim's command lines, shared by the controller's and the ModBus
// device's commands: numbers, on/off switches and the two kinds of reply.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/sim/sim_console.h"

namespace darvent::console_words {

// Decimal, or hexadecimal with 0x; the whole word must be a number within [low, high].
template <class T>
bool parseNumber(const std::string& word, long low, long high, T& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || end == word.c_str() || *end != '\0' || value < low || value > high)
        return false;
    out = static_cast<T>(value);
    return true;
}

inline bool parseSwitch(const std::string& word, const char* onWord, const char* offWord, bool& out)
{
    if (word == onWord) {
        out = true;
        return true;
    }
    if (word == offWord) {
        out = false;
        return true;
    }
    return false;
}

inline SimConsole::Reply fail(const std::string& text) { return SimConsole::Reply{false, false, "error: " + text}; }
inline SimConsole::Reply done() { return SimConsole::Reply{true, false, "ok"}; }

} // namespace darvent::console_words
