// The fonts a language draws its texts in: its face where the system has it,
// else its fallback (an older Windows), at its size for a DPI.
#pragma once

#include <windows.h>

#include <string>

#include "base/language.h"

namespace kdx::win {

// Which of the language's faces.
enum class LanguageFace {
    Window,   // the skinned windows, their controls and the program's dialogs
    Warning,  // the warning dialog's captions
    System,   // the owner-drawn menus and the about box: empty for the system's own
};

// The face to ask for: `face` when the system has a font family of that name,
// else `fallback`. Looked up once per name.
std::wstring InstalledFace(const std::wstring& face, const std::wstring& fallback);

// The language's face for that use, after the fallback; empty for System
// when the language leaves it to the system.
std::wstring FaceOf(const Language& language, LanguageFace which);

// A font of the language's face at `tenths` of a point (0: the language's
// size; System's size is the system's menu size, 9 points) for `dpi`.
// Null when System is the system's own. The caller deletes it.
HFONT CreateLanguageFont(const Language& language, LanguageFace which, int dpi, int tenths = 0,
                         int weight = FW_NORMAL);

}  // namespace kdx::win
