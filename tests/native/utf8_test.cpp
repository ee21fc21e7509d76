/*
 * Checks the conversions between UTF-8 and wide text in both directions, then that the command
 * line tool applies the same strictness to its arguments. Decoding is all or nothing, so one bad
 * sequence yields no value, while encoding gives a result even for wide text that is not valid.
 */
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "kdxctl_runner.h"

namespace kdx {
namespace {

// Code points as wide text whatever the width of wchar_t.
std::wstring Wide(std::initializer_list<uint32_t> codePoints) {
    std::wstring out;
    for (uint32_t c : codePoints) {
        // With a 16-bit wchar_t, a code point from 0x10000 up needs a surrogate pair. For 0x10FFFF
        // the offset is 0xFFFFF, whose upper and lower ten bits are both 0x3FF, which gives 0xDBFF
        // and 0xDFFF.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

TEST(Utf8, ValidTextRoundTripsAtEveryLengthBoundary) {
    // The values sit on both sides of each change in encoded length: 0x7F and 0x80, 0x7FF and
    // 0x800, 0xFFFF and 0x10000. 0xD7FF and 0xE000 enclose the surrogate range.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"", L""},
        {"a/\x7F", Wide({'a', '/', 0x7F})},
        {"\xC2\x80\xDF\xBF", Wide({0x80, 0x7FF})},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", Wide({0x800, 0xD7FF, 0xE000, 0xFFFF})},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", Wide({0x10000, 0x10FFFF})},
        {"Copy\xC3\xA9 \xE2\x86\x93", Wide({'C', 'o', 'p', 'y', 0xE9, ' ', 0x2193})},
    };
    for (const auto& [bytes, wide] : cases) {
        // Empty input must give an engaged optional holding an empty string, which differs from
        // the nullopt of a rejected text.
        EXPECT_EQ(FromUtf8(bytes), std::optional<std::wstring>(wide)) << bytes;
        EXPECT_EQ(ToUtf8(wide), bytes);
    }
}

TEST(Utf8, InvalidTextIsRejectedWhole) {
    const char* const cases[] = {
        "\xC0\xAF",              // overlong '/'
        "a\xC1\xBF",             // overlong DEL
        "\xE0\x80\xAF",          // overlong '/' in three bytes
        "\xE0\x9F\xBF",          // overlong U+07FF
        "\xF0\x8F\xBF\xBF",      // overlong U+FFFF
        "\xED\xA0\x80",          // encoded high surrogate
        "\xED\xBF\xBF",          // encoded low surrogate
        "\xF4\x90\x80\x80",      // above U+10FFFF
        "\xF5\x80\x80\x80",      // never a lead byte
        "\xFF",
        "\x80",                  // stray continuation
        "ab\xBF",
        "\xE2\x82",              // cut short at the end
        "\xE2\x82x",             // cut short before another character
        "\xC3\xA9\xC3",
    };
    for (const char* bytes : cases) EXPECT_FALSE(FromUtf8(bytes).has_value()) << ::testing::PrintToString(bytes);
}

TEST(Utf8, WhatUtf8CannotCarryEncodesAsReplacement) {
    // The expected literal is split before b because b is a hex digit and would otherwise be read
    // as part of the \xBD escape.
    EXPECT_EQ(ToUtf8(std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ToUtf8(std::wstring{static_cast<wchar_t>(0xDC00)}), "\xEF\xBF\xBD");
    // A 16-bit wchar_t cannot hold 0x110000, so the case exists only where wchar_t is four bytes.
    if (sizeof(wchar_t) == 4) {
        EXPECT_EQ(ToUtf8(std::wstring{static_cast<wchar_t>(0x110000)}), "\xEF\xBF\xBD");
    }
}

TEST(Utf8, KdxctlRefusesArgumentsThatAreNotUtf8) {
    // The overlong form would otherwise name "/etc/passwd"-like paths.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"profile", "show", "--config", "\xC0\xAF" "config.ini", "1"},
          std::vector<std::string>{"macro", "show", "\xED\xA0\x80"},
          std::vector<std::string>{"reports", "--config", "x\xE2\x82", "1"}}) {
        const testing_ctl::CtlResult r = testing_ctl::RunCtl(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kdx
