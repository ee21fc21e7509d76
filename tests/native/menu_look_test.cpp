#include <gtest/gtest.h>

#include "ui/controls/menu_look.h"

namespace kdx {
namespace {

TEST(MenuLookTest, ItemsAreTwentyHighAndEightPerCharacter) {
    EXPECT_EQ(MeasureMenuItem({L"Modify Delay", 32780}).width, 96);
    EXPECT_EQ(MeasureMenuItem({L"Modify Delay", 32780}).height, 20);
    // The left button's "Down " keeps its trailing space.
    EXPECT_EQ(MeasureMenuItem({L"Down ", 32802}).width, 40);
    EXPECT_EQ(MeasureMenuItem({L"Add Forward", -1}).height, 20);
    EXPECT_EQ(MeasureMenuItem({L"", 0}).height, 1);
}

TEST(MenuLookTest, SelectedGradientStepsGreenFromBlueToCyan) {
    // A 20-pixel item shrinks to 18 rows: green climbs by 255 / 18 = 14.
    const int top = 1, height = 18;
    EXPECT_EQ(MenuGradientRow(top, top, height), (Rgb{0, 0, 255}));
    EXPECT_EQ(MenuGradientRow(top + 1, top, height), (Rgb{0, 14, 255}));
    EXPECT_EQ(MenuGradientRow(top + height - 1, top, height), (Rgb{0, 238, 255}));
    EXPECT_EQ(MenuGradientRow(5, 5, 0), (Rgb{0, 0, 255}));
}

}  // namespace
}  // namespace kdx
