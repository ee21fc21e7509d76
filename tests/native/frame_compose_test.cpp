#include <gtest/gtest.h>

#include <algorithm>

#include "base/program.h"
#include "ui/frame.h"

namespace kdx {

void PrintTo(const AreaCopy& c, std::ostream* os) {
    *os << "{image " << int(c.image) << " from " << c.sourceX << "," << c.sourceY << " size " << c.width << "x"
        << c.height << " to " << c.destX << "," << c.destY << "}";
}

namespace {

// Every area gets its own place so that a copy names its entry.
SkinTables MakeSkin() {
    SkinTables skin;
    for (int i = 0; i < MAIN_BUTTON_COUNT; ++i)
        skin.mainButtons[i] = {i * 10, 1000 + i, 6, 4, L"M" + std::to_wstring(i)};
    for (int i = 0; i < COLOR_BUTTON_COUNT; ++i)
        skin.colorButtons[i] = {i * 10, 2000 + i, 6, 4, L"C" + std::to_wstring(i)};
    for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i)
        skin.advancedButtons[i] = {i * 10, 3000 + i, 6, 4, L"A" + std::to_wstring(i)};
    for (int c = 1; c < FUNCTION_LABEL_COUNT; ++c) skin.functionNames[c] = L"F" + std::to_wstring(c);
    return skin;
}

const SkinTables& Skin() {
    static const SkinTables skin = MakeSkin();
    return skin;
}

AreaCopy Main(FrameImage image, int entry) {
    const SkinButton& b = Skin().mainButtons[entry];
    return {image, b.x, b.y, b.width, b.height, b.x, b.y};
}
AreaCopy Color(FrameImage image, int entry) {
    const SkinButton& b = Skin().colorButtons[entry];
    return {image, b.x, b.y, b.width, b.height, b.x, b.y};
}
AreaCopy Advanced(FrameImage image, int entry) {
    const SkinButton& b = Skin().advancedButtons[entry];
    return {image, b.x, b.y, b.width, b.height, b.x, b.y};
}
AreaCopy Knob(int stop) {
    const SkinButton& b = Skin().mainButtons[stop];
    return {FrameImage::Knob, 0, 0, b.width, b.height, b.x + 7, b.y};
}

// The state right after start-up with factory profile 1 and the driver active.
FrameSnapshot Fresh(uint8_t page = PAGE_MAIN) {
    FrameSnapshot s;
    s.skin = &Skin();
    s.page = page;
    s.currentProfile = 1;
    s.settings = FactoryProfile1();
    for (int i = 0; i < DPI_LEVEL_COUNT; ++i) {
        s.appliedDpiSet[i] = s.settings.dpiSet[i];
        s.dpiSliderArea[i] = SliderAreaOf(i, s.settings.dpiSet[i]);
    }
    return s;
}

bool Has(const FramePlan& plan, const AreaCopy& copy) {
    return std::find(plan.copies.begin(), plan.copies.end(), copy) != plan.copies.end();
}
// Copies of one table entry's place, whatever the image.
std::vector<FrameImage> ImagesAt(const FramePlan& plan, const SkinButton& area) {
    std::vector<FrameImage> images;
    for (const AreaCopy& c : plan.copies)
        if (c.destX == area.x && c.destY == area.y) images.push_back(c.image);
    return images;
}
const FrameText& TextAt(const FramePlan& plan, size_t n) { return plan.texts.at(n); }

TEST(FrameMain, FreshFrameInDrawingOrder) {
    const FramePlan plan = ComposeFrame(Fresh());
    const std::vector<AreaCopy> expected = {
        Main(FrameImage::Down, 65),                              // active level 0
        Knob(46), Main(FrameImage::Down, 27),                    // level 0: code 1
        Knob(52), Main(FrameImage::Down, 28),                    // level 1: code 2
        Knob(59), Main(FrameImage::Down, 29),                    // level 2: code 4
        Knob(60), Main(FrameImage::Down, 30),                    // level 3: code 0
        Main(FrameImage::Down, 32),                              // wheel 0
        Main(FrameImage::Down, 4), Main(FrameImage::Down, 9),    // profile 1, main tab
    };
    EXPECT_EQ(plan.copies, expected);
}

TEST(FrameMain, NoHoverLookBeforeThePointerMoves) {
    for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
        const FramePlan plan = ComposeFrame(Fresh(page));
        for (const AreaCopy& c : plan.copies) EXPECT_NE(c.image, FrameImage::Over) << int(page);
    }
}

struct StripCase {
    const char* name;
    uint8_t page;
    int32_t profile, mainHover;
    bool buttonDown;
    std::vector<std::pair<int, FrameImage>> strip;  // copies of entries 0..16, in order
};

class FrameStrip : public ::testing::TestWithParam<StripCase> {};

TEST_P(FrameStrip, FirstMatchingRuleDecides) {
    const StripCase& c = GetParam();
    FrameSnapshot s = Fresh(c.page);
    s.currentProfile = c.profile;
    s.mainHover = c.mainHover;
    s.buttonDown = c.buttonDown;
    const FramePlan plan = ComposeFrame(s);
    std::vector<AreaCopy> expected;
    for (const auto& [entry, image] : c.strip) expected.push_back(Main(image, entry));
    // The strip is drawn last, after the page's own copies.
    ASSERT_GE(plan.copies.size(), expected.size());
    const std::vector<AreaCopy> tail(plan.copies.end() - static_cast<long>(expected.size()), plan.copies.end());
    EXPECT_EQ(tail, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStrip,
    ::testing::Values(
        StripCase{"ProfileAndTab", PAGE_MAIN, 3, 255, false, {{6, FrameImage::Down}, {9, FrameImage::Down}}},
        StripCase{"SelectedProfileStaysPressedUnderPointer", PAGE_ADVANCED, 2, 5, false,
                  {{5, FrameImage::Down}, {10, FrameImage::Down}}},
        StripCase{"TabShownTakesHoverLook", PAGE_LIGHTING, 1, 11, false,
                  {{4, FrameImage::Down}, {11, FrameImage::Over}}},
        StripCase{"HoverPressed", PAGE_ADVANCED, 1, 3, true,
                  {{3, FrameImage::Down}, {4, FrameImage::Down}, {10, FrameImage::Down}}},
        StripCase{"HoverOverOtherTab", PAGE_LIGHTING, 5, 9, false,
                  {{8, FrameImage::Down}, {9, FrameImage::Over}, {11, FrameImage::Down}}},
        StripCase{"ProfileOutOfRangeShowsNone", PAGE_ADVANCED, 7, 255, false, {{10, FrameImage::Down}}},
        StripCase{"ProfileZeroShowsNone", PAGE_ADVANCED, 0, 255, false, {{10, FrameImage::Down}}}),
    [](const ::testing::TestParamInfo<StripCase>& p) { return std::string(p.param.name); });

TEST(FrameHover, EachPageUsesItsOwnTableAndIndex) {
    struct Case {
        uint8_t page;
        bool buttonDown;
        AreaCopy first;
    };
    const Case cases[] = {
        {PAGE_MAIN, false, Main(FrameImage::Over, 41)},
        {PAGE_MAIN, true, Main(FrameImage::Down, 41)},
        {PAGE_ADVANCED, false, Advanced(FrameImage::Over, 5)},
        {PAGE_LIGHTING, true, Color(FrameImage::Down, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        FrameSnapshot s = Fresh(c.page);
        s.mainHover = 41;
        s.advancedHover = 5;
        s.colorHover = 2;
        s.buttonDown = c.buttonDown;
        const FramePlan plan = ComposeFrame(s);
        ASSERT_FALSE(plan.copies.empty());
        EXPECT_EQ(plan.copies.front(), c.first);
    }
}

TEST(FrameMain, ActivationMarkBlinksBetweenHoverAndPressed) {
    struct Case {
        bool driverActive;
        int32_t button;
        bool blink;
        std::vector<FrameImage> images;  // at the mark of button 3 (entry 71)
        bool connected = true;
    };
    const Case cases[] = {
        {false, 3, true, {FrameImage::Over}},
        {false, 3, false, {FrameImage::Down}},
        {true, 3, true, {}},
        // No click can reach the program: nothing asks for one.
        {false, 3, true, {}, false},
    };
    for (const Case& c : cases) {
        FrameSnapshot s = Fresh();
        s.mouseConnected = c.connected;
        s.driverActive = c.driverActive;
        s.activationButton = c.button;
        s.promptBlinkOn = c.blink;
        EXPECT_EQ(ImagesAt(ComposeFrame(s), Skin().mainButtons[71]), c.images);
    }
}

TEST(FrameMain, ActivationButtonOutsideOneToEightDrawsNoMark) {
    for (int32_t button : {0, 9, 12, 300, -1}) {
        FrameSnapshot s = Fresh();
        s.driverActive = false;
        s.activationButton = button;
        const FramePlan reference = ComposeFrame(Fresh());
        EXPECT_EQ(ComposeFrame(s).copies, reference.copies) << button;
    }
}

TEST(FrameMain, DisabledLevelKeepsKnobButNotSwitch) {
    FrameSnapshot s = Fresh();
    s.settings.dpiSetEnabled[2] = 0;
    const FramePlan plan = ComposeFrame(s);
    EXPECT_TRUE(Has(plan, Knob(59)));
    EXPECT_TRUE(ImagesAt(plan, Skin().mainButtons[29]).empty());
}

TEST(FrameMain, OutOfRangeModelValuesDrawNothingPastTables) {
    FrameSnapshot s = Fresh();
    s.settings.dpiLevel = 4;
    s.dpiSliderArea[1] = SliderAreaOf(1, 7);  // a code above 4 lands on level 2's stops
    s.dpiSliderArea[3] = 200;
    s.settings.wheelStatus = 9;
    const FramePlan plan = ComposeFrame(s);
    for (int entry = 65; entry <= 68; ++entry) EXPECT_TRUE(ImagesAt(plan, Skin().mainButtons[entry]).empty());
    EXPECT_TRUE(Has(plan, Knob(46)));
    EXPECT_TRUE(Has(plan, Knob(59)));
    EXPECT_FALSE(Has(plan, Knob(57)));
    EXPECT_EQ(std::count_if(plan.copies.begin(), plan.copies.end(),
                            [](const AreaCopy& c) { return c.image == FrameImage::Knob; }),
              2);
    EXPECT_TRUE(Has(plan, Main(FrameImage::Down, 33)));
}

TEST(FrameAdvanced, RecordingAndRepeatMarks) {
    for (bool recording : {false, true})
        for (bool repeats : {false, true}) {
            FrameSnapshot s = Fresh(PAGE_ADVANCED);
            s.isRecording = recording;
            s.currentMacroRepeats = repeats;
            const FramePlan plan = ComposeFrame(s);
            EXPECT_EQ(Has(plan, Advanced(FrameImage::Down, 4)), recording);
            EXPECT_EQ(Has(plan, Advanced(FrameImage::Down, 6)), repeats);
        }
}

TEST(FrameAdvanced, UntilStoppedAndTheRecordersDelayChoice) {
    for (bool untilStopped : {false, true})
        for (uint8_t delays : {0, 1, 2, 7}) {
            SCOPED_TRACE(std::to_string(untilStopped) + " " + std::to_string(delays));
            FrameSnapshot s = Fresh(PAGE_ADVANCED);
            s.currentMacroUntilStopped = untilStopped;
            s.recordDelayMode = delays;
            const FramePlan plan = ComposeFrame(s);
            EXPECT_EQ(Has(plan, Advanced(FrameImage::Down, 14)), untilStopped);
            EXPECT_FALSE(Has(plan, Advanced(FrameImage::Down, 6))) << "not repeating N times";
            for (int choice = 0; choice < 3; ++choice)
                EXPECT_EQ(Has(plan, Advanced(FrameImage::Down, 15 + choice)), choice == delays);
        }
}

TEST(FrameLighting, ModeMarkAndPreview) {
    struct Case {
        const char* name;
        uint8_t led;
        bool dark;
        int32_t colour;
        std::vector<FrameImage> mode;     // at the mode's selector
        std::vector<FrameImage> preview;  // at entry 11
    };
    const Case cases[] = {
        {"Blue", 0, false, 0, {FrameImage::Down}, {FrameImage::PreviewBlue}},
        {"PinkIsCanvas", 1, false, 1, {FrameImage::Down}, {}},
        {"Red", 2, false, 2, {FrameImage::Down}, {FrameImage::Over}},
        {"Purple", 3, false, 3, {FrameImage::Down}, {FrameImage::Down}},
        {"DarkWinsOverColour", 3, true, 2, {FrameImage::Down}, {FrameImage::PreviewGray}},
        {"ColourOutOfRangeShowsCanvas", 0, false, 7, {FrameImage::Down}, {}},
        {"ModeAboveThreeNoMark", 9, false, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSnapshot s = Fresh(PAGE_LIGHTING);
        s.settings.ledStatus = c.led;
        s.previewDark = c.dark;
        s.previewColour = c.colour;
        const FramePlan plan = ComposeFrame(s);
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(ImagesAt(plan, Skin().colorButtons[mode]),
                      mode == c.led ? c.mode : std::vector<FrameImage>{});
        EXPECT_EQ(ImagesAt(plan, Skin().colorButtons[11]), c.preview);
    }
}

TEST(FrameTexts, CountsAndDefaultsPerPage) {
    // The advanced page: the strip's 17 and one for each of its 23 areas.
    const std::pair<uint8_t, size_t> counts[] = {{PAGE_MAIN, 37}, {PAGE_ADVANCED, 40}, {PAGE_LIGHTING, 28}};
    for (const auto& [page, count] : counts) {
        SCOPED_TRACE(int(page));
        const FramePlan plan = ComposeFrame(Fresh(page));
        ASSERT_EQ(plan.texts.size(), count);
        for (size_t n = 0; n < count; ++n) {
            const FrameText& t = plan.texts[n];
            EXPECT_EQ(t.colour, n == 1 ? TEXT_YELLOW : TEXT_WHITE) << n;
            EXPECT_EQ(t.align, page == PAGE_MAIN && n >= 17 && n <= 24 ? TextAlign::LeftInset : TextAlign::Centred);
        }
        EXPECT_EQ(TextAt(plan, 0).text, L"M0");
        EXPECT_EQ(TextAt(plan, 16).text, L"M16");
        EXPECT_EQ(TextAt(plan, 16).area.x, 160);
    }
    const FramePlan main = ComposeFrame(Fresh(PAGE_MAIN));
    EXPECT_EQ(TextAt(main, 25).text, L"M25");
    EXPECT_EQ(TextAt(main, 36).text, L"M36");
    const FramePlan advanced = ComposeFrame(Fresh(PAGE_ADVANCED));
    EXPECT_EQ(TextAt(advanced, 17).text, L"A0");
    EXPECT_EQ(TextAt(advanced, 30).text, L"A13");
    const FramePlan lighting = ComposeFrame(Fresh(PAGE_LIGHTING));
    EXPECT_EQ(TextAt(lighting, 17).text, L"C0");
    EXPECT_EQ(TextAt(lighting, 27).text, L"C10");
    EXPECT_EQ(TextAt(lighting, 27).area.y, 2010);
}

TEST(FrameTexts, StatusLine) {
    struct Case {
        bool active;
        int32_t button;
        bool blink;
        std::wstring text;
        bool connected = true;
        bool hookPutBack = false;
    };
    const Case cases[] = {
        {true, 3, true, EnglishText(TextId::StatusHookPutBack), true, true},
        {false, 3, true, EnglishText(TextId::StatusHookPutBack), true, true},
        {true, 3, true, L"KORVIX3 not connected,waiting for the mouse...", false, true},
        {true, 3, true, L"OK,driver is working..."},
        {false, 3, false, L"Configuration done,click key [ ] to start driver"},
        {false, 3, true, L"Configuration done,click key [3] to start driver"},
        {false, 12, true, L"Configuration done,click key [12] to start driver"},
        {true, 3, true, L"KORVIX3 not connected,waiting for the mouse...", false},
        {false, 3, true, L"KORVIX3 not connected,waiting for the mouse...", false},
    };
    for (const Case& c : cases) {
        FrameSnapshot s = Fresh(PAGE_LIGHTING);
        s.mouseConnected = c.connected;
        s.driverActive = c.active;
        s.activationButton = c.button;
        s.promptBlinkOn = c.blink;
        s.hookPutBack = c.hookPutBack;
        EXPECT_EQ(TextAt(ComposeFrame(s), 1).text, c.text);
    }
}

// The recorder's note shows while it records, and its switch for keys sent
// by programs shows pressed while on.
TEST(FrameSnapshotTest, TheRecordersNoteAndSwitch) {
    Program program;
    program.skin = Skin();
    program.page.page = PAGE_ADVANCED;
    program.editing.recorderNote = RECORDER_NOTE_HOOK_PUT_BACK;
    EXPECT_FALSE(TakeFrameSnapshot(program).hookPutBack) << "not while not recording";
    program.editing.isRecording = 1;
    EXPECT_TRUE(TakeFrameSnapshot(program).hookPutBack);
    for (const uint8_t on : {uint8_t{0}, uint8_t{1}}) {
        program.editing.recordInjected = on;
        EXPECT_EQ(Has(ComposeFrame(TakeFrameSnapshot(program)), Advanced(FrameImage::Down, 22)), on != 0);
    }
}

TEST(FrameTexts, FunctionSlotLabels) {
    struct Case {
        const char* name;
        int32_t code;
        int32_t macroCount;
        std::wstring label;
    };
    const Case cases[] = {
        {"Label", 38, 2, L"F38"},
        {"CodeZeroEmpty", 0, 2, L""},
        {"FirstMacro", 41, 2, L"Jump"},
        {"SecondMacro", 42, 2, L"Reload"},
        {"MacroMissingShowsCodeLabel", 43, 2, L"F43"},
        {"NoMacrosShowsCodeLabel", 41, 0, L"F41"},
        {"MacroAboveTableShowsCodeLabel", 54, 12, L"F54"},
        {"AboveLabelsEmpty", 55, 2, L""},
        {"FarAboveEmpty", 1000000, 2, L""},
        {"NegativeEmpty", -3, 2, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameSnapshot s = Fresh();
        s.settings.keyFunction[5] = c.code;  // button 6, text 22
        s.macroCount = c.macroCount;
        s.macroNames[0] = L"Jump";
        s.macroNames[1] = L"Reload";
        const FramePlan plan = ComposeFrame(s);
        EXPECT_EQ(TextAt(plan, 22).text, c.label);
        EXPECT_EQ(TextAt(plan, 17).text, L"F1");  // button 1 keeps its factory code
    }
}

TEST(FrameTexts, HoveredSlotIsRed) {
    FrameSnapshot s = Fresh();
    s.mainHover = 20;
    const FramePlan plan = ComposeFrame(s);
    EXPECT_EQ(TextAt(plan, 20).colour, TEXT_RED);
    EXPECT_EQ(TextAt(plan, 19).colour, TEXT_WHITE);
    s.mainHover = 25;  // captions stay white under the pointer
    EXPECT_EQ(TextAt(ComposeFrame(s), 25).colour, TEXT_WHITE);
}

TEST(FrameTexts, AdvancedCaptions) {
    FrameSnapshot s = Fresh(PAGE_ADVANCED);
    s.downEventCount = 12;
    s.upEventCount = 0;
    s.advancedHover = 4;
    FramePlan plan = ComposeFrame(s);
    EXPECT_EQ(TextAt(plan, 21).text, L"Record");
    EXPECT_EQ(TextAt(plan, 21).colour, TEXT_RED);
    EXPECT_EQ(TextAt(plan, 27).text, L"[\u2193]12");
    EXPECT_EQ(TextAt(plan, 28).text, L"[\u2191]0");
    EXPECT_EQ(TextAt(plan, 22).colour, TEXT_WHITE);
    s.isRecording = true;
    s.advancedHover = 255;
    plan = ComposeFrame(s);
    EXPECT_EQ(TextAt(plan, 21).text, L"Stop");
    EXPECT_EQ(TextAt(plan, 21).colour, TEXT_WHITE);
}

TEST(FrameTexts, LightingResolutionLabel) {
    struct Case {
        int32_t level;
        uint8_t applied;
        std::wstring label;
    };
    const Case cases[] = {{0, 0, L"3400"}, {0, 1, L"1200"}, {2, 2, L"1600"}, {3, 3, L"2000"},
                          {1, 4, L"2500"}, {1, 9, L"1200"}, {4, 0, L""},     {-1, 0, L""}};
    for (const Case& c : cases) {
        FrameSnapshot s = Fresh(PAGE_LIGHTING);
        s.settings.dpiLevel = c.level;
        s.appliedDpiSet.fill(99);
        if (c.level >= 0 && c.level < 4) s.appliedDpiSet[c.level] = c.applied;
        s.settings.dpiSet[0] = 4;  // the edited set is not what is shown
        EXPECT_EQ(TextAt(ComposeFrame(s), 26).text, c.label) << c.level << " " << int(c.applied);
    }
}

TEST(FrameTexts, Placement) {
    struct Case {
        TextAlign align;
        SkinButton area;
        int32_t w, h;
        TextOrigin at;
    };
    const Case cases[] = {
        {TextAlign::Centred, {100, 50, 80, 20, L""}, 30, 13, {125, 53}},
        {TextAlign::Centred, {100, 50, 81, 21, L""}, 30, 13, {125, 54}},
        {TextAlign::LeftInset, {100, 50, 80, 20, L""}, 30, 13, {105, 53}},
        // A text wider than its area: the half is truncated toward zero.
        {TextAlign::Centred, {100, 50, 5, 4, L""}, 8, 7, {99, 49}},
    };
    for (const Case& c : cases) {
        FrameText t;
        t.area = c.area;
        t.align = c.align;
        const TextOrigin at = PlaceText(t, c.w, c.h);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST(FrameSnapshotTest, CopiesModelAndMacros) {
    Program program;
    program.skin = Skin();
    program.page.page = PAGE_ADVANCED;
    program.page.mainHover = 7;
    program.config.currentProfile = 4;
    program.config.settings.keyFunction[0] = 42;
    program.config.appliedDpiSet[2] = 3;
    program.config.dpiSliderArea[2] = 58;
    program.config.activation.driverActive = 0;
    program.config.activation.activationButton = 5;
    program.macros.macroCount = 2;
    program.macros.macros[1].SetName(L"Burst");
    program.macros.macros[1].repeatMode = 1;
    program.macros.macros[2].repeatMode = REPEAT_UNTIL_STOPPED;
    program.macros.currentMacro = 1;
    program.editing.downEventCount = 4;
    program.editing.recordDelayMode = RECORD_DELAYS_NONE;

    const FrameSnapshot s = TakeFrameSnapshot(program);
    EXPECT_EQ(s.skin, &program.skin);
    EXPECT_EQ(s.page, PAGE_ADVANCED);
    EXPECT_EQ(s.mainHover, 7);
    EXPECT_EQ(s.currentProfile, 4);
    EXPECT_EQ(s.settings.keyFunction[0], 42);
    EXPECT_EQ(s.appliedDpiSet[2], 3);
    EXPECT_EQ(s.dpiSliderArea[2], 58);
    EXPECT_FALSE(s.driverActive);
    EXPECT_EQ(s.activationButton, 5);
    EXPECT_EQ(s.macroCount, 2);
    EXPECT_EQ(s.macroNames[1], L"Burst");
    EXPECT_TRUE(s.currentMacroRepeats);
    EXPECT_FALSE(s.currentMacroUntilStopped);
    EXPECT_EQ(s.downEventCount, 4);
    EXPECT_EQ(s.recordDelayMode, RECORD_DELAYS_NONE);

    program.macros.currentMacro = 2;
    EXPECT_FALSE(TakeFrameSnapshot(program).currentMacroRepeats);
    EXPECT_TRUE(TakeFrameSnapshot(program).currentMacroUntilStopped);
    program.macros.currentMacro = 40;  // out of the table: not repeating
    EXPECT_FALSE(TakeFrameSnapshot(program).currentMacroRepeats);
    EXPECT_FALSE(TakeFrameSnapshot(program).currentMacroUntilStopped);

    EXPECT_FALSE(s.mouseConnected) << "never discovered";
    program.device.devicePresent = 1;
    EXPECT_TRUE(TakeFrameSnapshot(program).mouseConnected);
}

TEST(FrameTexts, TrayTipSaysWhetherTheMouseIsThere) {
    EXPECT_EQ(TrayTipText(true), L"KORVIX3");
    EXPECT_EQ(TrayTipText(false), L"KORVIX3 - not connected");
}

}  // namespace
}  // namespace kdx
