#include "core/common/cp1251.h"

#include <cerrno>
#include <cstddef>
#include <iconv.h>

namespace darvent::cp1251 {

namespace {

constexpr const char* kCodePage = "WINDOWS-1251";
constexpr const char* kUtf8 = "UTF-8";

// Bytes to pass over at text[0] when it cannot be converted: a whole character when it is
// well formed (the code page lacks it), else the lead byte with the continuation bytes
// that belong to it, so that one broken character gives one "?".
std::size_t utf8Skip(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    std::size_t taken = 1;
    while (taken < length && taken < text.size() && (static_cast<unsigned char>(text[taken]) & 0xC0) == 0x80)
        ++taken;
    return taken;
}

// One conversion descriptor per direction and thread: opening one is far dearer than a
// short conversion, and a descriptor carries state, so threads must not share it.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts everything; at a sequence the target cannot take, or a malformed one,
    // writes "?" and passes over skip(rest) bytes (at least one).
    template <class Skip>
    std::string convert(std::string_view input, Skip skip)
    {
        std::string out;
        out.reserve(input.size() * 2 + 8);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[256];
        std::size_t pos = 0;
        while (pos < input.size()) {
            char* in = const_cast<char*>(input.data() + pos);
            std::size_t inLeft = input.size() - pos;
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t result = iconv(m_cd, &in, &inLeft, &to, &toLeft);
            const int error = errno;
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            pos = static_cast<std::size_t>(in - input.data());
            if (result != static_cast<std::size_t>(-1) || error == E2BIG)
                continue;
            // EILSEQ (not representable or malformed) or EINVAL (cut off at the end).
            out.push_back('?');
            pos += skip(input.substr(pos));
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Without the system's conversion modules only ASCII can be carried over faithfully.
std::string asciiOnly(std::string_view input, bool inputIsUtf8)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < input.size()) {
        if (static_cast<unsigned char>(input[pos]) < 0x80) {
            out.push_back(input[pos++]);
            continue;
        }
        out.push_back('?');
        pos += inputIsUtf8 ? utf8Skip(input.substr(pos)) : 1;
    }
    return out;
}

} // namespace

std::string fromUtf8(std::string_view utf8)
{
    thread_local Converter converter(kCodePage, kUtf8);
    if (!converter.valid())
        return asciiOnly(utf8, true);
    return converter.convert(utf8, utf8Skip);
}

std::string toUtf8(std::string_view bytes)
{
    thread_local Converter converter(kUtf8, kCodePage);
    if (!converter.valid())
        return asciiOnly(bytes, false);
    return converter.convert(bytes, [](std::string_view) { return std::size_t{1}; });
}

} // namespace darvent::cp1251
