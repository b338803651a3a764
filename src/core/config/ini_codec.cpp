#include "core/config/ini_codec.h"

#include <cerrno>
#include <iconv.h>

namespace darvent::ini_codec {
namespace {

// Converts with one replacement for every input piece iconv refuses; the piece is one
// byte of Windows-1251 or one UTF-8 sequence (or one stray byte of a broken one).
std::string convert(const char* to, const char* from, std::string_view in, bool inputIsUtf8)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: keep ASCII, replace the rest.
        for (unsigned char c : in)
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip the refused piece and write "?" for it.
        std::size_t skip = 1;
        if (inputIsUtf8) {
            const auto lead = static_cast<unsigned char>(*src);
            const std::size_t want = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            while (skip < want && skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                ++skip;
        }
        src += skip;
        srcLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string decode(std::string_view cp1251)
{
    return convert("UTF-8", "WINDOWS-1251", cp1251, false);
}

std::string encode(std::string_view utf8)
{
    return convert("WINDOWS-1251", "UTF-8", utf8, true);
}

} // namespace darvent::ini_codec
