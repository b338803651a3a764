// Conversion between the station's UTF-8 texts and the Windows-1251 code page of the files
// it shares with the installation's other tools (journal files, INI settings files).
#pragma once

#include <string>
#include <string_view>

namespace darvent::cp1251 {

// UTF-8 to Windows-1251. A character the code page cannot hold becomes one "?", and so
// does each malformed UTF-8 sequence; nothing is dropped silently and nothing throws.
std::string fromUtf8(std::string_view utf8);

// Windows-1251 to UTF-8. The one byte the code page leaves undefined (0x98) becomes "?".
std::string toUtf8(std::string_view bytes);

} // namespace darvent::cp1251
