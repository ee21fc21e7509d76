/*
 * Chooses the face a language's text is drawn in and builds a GDI font from it. CreateLanguageFont
 * asks FaceOf for the face of the use in hand, and FaceOf passes the language's choice through
 * InstalledFace, which turns to the fallback when the system lacks it. The system's answers are
 * kept by name in one map, shared by all callers under a mutex.
 */
#include "ui/win32/language_fonts.h"

#include <map>
#include <mutex>

#include "ui/controls/win32/kdx_menu.h"

namespace kdx::win {

namespace {

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match is enough.
    return 0;
}

bool FamilyInstalled(const std::wstring& face) {
    static std::mutex mutex;
    static std::map<std::wstring, bool> known;
    // Held over the enumeration too, so two threads never look up the same name at once. A face
    // recorded as missing stays so for the run, even if it is installed meanwhile.
    std::lock_guard<std::mutex> guard(mutex);
    if (const auto it = known.find(face); it != known.end()) return it->second;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    known[face] = found;
    return found;
}

}  // namespace

std::wstring InstalledFace(const std::wstring& face, const std::wstring& fallback) {
    if (face.empty() || fallback.empty() || face == fallback || FamilyInstalled(face)) return face;
    return fallback;
}

std::wstring FaceOf(const Language& language, LanguageFace which) {
    switch (which) {
        case LanguageFace::Window: return InstalledFace(language.font, language.fontFallback);
        case LanguageFace::Warning: return InstalledFace(language.warningFont, language.fontFallback);
        case LanguageFace::System:
            return language.systemFont.empty() ? std::wstring()
                                               : InstalledFace(language.systemFont, language.fontFallback);
    }
    return language.font;
}

HFONT CreateLanguageFont(const Language& language, LanguageFace which, int dpi, int tenths, int weight) {
    const std::wstring face = FaceOf(language, which);
    if (face.empty()) return nullptr;
    if (tenths <= 0) tenths = which == LanguageFace::System ? MENU_FONT_TENTHS : language.fontTenths;
    LOGFONTW font{};
    // Negative asks for the character height, not the cell height. An inch has 720 tenths of a
    // point: 100 tenths at 144 DPI give -20.
    font.lfHeight = -::MulDiv(tenths, dpi > 0 ? dpi : 96, 720);
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

}  // namespace kdx::win
