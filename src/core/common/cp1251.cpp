#include "core/common/cp1251.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace darvent::cp1251 {

namespace {

// The code points of bytes 0x80 ... 0xFF; 0 for 0x98, which the code page leaves undefined.
constexpr std::array<std::uint16_t, 128> kHigh{{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
}};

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

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the well-formed UTF-8 sequence at text[0] (no overlong form, no
// surrogate, nothing beyond U+10FFFF) and its length; length 0 when it is not well formed.
std::pair<std::uint32_t, std::size_t> decode(std::string_view text)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (text.size() < 2 || !continuation(at(1)))
            return {0, 0};
        return {((lead & 0x1Fu) << 6) | (at(1) & 0x3Fu), 2};
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (text.size() < 3 || !continuation(at(1)) || !continuation(at(2)))
            return {0, 0};
        if ((lead == 0xE0 && at(1) < 0xA0) || (lead == 0xED && at(1) > 0x9F))
            return {0, 0};
        return {((lead & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu), 3};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (text.size() < 4 || !continuation(at(1)) || !continuation(at(2)) || !continuation(at(3)))
            return {0, 0};
        if ((lead == 0xF0 && at(1) < 0x90) || (lead == 0xF4 && at(1) > 0x8F))
            return {0, 0};
        return {((lead & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | ((at(2) & 0x3Fu) << 6) | (at(3) & 0x3Fu), 4};
    }
    return {0, 0};
}

// The byte of a code point above ASCII, or 0 when the code page lacks it.
unsigned char byteOf(std::uint32_t codePoint)
{
    // Cyrillic А ... я, the bulk of every Russian text, lie in one run.
    if (codePoint >= 0x0410 && codePoint <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (codePoint - 0x0410));
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == codePoint && codePoint != 0)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

void appendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
}

} // namespace

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        const auto [codePoint, length] = decode(utf8.substr(pos));
        if (length == 0) {
            out.push_back('?');
            pos += utf8Skip(utf8.substr(pos));
            continue;
        }
        const unsigned char byte = byteOf(codePoint);
        out.push_back(byte ? static_cast<char>(byte) : '?');
        pos += length;
    }
    return out;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
            continue;
        }
        const std::uint16_t codePoint = kHigh[c - 0x80u];
        if (codePoint == 0)
            out.push_back('?');
        else
            appendUtf8(out, codePoint);
    }
    return out;
}

} // namespace darvent::cp1251
