// Windows-1251 text at the settings file boundary: the file holds single-byte Windows-1251,
// the station works in UTF-8. The conversion itself is iconv's.
#pragma once

#include <string>
#include <string_view>

namespace darvent::ini_codec {

// File bytes to UTF-8; a byte the code page leaves undefined reads as "?".
std::string decode(std::string_view cp1251);
// UTF-8 to file bytes; a character the code page cannot hold, or a broken UTF-8 sequence,
// is written as "?".
std::string encode(std::string_view utf8);

} // namespace darvent::ini_codec
