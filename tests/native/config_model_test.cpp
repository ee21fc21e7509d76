#include <gtest/gtest.h>

#include "config/config_model.h"

namespace kdx {
namespace {

struct CodeCase {
    const char* name;
    int32_t code;
    bool sendsReport;
    uint8_t deviceFunction;
    int32_t dpiAction;
};

class FunctionTableTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FunctionTableTest, MapsCodeToDeviceFunction) {
    const CodeCase& c = GetParam();
    const FunctionInfo info = FunctionInfoOf(c.code);
    EXPECT_EQ(info.sendsReport, c.sendsReport);
    if (c.sendsReport) {
        EXPECT_EQ(info.deviceFunction, c.deviceFunction);
    }
    EXPECT_EQ(info.dpiAction, c.dpiAction);
    EXPECT_EQ(info.hostSide, c.sendsReport && c.deviceFunction == DEVICE_FN_SOFTWARE);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FunctionTableTest,
    ::testing::Values(CodeCase{"missing_key", 0, true, 0, 0}, CodeCase{"left", 1, true, 1, 0},
                      CodeCase{"five", 5, true, 5, 0}, CodeCase{"dpi_cycle", 6, true, 31, 2},
                      CodeCase{"group7", 7, false, 0, 0}, CodeCase{"group10", 10, false, 0, 0},
                      CodeCase{"eleven", 11, true, 7, 0}, CodeCase{"sixteen", 16, true, 12, 0},
                      CodeCase{"dpi_up", 17, true, 31, 1}, CodeCase{"dpi_down", 18, true, 31, -1},
                      CodeCase{"color_pick_as_12", 19, true, 8, 0}, CodeCase{"twenty", 20, false, 0, 0},
                      CodeCase{"twentyone", 21, true, 13, 0}, CodeCase{"twentyfive", 25, true, 17, 0},
                      CodeCase{"mute", 26, true, 31, 0}, CodeCase{"no_action_27", 27, true, 31, 0},
                      CodeCase{"next_profile", 40, true, 31, 0}, CodeCase{"macro0", 41, true, 31, 0},
                      CodeCase{"macro11", 52, true, 31, 0}, CodeCase{"above", 53, false, 0, 0},
                      CodeCase{"far_above", 100000, false, 0, 0}, CodeCase{"negative", -1, false, 0, 0}),
    [](const ::testing::TestParamInfo<CodeCase>& p) { return std::string(p.param.name); });

TEST(ConfigModelTest, FreshModelIsZeroWithDriverActive) {
    ConfigModel m;
    EXPECT_EQ(m.currentProfile, 0);
    EXPECT_EQ(m.activation.driverActive, 1);
    EXPECT_EQ(m.activation.activationButton, 0);
    EXPECT_EQ(m.settings, ProfileSettings{});
}

TEST(ConfigModelTest, FactoryProfileOne) {
    const ProfileSettings s = FactoryProfile1();
    const int32_t codes[8] = {1, 2, 3, 5, 4, 6, 13, 11};
    for (int b = 0; b < 8; ++b) EXPECT_EQ(s.keyFunction[b], codes[b]) << "button " << b + 1;
    EXPECT_EQ(s.dpiSet[0], 1);
    EXPECT_EQ(s.dpiSet[1], 2);
    EXPECT_EQ(s.dpiSet[2], 4);
    EXPECT_EQ(s.dpiSet[3], 0);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(s.dpiSetEnabled[l], 1);
    EXPECT_EQ(s.ledStatus, 0);
    EXPECT_EQ(SliderAreaOf(0, s.dpiSet[0]), 46);
    EXPECT_EQ(SliderAreaOf(3, s.dpiSet[3]), 60);
}

TEST(ConfigModelTest, DpiLabelsAreNotInCodeOrderAndNeverIndexPastTheTable) {
    EXPECT_EQ(DpiCodeLabel(0), "3400");
    EXPECT_EQ(DpiCodeLabel(1), "1200");
    EXPECT_EQ(DpiCodeLabel(4), "2500");
    EXPECT_EQ(DpiCodeLabel(5), "1200");
    EXPECT_EQ(DpiCodeLabel(-3), "1200");
    EXPECT_EQ(DpiCodeLabel(255), "1200");
}

TEST(ConfigModelTest, PhysicalIdsSwapFourFiveAndSevenEight) {
    EXPECT_EQ(physicalButtonId[3], 5);
    EXPECT_EQ(physicalButtonId[4], 4);
    EXPECT_EQ(physicalButtonId[6], 9);
    EXPECT_EQ(physicalButtonId[7], 7);
}

}  // namespace
}  // namespace kdx
