// A hand-edited skin description file (the input stands for all four): the
// tables read from it at start-up, then every use of an area: the pages and
// their texts, the pointer over each area's corners, the function menus
// under the slots and the warning dialog.
#include "harness.h"
#include "ui/frame.h"
#include "ui/function_menu.h"
#include "ui/interaction.h"
#include "ui/skin/skin_reader.h"
#include "ui/warning.h"

using namespace kdx;

namespace {

template <size_t N>
void Corners(const std::array<SkinButton, N>& table, std::vector<Point>& points) {
    for (const SkinButton& b : table) {
        fuzz::Check(b.x >= -SKIN_COORDINATE_LIMIT && b.x <= SKIN_COORDINATE_LIMIT && b.width >= -SKIN_COORDINATE_LIMIT &&
                        b.width <= SKIN_COORDINATE_LIMIT,
                    "areas within the limit");
        const Rect r = b.AsRect();
        points.push_back({r.left, r.top});
        points.push_back({r.right - 1, r.bottom - 1});
        points.push_back({r.right, r.bottom});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto w = fuzz::MakeWorld();
    Program& program = w->program;
    const std::string text = fuzz::BytesOf(data, size);
    for (const std::wstring& name : {SKIN_MAIN_FILE, SKIN_COLOR_FILE, SKIN_ADVANCED_FILE, SKIN_WARNING_FILE})
        w->text.Put(program.paths.skinsDir + L"\\" + name, text);
    w->Start();
    fuzz::Check(LoadSkinTables(program), "every file is there");
    SkinTables& skin = program.skin;
    skin.maskWidth = 800;
    skin.maskHeight = 600;

    std::vector<Point> points;
    Corners(skin.mainButtons, points);
    Corners(skin.colorButtons, points);
    Corners(skin.advancedButtons, points);
    Corners(skin.warningButtons, points);

    for (uint8_t page : {PAGE_MAIN, PAGE_ADVANCED, PAGE_LIGHTING}) {
        program.page.page = page;
        for (const Point& p : points) {
            DecideMove(program, p);
            const FramePlan plan = ComposeFrame(TakeFrameSnapshot(program));
            for (const FrameText& t : plan.texts) {
                PlaceText(t, 0, 0);
                PlaceText(t, 200, 16);
            }
        }
    }

    // The function menus open under each slot.
    const MenuGeometry first = FirstLevelGeometry(120, 12 * 20);
    for (int slot = FIRST_FUNCTION_SLOT; slot <= LAST_FUNCTION_SLOT; ++slot) {
        const Point origin = FirstLevelOrigin(skin.mainButtons[slot], Point{-32000, 32000});
        for (int32_t group = GROUP_MOUSE; group <= GROUP_SHORTCUT; ++group)
            SecondLevelOrigin(group, origin, first.itemWidth, first.itemHeight, MAX_MACROS);
    }

    WarningState warning;
    warning.warningWidth = 400;
    warning.warningHeight = 200;
    for (const Point& p : points) {
        WarningPointerMoved(warning, skin, p);
        ComposeWarning(skin, warning);
    }
    return 0;
}
