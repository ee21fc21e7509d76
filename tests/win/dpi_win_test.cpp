// Display-scale look-ups on Windows: system libraries only from the system
// folder, and the notification area's icon size at a given scale.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/win32/dpi.h"

namespace kdx::win {
namespace {

// kdx_planted.dll is built beside win_tests.exe, where a bare-name search
// looks first (as a copy planted beside KDX_Lumo.exe would be found on
// Windows 7, which has no shcore.dll).
TEST(DpiWinTest, SystemLibrariesComeOnlyFromTheSystemFolder) {
    HMODULE bare = ::LoadLibraryW(L"kdx_planted.dll");
    ASSERT_NE(bare, nullptr) << "the planted library is built beside the tests";
    ::FreeLibrary(bare);
    EXPECT_EQ(LoadSystemLibrary(L"kdx_planted.dll"), nullptr);
    HMODULE shcore = LoadSystemLibrary(L"shcore.dll");
    ASSERT_NE(shcore, nullptr);
    wchar_t path[MAX_PATH] = {}, system[MAX_PATH] = {};
    ::GetModuleFileNameW(shcore, path, MAX_PATH);
    ::GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(::CompareStringOrdinal(path, static_cast<int>(wcslen(system)), system, -1, TRUE), CSTR_EQUAL) << path;
}

// The notification area's icons follow the system's scale, not the one the
// program started at.
TEST(DpiWinTest, NotificationIconSizeFollowsTheScale) {
    EXPECT_EQ(NotificationIconSize(96), 16);
    EXPECT_EQ(NotificationIconSize(144), 24);
    EXPECT_EQ(NotificationIconSize(192), 32);
}

}  // namespace
}  // namespace kdx::win
