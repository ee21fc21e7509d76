/*
 * Checks which system folder native tools are started from: the Windows folder's Sysnative entry
 * is chosen only when the program runs under WOW64 and Sysnative was seen, and otherwise the
 * system folder passed in comes back.
 */
#include <gtest/gtest.h>

#include "platform/system_programs.h"

namespace kdx {
namespace {

TEST(SystemProgramsTest, A32BitProgramOn64BitWindowsStartsTheNativeTools) {
    struct Case {
        const char* name;
        bool wow64;
        bool sysnative;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {"32-bit on 64-bit Windows", true, true, L"C:\\Windows\\Sysnative"},
        {"a system without Sysnative", true, false, L"C:\\Windows\\system32"},
        {"32-bit Windows, or a 64-bit program", false, false, L"C:\\Windows\\system32"},
        {"Sysnative seen without WOW64", false, true, L"C:\\Windows\\system32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemProgramsFolder(L"C:\\Windows\\system32", L"C:\\Windows", c.wow64, c.sysnative), c.folder);
    }
    // Both flags would select Sysnative here, so the empty Windows folder alone causes the
    // fallback.
    EXPECT_EQ(SystemProgramsFolder(L"C:\\Windows\\system32", L"", true, true), L"C:\\Windows\\system32")
        << "no Windows folder known";
}

}  // namespace
}  // namespace kdx
