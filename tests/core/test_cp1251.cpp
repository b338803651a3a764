// Windows-1251 conversion: the Cyrillic letters on their code points, characters the code
// page lacks and malformed input as "?", and the way back.
#include <gtest/gtest.h>

#include <string>

#include "core/common/cp1251.h"

namespace darvent {
namespace {

TEST(Cp1251, CyrillicAndSignsLandOnTheirCodePoints)
{
    const std::string upper = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    const std::string lower = "абвгдежзийклмнопрстуфхцчшщъыьэюя";
    std::string expected;
    for (int b = 0xC0; b <= 0xFF; ++b)
        expected.push_back(static_cast<char>(b));
    EXPECT_EQ(cp1251::fromUtf8(upper + lower), expected);
    EXPECT_EQ(cp1251::fromUtf8("Ёё№€ «»"), "\xA8\xB8\xB9\x88\x20\xAB\xBB");
    EXPECT_EQ(cp1251::fromUtf8("[11.12.2023/9:05:07]"), "[11.12.2023/9:05:07]");
}

TEST(Cp1251, WhatTheCodePageCannotHoldBecomesOneQuestionMark)
{
    struct Case {
        std::string utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"a😀b", "a?b"},      // four-byte character
        {"中文", "??"},      // three-byte characters
        {"café", "caf?"},    // Latin letter outside the code page
        {"x\xC3", "x?"},     // cut off at the end
        {"\xE2\x82z", "?z"}, // cut off in the middle
        {"\x80\xBF", "??"},  // stray continuation bytes
        {"\xC0\x80", "??"},  // overlong form
        {"\xED\xA0\x80"
         "Я",
         "?\xDF"},                   // encoded surrogate
        {"\xE0\x90\xB0", "?"},       // overlong form of "а": not read as the letter
        {"\xF3\xA0\x80\x81t", "?t"}, // a language tag is not dropped without a trace
        {"\xF4\x90\x80\x80", "?"},   // beyond U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1251::fromUtf8(c.utf8), c.expected) << c.utf8;
}

TEST(Cp1251, EveryDefinedByteComesBackUnchanged)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)
            all.push_back(static_cast<char>(b));
    const std::string utf8 = cp1251::toUtf8(all);
    EXPECT_EQ(cp1251::toUtf8("\xC7\xE0\xEF\xF3\xF1\xEA"), "Запуск");
    EXPECT_EQ(cp1251::fromUtf8(utf8), all);
    // The one undefined byte.
    EXPECT_EQ(cp1251::toUtf8("a\x98z"), "a?z");
}

TEST(Cp1251, LongTextsConvertWhole)
{
    std::string utf8;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        utf8 += i % 7 == 0 ? "😀" : "Ж";
        bytes += i % 7 == 0 ? '?' : '\xC6';
    }
    EXPECT_EQ(cp1251::fromUtf8(utf8), bytes);
    EXPECT_EQ(cp1251::toUtf8(std::string(5000, '\xC6')).size(), 10000u);
}

} // namespace
} // namespace darvent
