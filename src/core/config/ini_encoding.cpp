/*
 * Decides which encoding a settings file is in and brings a UTF-8 one to Windows-1251, the form
 * the INI parser takes. The whole input is validated first; only then is it converted line by
 * line, each line being turned back and compared to find lost characters. Section and key names
 * are cut out by the parser's rules, so a reported place matches what a lookup would use.
 */
#include "core/config/ini_encoding.h"

#include "core/config/ini_document.h"

#include "core/common/cp1251.h"

namespace darvent {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool hasHighByte(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

// Walks one sequence at a time; the lead byte fixes the length and, for four values, narrows the
// second byte. E0 80 80 fails because 80 is below A0. Leads C0, C1 and F5 upwards are refused
// outright. Empty input is valid.
bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned lo = 0x80, hi = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off at the end is refused here, which also keeps the reads below within
        // the input.
        if (i + len > bytes.size())
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lo || second > hi)
            return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

const char* encodingName(IniEncoding encoding) { return encoding == IniEncoding::Utf8 ? "UTF-8" : "Windows-1251"; }

DecodedIni decodeIni(std::string_view fileBytes)
{
    DecodedIni out;
    const bool bom = fileBytes.starts_with(kBom);
    // Plain ASCII has the same bytes in both encodings, so without a mark it passes unchanged. A
    // mark does not rescue a file with invalid UTF-8 further on.
    if (!isValidUtf8(fileBytes) || (!bom && !hasHighByte(fileBytes))) {
        out.bytes = std::string(fileBytes);
        return out;
    }
    out.encoding = IniEncoding::Utf8;
    std::string_view text = bom ? fileBytes.substr(kBom.size()) : fileBytes;
    out.bytes.reserve(text.size());
    // Line by line, so that a character lost on the way is named by the key that held it.
    std::string section;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // The LF stays in the line, so line ends pass through unchanged and the line is never
        // empty.
        const std::string_view line = end == std::string_view::npos ? text : text.substr(0, end + 1);
        text.remove_prefix(line.size());
        ++lineNumber;
        const std::string converted = cp1251::fromUtf8(line);
        out.bytes += converted;
        const std::string_view t = trimIniBlanks(line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
        const bool header = !t.empty() && t.front() == '[';
        // Remembered before the loss test, so keys below an intact header are still reported under
        // it.
        if (header) {
            std::string_view name = t.substr(1);
            name = name.substr(0, name.find(']'));
            section = std::string(trimIniBlanks(name));
        }
        // A replaced character does not survive the way back: "é" becomes "?" and no longer equals
        // the source.
        if (cp1251::toUtf8(converted) == line)
            continue;
        const auto eq = t.find('=');
        // Tested first, so a header that contains "=" is not reported as a key.
        if (header)
            out.lossyPlaces.push_back("[" + section + "]");
        else if (eq != std::string_view::npos && !trimIniBlanks(t.substr(0, eq)).empty())
            out.lossyPlaces.push_back("[" + section + "] " + std::string(trimIniBlanks(t.substr(0, eq))));
        else
            out.lossyPlaces.push_back("строка " + std::to_string(lineNumber));
    }
    return out;
}

} // namespace darvent
