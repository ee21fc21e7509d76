// A macro as readable text: its round trip over every key and mode, and the
// errors a hand-written text can hold, each with its line.
#include <gtest/gtest.h>

#include "macro/key_names.h"
#include "macro/macro_text.h"

namespace kdx {
namespace {

MacroRecord Sample() {
    MacroRecord r;
    r.SetName(L"Copy \u00e9 = x");
    r.repeatMode = REPEAT_TIMES;
    r.repeatCount = 3;
    r.variationMs = 12;
    r.eventCount = 4;
    r.events[0] = {0xA2, ACTION_DOWN, 40};
    r.events[1] = {'C', ACTION_DOWN, 0};
    r.events[2] = {0xDE, ACTION_UP, 65535};
    r.events[3] = {VK_MOUSE_LEFT, ACTION_UP, 30};
    return r;
}

TEST(MacroTextTest, ASampleReadsAsDocumented) {
    EXPECT_EQ(FormatMacroText(Sample()),
              "KDX_Lumo macro\n"
              "name=Copy \xC3\xA9 = x\n"
              "mode=times\n"
              "count=3\n"
              "variation=12\n"
              "LCONTROL down 40\n"
              "C down 0\n"
              "' up 65535\n"
              "Left_Key up 30\n");
}

TEST(MacroTextTest, EveryKeyModeAndActionComesBackByteForByte) {
    // 255 events: every code once (0xFF too), with actions 0..3 and pauses
    // from 0 to 65535 spread over them.
    MacroRecord r;
    r.SetName(L"every key \u4e2d\U0001F600");
    r.eventCount = 255;
    for (int k = 0; k < 255; ++k)
        r.events[k] = {static_cast<uint8_t>(k + 1), static_cast<uint8_t>(k % 4), static_cast<uint16_t>(k * 257)};
    for (const uint8_t mode : {REPEAT_ONCE, REPEAT_TIMES, REPEAT_UNTIL_STOPPED, uint8_t{200}}) {
        SCOPED_TRACE(int(mode));
        r.repeatMode = mode;
        r.repeatCount = mode == REPEAT_TIMES ? 65535 : 0;
        r.variationMs = mode;
        const MacroTextRead back = ParseMacroText(FormatMacroText(r));
        ASSERT_TRUE(back.record) << back.error.line << ": " << back.error.message;
        EXPECT_EQ(EncodeMacroBytes(*back.record), EncodeMacroBytes(r));
        EXPECT_EQ(back.record->variationMs, r.variationMs);
    }
    // Code 0 too, with the words the event list shows.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const std::string word = KeyWordOf(static_cast<uint8_t>(code));
        EXPECT_EQ(KeyOfWord(word), code);
        if (KeyNameOf(static_cast<uint8_t>(code)) != TEXT_KEY_NOT_AVAILABLE) {
            EXPECT_EQ(word.find("0x"), std::string::npos) << "a key with a name is written by its name";
        }
    }
}

// Files older than the rule that names hold no control character may have
// one; the text escapes it (and half a surrogate pair) so that it reads back
// as the same record, and writes every other name as it is.
TEST(MacroTextTest, ANameComesBackUnitForUnit) {
    const struct {
        std::u16string units;
        const char* line;
    } cases[] = {
        {u"M\r", "name-escaped=M\\u000D"},
        {u"M\n", "name-escaped=M\\u000A"},
        {u"\tC:\\x\u0085", "name-escaped=\\u0009C:\\\\x\\u0085"},
        {u"a\xD800" u"b", "name-escaped=a\\uD800b"},
        {u"\xDC00\U0001F600", "name-escaped=\\uDC00\xF0\x9F\x98\x80"},
        {u"C:\\x0D", "name=C:\\x0D"},
        {u"\u4e2d\U0001F600", "name=\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {u"1234567890123456789", "name=1234567890123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        MacroRecord r = Sample();
        r.name.fill(0);
        std::copy(c.units.begin(), c.units.end(), r.name.begin());
        const std::string text = FormatMacroText(r);
        EXPECT_NE(text.find(std::string("\n") + c.line + "\n"), std::string::npos) << text;
        const MacroTextRead back = ParseMacroText(text);
        ASSERT_TRUE(back.record) << back.error.line << ": " << back.error.message;
        EXPECT_EQ(EncodeMacroBytes(*back.record), EncodeMacroBytes(r));
    }
}

TEST(MacroTextTest, HandWrittenTextIsReadLeniently) {
    const MacroTextRead read = ParseMacroText(
        "\xEF\xBB\xBFKDX_Lumo macro\r\n"
        "# comments and blank lines are fine\r\n"
        "\r\n"
        "NAME=  spaced  \r\n"
        "Mode = Until-Stopped\r\n"
        "lshift   DOWN   5\r\n"
        "  0x41 up 0\r\n"
        "\t'  down 7");
    ASSERT_TRUE(read.record) << read.error.line << ": " << read.error.message;
    const MacroRecord& r = *read.record;
    EXPECT_EQ(r.Name(), L"  spaced  ");
    EXPECT_EQ(r.repeatMode, REPEAT_UNTIL_STOPPED);
    EXPECT_EQ(r.repeatCount, 1) << "count defaults to 1";
    EXPECT_EQ(r.variationMs, 0);
    ASSERT_EQ(r.eventCount, 3);
    EXPECT_EQ(r.events[0].virtualKey, 0xA0);
    EXPECT_EQ(r.events[1].virtualKey, 'A');
    EXPECT_EQ(r.events[1].action, ACTION_UP);
    EXPECT_EQ(r.events[2].virtualKey, 0xDE);
    EXPECT_EQ(r.events[2].delayMs, 7);
}

TEST(MacroTextTest, ABadLineIsRefusedWithItsNumber) {
    const std::string head = "KDX_Lumo macro\nname=m\n";
    std::string tooMany = head;
    for (int i = 0; i < 256; ++i) tooMany += "A down 1\n";
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"empty", "", 1},
        {"no_first_line", "name=m\nA down 1\n", 1},
        {"no_name", "KDX_Lumo macro\nA down 1\n", 1},
        {"empty_name", "KDX_Lumo macro\nname=\n", 2},
        {"name_too_long", "KDX_Lumo macro\nname=12345678901234567890\n", 2},
        {"name_not_utf8", "KDX_Lumo macro\nname=\xC0\xAF\n", 2},
        {"name_with_a_control_character", "KDX_Lumo macro\nname=a\r\r\n", 2},
        {"name_with_a_c1_control_character", "KDX_Lumo macro\nname=a\xC2\x85\n", 2},
        {"escaped_name_with_a_raw_tab", "KDX_Lumo macro\nname-escaped=a\tb\n", 2},
        {"escaped_name_with_a_stray_backslash", "KDX_Lumo macro\nname-escaped=a\\b\n", 2},
        {"escaped_name_with_a_short_unit", "KDX_Lumo macro\nname-escaped=a\\u00D\n", 2},
        {"escaped_name_with_a_terminator", "KDX_Lumo macro\nname-escaped=a\\u0000\n", 2},
        {"escaped_name_too_long", "KDX_Lumo macro\nname-escaped=123456789012345678\\u000D\\u000A\n", 2},
        {"name_and_escaped_name", head + "name-escaped=n\n", 3},
        {"unknown_key", head + "A down 1\nNOSUCHKEY down 1\n", 4},
        {"not_available_is_no_name", head + "Not Available down 1\n", 3},
        {"bad_hex", head + "0xG1 down 1\n", 3},
        {"bad_action", head + "A press 1\n", 3},
        {"action_above_255", head + "A 256 1\n", 3},
        {"delay_above_65535", head + "A down 65536\n", 3},
        {"negative_delay", head + "A down -1\n", 3},
        {"delay_missing", head + "A down\n", 3},
        {"one_word", head + "A\n", 3},
        {"bad_mode", head + "mode=sometimes\n", 3},
        {"bad_count", head + "count=70000\n", 3},
        {"signed_count", head + "count=+3\n", 3},
        {"bad_variation", head + "variation=x\n", 3},
        {"unknown_header", head + "speed=2\n", 3},
        {"second_name", head + "name=n\n", 3},
        {"header_after_events", head + "A down 1\nmode=once\n", 4},
        {"more_than_255_events", tooMany, 258},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroTextRead read = ParseMacroText(c.text);
        EXPECT_FALSE(read.record);
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_FALSE(read.error.message.empty());
    }
}

}  // namespace
}  // namespace kdx
