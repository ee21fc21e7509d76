/*
 * Sends whole clicks through the decision functions and CarryOut, then checks the model, the saved
 * settings and the calls that reached the window. The fixture joins a real Program to an in-memory
 * file store and a fake window that logs its calls. Each decision is carried out before the next
 * is made, so a press works on the state the move left behind. The fake also tracks whether the
 * advanced page's controls exist, so using them too early or too late fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/carry_out.h"
#include "base/program.h"
#include "fakes/macro_page_view.h"
#include "fakes/memory_profile_file.h"
#include "macro/macro_digits.h"
#include "ui/interaction.h"

namespace kdx {
namespace {

// A main window whose advanced-page controls exist only between their
// creation and destruction, as the real ones do.
class WindowFake : public MainWindowView {
public:
    void RepaintWindow() override { log.push_back("RepaintWindow"); }
    void RepaintRegion() override { log.push_back("RepaintRegion"); }
    void PaintNow() override { log.push_back("PaintNow"); }
    void MoveWindow(Point p) override { log.push_back("MoveWindow " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    // The point is left out of the log, unlike in MoveWindow.
    void Minimise(Point) override { log.push_back("Minimise"); }
    void HideToTray() override { log.push_back("HideToTray"); }
    void OpenFunctionMenu(int slot) override { log.push_back("OpenFunctionMenu " + std::to_string(slot)); }
    void DestroyFunctionMenu() override { log.push_back("DestroyFunctionMenu"); }
    void ToggleRecording() override { log.push_back("ToggleRecording"); }
    void StartPromptBlink() override { log.push_back("StartPromptBlink"); }
    void StartColorPreview() override { log.push_back("StartColorPreview"); }
    // Starts with a fresh page, so text typed during an earlier showing can't satisfy a later
    // check.
    void CreateMacroControls() override {
        EXPECT_FALSE(controlsExist) << "created twice";
        controlsExist = true;
        page = fakes::MacroPageFake();
        log.push_back("CreateMacroControls");
    }
    void DestroyMacroControls() override {
        controlsExist = false;
        log.push_back("DestroyMacroControls");
    }
    // Every access is logged, which lets a test see when the controls were used in relation to
    // their creation and to the repaints.
    MacroPageView& MacroPage() override {
        EXPECT_TRUE(controlsExist) << "controls used without their windows";
        log.push_back("MacroPage");
        return page;
    }

    std::vector<std::string> log;
    bool controlsExist = false;
    fakes::MacroPageFake page;
};

class InteractionCarryTest : public testing::Test {
protected:
    // Lays out only the areas the tests click: main tab 9 at x 0..9 and advanced tab 10 at x
    // 10..19 on the top row, and advanced area i at x = 10 i on y 40..49. A click at 15,5
    // therefore opens the advanced page.
    InteractionCarryTest() {
        program.ports.files = &files;
        program.paths = BuildPaths(L"C:\\KDX");
        SkinTables& skin = program.skin;
        skin.mainButtons[9] = {0, 0, 10, 10, L""};
        skin.mainButtons[10] = {10, 0, 10, 10, L""};
        for (int i = 0; i < ADVANCED_BUTTON_COUNT; ++i) skin.advancedButtons[i] = {10 * i, 40, 10, 10, L""};
        MacroRecord r;
        r.SetName(L"Burst");
        r.repeatCount = 1;
        program.macros.macros[0] = r;
        program.macros.macroCount = 1;
        // Flagged as running so that going back to the main page doesn't ask for the blink to
        // start again.
        program.config.activation.blinkThreadRunning = 1;
    }

    // A move has to come first, because the press acts on the area the move recorded as hovered.
    void Click(Point p) {
        CarryOut(program, window, DecideMove(program, p));
        CarryOut(program, window, DecidePress(program, p));
        CarryOut(program, window, DecideRelease(program, p));
    }

    fakes::MemoryProfileFile files;
    Program program;
    WindowFake window;
};

TEST_F(InteractionCarryTest, AdvancedPageControlsLiveExactlyWhileThePageIsShown) {
    Click({15, 5});
    EXPECT_EQ(program.page.page, PAGE_ADVANCED);
    ASSERT_TRUE(window.controlsExist);
    EXPECT_EQ(window.page.macroLines, std::vector<std::wstring>{L"Burst"});
    EXPECT_EQ(window.page.nameText, L"Burst");
    // The first two calls come from the move, the rest from the press. The controls are created
    // before MacroPage is used to fill the list.
    const std::vector<std::string> entry = {"RepaintWindow", "PaintNow",  "RepaintWindow", "RepaintRegion",
                                            "CreateMacroControls", "PaintNow", "MacroPage", "PaintNow"};
    // Only the beginning is compared, since the release adds a repaint of its own after it.
    EXPECT_EQ(std::vector<std::string>(window.log.begin(), window.log.begin() + entry.size()), entry);

    window.page.nameText = L"Rapid";
    // A count of 0 is not kept: after adding and applying, the box reads 1.
    window.page.repeatText = L"0";
    Click({25, 45});  // add
    Click({55, 45});  // apply the repeat count to the new macro
    EXPECT_EQ(window.page.macroLines, (std::vector<std::wstring>{L"Burst", L"Rapid"}));
    EXPECT_EQ(window.page.repeatText, L"1");
    // The macro count in the file shows that adding saved the list and didn't only change it in
    // memory.
    const auto saved = files.Raw(program.paths.macroPath, L"Macros", L"macroNum");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, L"2");

    window.log.clear();
    Click({5, 5});
    EXPECT_EQ(program.page.page, PAGE_MAIN);
    EXPECT_FALSE(window.controlsExist);
}

// Areas 14..17 sit at x = 140..179 in this skin, 22 at 220; Set (5) at 50, Repeat (6) at 60.
TEST_F(InteractionCarryTest, RepeatUntilStoppedVariationAndTheRecordersDelaysByPointer) {
    // Set before the page is opened, because opening it copies the selected macro into the boxes.
    program.macros.macros[0].repeatMode = REPEAT_TIMES;
    program.macros.macros[0].repeatCount = 4;
    program.macros.macros[0].variationMs = 12;
    program.macros.macros[0].eventCount = 1;
    Click({15, 5});
    ASSERT_TRUE(window.controlsExist);
    EXPECT_EQ(window.page.fixedDelayText, std::wstring(L"30")) << "the remembered pause";
    EXPECT_EQ(window.page.variationText, std::wstring(L"12")) << "the selected macro's variation";

    // Until stopped, the box shows 1 and is disabled, but the macro keeps its count of 4, which
    // comes back with the Repeat click below.
    Click({145, 45});
    EXPECT_EQ(program.macros.macros[0].repeatMode, REPEAT_UNTIL_STOPPED);
    EXPECT_EQ(window.page.repeatText, L"1");
    EXPECT_FALSE(window.page.repeatEnabled);
    Click({65, 45});
    EXPECT_EQ(program.macros.macros[0].repeatMode, REPEAT_TIMES) << "Repeat from until-stopped: N times";
    EXPECT_EQ(window.page.repeatText, L"4");
    // The first click goes from N times to until stopped. The second leaves that mode for a single
    // run, not for the N times that came before.
    Click({145, 45});
    Click({145, 45});
    EXPECT_EQ(program.macros.macros[0].repeatMode, REPEAT_ONCE);

    // 70000 is above the 16-bit limit and must be held at 65535; plain truncation would give 4464.
    window.page.variationText = L"70000";
    Click({55, 45});
    EXPECT_EQ(program.macros.macros[0].variationMs, 65535);
    EXPECT_EQ(window.page.variationText, std::wstring(L"65535"));
    EXPECT_EQ(files.Raw(program.paths.macroPath, L"Macros", L"variation0"), L"65535");
    window.page.variationText.reset();  // a skin without the box keeps the macro's variation
    Click({55, 45});
    EXPECT_EQ(program.macros.macros[0].variationMs, 65535);

    // Choosing the fixed delay, area 16, also reads the pause from the box, so the mode and its 75
    // ms are saved together.
    window.page.fixedDelayText = L"75";
    Click({165, 45});
    EXPECT_EQ(program.editing.recordDelayMode, RECORD_DELAYS_FIXED);
    EXPECT_EQ(program.editing.recordFixedDelayMs, 75);
    EXPECT_EQ(files.Raw(program.paths.configPath, L"MacroRecording", L"Delays"), L"1");
    EXPECT_EQ(files.Raw(program.paths.configPath, L"MacroRecording", L"FixedDelayMs"), L"75");
    Click({175, 45});
    EXPECT_EQ(program.editing.recordDelayMode, RECORD_DELAYS_NONE);
    EXPECT_EQ(files.Raw(program.paths.configPath, L"MacroRecording", L"Delays"), L"2");

    // Keys sent by programs: left out until switched on, saved in a key of their own.
    EXPECT_EQ(program.editing.recordInjected.load(), 0);
    Click({225, 45});
    EXPECT_EQ(program.editing.recordInjected.load(), 1);
    EXPECT_EQ(files.Raw(program.paths.configPath, L"MacroRecording", L"IncludeInjected"), L"1");
    // Switching off writes an explicit 0 instead of leaving the old 1 in the file.
    Click({225, 45});
    EXPECT_EQ(program.editing.recordInjected.load(), 0);
    EXPECT_EQ(files.Raw(program.paths.configPath, L"MacroRecording", L"IncludeInjected"), L"0");
}

// The first click hits no area, so the press drags the window. The page is then set directly,
// without the tab, so no controls exist; toggling the recording must reach the window without
// touching MacroPage.
TEST_F(InteractionCarryTest, DraggingAndRecordingGoToTheWindow) {
    Click({5, 200});
    program.page.page = PAGE_ADVANCED;
    Click({45, 45});
    EXPECT_EQ(window.log, (std::vector<std::string>{"MoveWindow 5,200", "RepaintWindow", "RepaintRegion", "PaintNow",
                                                    "RepaintWindow", "ToggleRecording", "RepaintWindow"}));
}

}  // namespace
}  // namespace kdx
