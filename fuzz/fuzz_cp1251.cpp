// Fuzz target for the Windows-1251 conversion: any bytes read as Windows-1251 give valid
// UTF-8 that converts back to the same bytes (the undefined 0x98 as "?"); any bytes read
// as UTF-8 give at most one code page byte per input byte and keep ASCII as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/common/cp1251.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_cp1251: %s\n", what);
    std::abort();
}

bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80                   ? 1
                        : (c >= 0xC2 && c <= 0xDF) ? 2
                        : (c >= 0xE0 && c <= 0xEF) ? 3
                        : (c >= 0xF0 && c <= 0xF4) ? 4
                                                   : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = darvent::cp1251::toUtf8(bytes);
    if (!validUtf8(utf8))
        fail("Windows-1251 text gave malformed UTF-8");
    std::string expected = bytes;
    for (char& c : expected)
        if (c == '\x98')
            c = '?';
    if (darvent::cp1251::fromUtf8(utf8) != expected)
        fail("round trip changed the bytes");

    const std::string back = darvent::cp1251::fromUtf8(bytes);
    if (back.size() > bytes.size())
        fail("more code page bytes than input bytes");
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && back != bytes)
        fail("ASCII changed");
    return 0;
}
