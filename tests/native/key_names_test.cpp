/*
 * Checks the text a macro's events and delays are shown with. KeyNameOf turns a key code from 0 to
 * 255 into a name, FormatEventLine puts an arrow for the action before that name, and
 * DelayLineText writes the pause. The last test checks the arithmetic that ties the lines of the
 * list to the events behind them, two lines to an event.
 */
#include <gtest/gtest.h>

#include <set>

#include "macro/key_names.h"

namespace kdx {
namespace {

// The code is an int so that a trace prints it as a number; it is narrowed to uint8_t at the call.
struct KeyNameCase {
    int code;
    const wchar_t* name;
};

// One row per rule and per boundary of each generated range.
const KeyNameCase KEY_NAME_CASES[] = {
    // letters and digits: one character each
    {65, L"A"}, {77, L"M"}, {90, L"Z"}, {48, L"0"}, {57, L"9"},
    // fixed words
    {8, L"BACK"}, {9, L"TAB"}, {12, L"CLEAR"}, {13, L"RETURN"}, {16, L"SHIFT"}, {17, L"CONTROL"},
    {18, L"MENU"}, {19, L"PAUSE"}, {20, L"CAPITAL"}, {21, L"KANA"}, {23, L"JUNJA"}, {24, L"FINAL"},
    {25, L"HANJA"}, {27, L"ESCAPE"}, {28, L"CONVERT"}, {29, L"NONCONVERT"}, {30, L"ACCEPT"},
    {31, L"MODECHANGE"}, {32, L"SPACE"}, {33, L"PRIOR"}, {34, L"NEXT"}, {35, L"END"}, {36, L"HOME"},
    {37, L"LEFT"}, {38, L"UP"}, {39, L"RIGHT"}, {40, L"DOWN"}, {41, L"SELECT"}, {42, L"PRINT"},
    {43, L"EXECUTE"}, {44, L"SNAPSHOT"}, {45, L"INSERT"}, {46, L"DELETE"}, {47, L"HELP"},
    {91, L"LWIN"}, {92, L"RWIN"}, {93, L"APPS"}, {95, L"SLEEP"},
    // numeric pad: a word with a digit, never the bare digit
    {96, L"NUMPAD0"}, {100, L"NUMPAD4"}, {105, L"NUMPAD9"},
    {106, L"MULTIPLY"}, {107, L"ADD"}, {108, L"SEPARATOR"}, {109, L"SUBTRACT"}, {110, L"DECIMAL"},
    {111, L"DIVIDE"},
    // function keys
    {112, L"F1"}, {121, L"F10"}, {135, L"F24"},
    {144, L"NUMLOCK"}, {145, L"SCROLL"}, {160, L"LSHIFT"}, {161, L"RSHIFT"}, {162, L"LCONTROL"},
    {163, L"RCONTROL"}, {164, L"LMENU"}, {165, L"RMENU"},
    // key caps
    {186, L";:"}, {187, L"+"}, {188, L","}, {189, L"-"}, {190, L"."}, {191, L"/?"}, {192, L"`~"},
    {219, L"[{"}, {220, L"\\|"}, {221, L"]}"}, {222, L" ' "},
    // mouse pseudo keys
    {240, L"Left_Key"}, {241, L"Right_Key"}, {242, L"Middle_Key"},
    // gaps
    {0, L"Not Available"}, {7, L"Not Available"}, {10, L"Not Available"}, {94, L"Not Available"},
    {136, L"Not Available"}, {224, L"Not Available"}, {243, L"Not Available"}, {255, L"Not Available"},
};

TEST(KeyNamesTest, EachRuleGivesItsText) {
    for (const KeyNameCase& c : KEY_NAME_CASES) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyNameOf(static_cast<uint8_t>(c.code)), c.name);
    }
}

// Every code without a name, and only those, reads "Not Available".
TEST(KeyNamesTest, UnnamedCodesAreExactlyTheGaps) {
    // Both ends of a pair belong to the gap, so {22, 22} is a single code. Giving a code in here a
    // name means splitting or shortening its pair.
    const std::pair<int, int> gaps[] = {{0, 7},     {10, 11},   {14, 15},   {22, 22},   {26, 26},
                                        {58, 64},   {94, 94},   {136, 143}, {146, 159}, {166, 185},
                                        {193, 218}, {223, 239}, {243, 255}};
    std::set<int> unnamed;
    for (const auto& gap : gaps)
        for (int code = gap.first; code <= gap.second; ++code) unnamed.insert(code);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const std::wstring name = KeyNameOf(static_cast<uint8_t>(code));
        // The comparison works both ways: a code in a gap that has a name fails, and so does a
        // code outside the gaps without one.
        EXPECT_EQ(name == L"Not Available", unnamed.count(code) == 1);
        EXPECT_FALSE(name.empty());
    }
}

TEST(KeyNamesTest, EventLineIsMarkerAndNameWithoutSpace) {
    // Action 1 gives the down arrow and 2 the up arrow; 0 and 3 stand for the values on either
    // side, which leave the bare name.
    const struct {
        int key, action;
        const wchar_t* line;
    } cases[] = {
        {65, 1, L"[\u2193]A"},          {160, 2, L"[\u2191]LSHIFT"}, {240, 1, L"[\u2193]Left_Key"},
        {242, 2, L"[\u2191]Middle_Key"}, {65, 0, L"A"},              {65, 3, L"A"},
        {255, 1, L"[\u2193]Not Available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.action);
        EXPECT_EQ(FormatEventLine(static_cast<uint8_t>(c.key), static_cast<uint8_t>(c.action)), c.line);
    }
}

TEST(KeyNamesTest, DelayLineIsFourSpacesNumberAndMs) {
    EXPECT_EQ(DelayLineText(0), L"    0ms");
    EXPECT_EQ(DelayLineText(30), L"    30ms");
    EXPECT_EQ(DelayLineText(65535), L"    65535ms");
}

TEST(KeyNamesTest, LineRuleMapsLinesToEvents) {
    // line: event, delay line?
    const struct {
        int line, event;
        bool delay;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, false}, {3, 1, true}, {508, 254, false}, {-1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(EventIndexOfLine(c.line), c.event);
        EXPECT_EQ(IsDelayLine(c.line), c.delay);
    }
    EXPECT_EQ(KeyLineOfEvent(3), 6);
}

}  // namespace
}  // namespace kdx
