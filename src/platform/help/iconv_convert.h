// The conversion loop over an open iconv descriptor, shared by the help archive decoder and
// the manual packer; each decides what stands in for a sequence the converter cannot take.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace darvent {

// Where the converter stops at a sequence it cannot take, onStuck(rest, out, cutShort) is
// called with the unconverted rest of the input (cutShort: the rest is an incomplete
// sequence at the very end); it appends a stand-in to out and returns how many bytes of
// rest that covers, or 0 to give up. Returns the converted text, or nothing on giving up.
template <typename OnStuck>
std::optional<std::string> convertWithIconv(iconv_t cd, std::string_view bytes, OnStuck onStuck)
{
    std::string out;
    out.reserve(bytes.size() * 2 + 16);
    char buffer[4096];
    // iconv's signature takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        const bool cutShort = errno == EINVAL;
        const std::size_t covered = onStuck(std::string_view(in, inLeft), out, cutShort);
        if (covered == 0 || covered > inLeft)
            return std::nullopt;
        in += covered;
        inLeft -= covered;
        // Back to the initial shift state before going on after the stand-in.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return out;
}

} // namespace darvent
