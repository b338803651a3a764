// The text encoding of a settings file as it comes from disk. The station writes Windows-1251,
// but a file edited with a Linux text editor comes back as UTF-8; read as Windows-1251 its
// names would load garbled and the next save would make that permanent. A file is UTF-8
// when the whole of it is valid UTF-8 and it holds a byte above ASCII (or begins with the
// UTF-8 byte order mark); any other file is Windows-1251. Windows-1251 Cyrillic almost
// never forms valid UTF-8 over a whole file, and the decision is never made on a part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace darvent {

enum class IniEncoding { Windows1251, Utf8 };

struct DecodedIni {
    IniEncoding encoding = IniEncoding::Windows1251;
    // The text in Windows-1251, as IniDocument reads it.
    std::string bytes;
    // Where a UTF-8 file holds characters Windows-1251 has no form for (each becomes "?"):
    // "[Section] key" for a key line, "[Section]" for a header, "строка N" for other lines.
    std::vector<std::string> lossyPlaces;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
DecodedIni decodeIni(std::string_view fileBytes);
// "Windows-1251" or "UTF-8".
const char* encodingName(IniEncoding encoding);

} // namespace darvent
