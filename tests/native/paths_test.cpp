/*
 * Pins how the program's folder and name are cut out of its module path, and how the paths of its
 * data are built on that folder.
 */
#include <gtest/gtest.h>

#include "base/paths.h"

namespace kdx {
namespace {

TEST(PathsTest, AppDirIsCutBeforeTheLastBackslash) {
    EXPECT_EQ(AppDirFromModulePath(L"C:\\Games\\KDX\\KDX_Lumo.exe"), L"C:\\Games\\KDX");
    EXPECT_EQ(AppDirFromModulePath(L"C:\\KDX_Lumo.exe"), L"C:");
    EXPECT_EQ(AppDirFromModulePath(L"KDX_Lumo.exe"), L"");
}

// The folder cut from a file in the root is "D:" without a backslash, so BuildPaths has to supply
// the separator.
TEST(PathsTest, DriveRootGivesSkinsInTheRoot) {
    const Paths p = BuildPaths(AppDirFromModulePath(L"D:\\KDX_Lumo.exe"));
    EXPECT_EQ(p.skinsDir, L"D:\\skins");
    EXPECT_EQ(p.configPath, L"D:\\config.ini");
    EXPECT_EQ(p.macroPath, L"D:\\Macro.dat");
}

TEST(PathsTest, ProgramNameIsTheFileNameWithoutExtension) {
    EXPECT_EQ(ProgramNameFromModulePath(L"C:\\x\\KDX_Lumo.exe"), L"KDX_Lumo");
    EXPECT_EQ(ProgramNameFromModulePath(L"KDX_Lumo"), L"KDX_Lumo");
}

}  // namespace
}  // namespace kdx
