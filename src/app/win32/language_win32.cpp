#include "app/win32/language_win32.h"

#include <algorithm>

#include "base/program.h"
#include "base/win32/resource.h"
#include "ui/win32/language_fonts.h"

namespace kdx::win {

namespace {

// The texts of the two menus' items.
constexpr TextId MENU_TEXTS[] = {
    TextId::TrayShowWindow,  TextId::TrayAppProfiles, TextId::TrayAutoProfiles, TextId::TrayOsd,
    TextId::TrayLanguage,    TextId::TrayLanguageWindows, TextId::TrayExit,     TextId::MenuAddForward,
    TextId::MenuAddBackward, TextId::MenuLeftButton,  TextId::MenuRightButton,  TextId::MenuMiddleButton,
    TextId::MenuLeftDown,    TextId::MenuDown,        TextId::MenuUp,           TextId::MenuModifyDelay,
    TextId::MenuDelete,      TextId::ShareBackUp,     TextId::ShareRestore,
};

}  // namespace

void TranslateMenu(CKdxMenu& menu, const Language& language) {
    menu.SetLook(FaceOf(language, LanguageFace::System), language.menuCharWidth);
    menu.Retext([&language](const std::wstring& source, int32_t) -> std::optional<std::wstring> {
        for (TextId id : MENU_TEXTS)
            if (source == EnglishText(id)) return language[id];
        return std::nullopt;
    });
}

void TranslateDialog(HWND dialog, const Language& language, std::initializer_list<std::pair<int, TextId>> controls,
                     const TextId* title) {
    if (title != nullptr) ::SetWindowTextW(dialog, language[*title].c_str());
    for (const auto& [control, text] : controls)
        if (HWND item = ::GetDlgItem(dialog, control)) ::SetWindowTextW(item, language[text].c_str());
}

void LanguageMenu::Insert(HMENU trayPopup) {
    if (trayPopup == nullptr || m_submenu != nullptr) return;
    m_submenu = ::CreatePopupMenu();
    if (m_submenu == nullptr) return;
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_SUBMENU;
    item.hSubMenu = m_submenu;
    // Made with its English text, as the resource's items are: the
    // language in use is put on all of them alike.
    std::wstring text = EnglishText(TextId::TrayLanguage);
    item.dwTypeData = text.data();
    // The submenu belongs to the tray menu from here on.
    if (!::InsertMenuItemW(trayPopup, ID_TRAY_EXIT_DRIVER, FALSE, &item)) {
        ::DestroyMenu(m_submenu);
        m_submenu = nullptr;
    }
}

void LanguageMenu::Prepare(CKdxMenu& drawer) {
    if (m_submenu == nullptr) return;
    if (!m_filled) {
        m_filled = true;
        ::AppendMenuW(m_submenu, MF_STRING, ID_TRAY_LANGUAGE_AUTO, EnglishText(TextId::TrayLanguageWindows));
        const std::vector<std::wstring>& known = KnownLanguageTags();
        for (const InstalledLanguage& l : InstalledLanguages(m_program)) {
            for (size_t i = 0; i < known.size(); ++i)
                if (known[i] == l.tag && ID_TRAY_LANGUAGE_FIRST + i <= ID_TRAY_LANGUAGE_LAST)
                    ::AppendMenuW(m_submenu, MF_STRING, ID_TRAY_LANGUAGE_FIRST + i, l.name.c_str());
        }
        drawer.MakeOwnerDrawn(m_submenu);
        TranslateMenu(drawer, *m_program.language.Get());
    }
    // What config.ini said at start, then what the user chose since.
    if (!m_chosenKnown) {
        m_chosen = ConfiguredLanguage(m_program);
        m_chosenKnown = true;
    }
    const std::optional<std::wstring>& chosen = m_chosen;
    const std::vector<std::wstring>& known = KnownLanguageTags();
    const int count = ::GetMenuItemCount(m_submenu);
    for (int p = 0; p < count; ++p) {
        const UINT id = ::GetMenuItemID(m_submenu, p);
        std::optional<std::wstring> tag;
        if (!ChoiceOf(id, &tag)) continue;
        bool on = !tag && !chosen;
        if (tag && chosen) on = *tag == *chosen;
        // A chosen language that is no known one (config.ini names another
        // file) ticks none.
        if (chosen && std::find(known.begin(), known.end(), *chosen) == known.end()) on = false;
        ::CheckMenuItem(m_submenu, static_cast<UINT>(p), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
    }
}

bool LanguageMenu::ChoiceOf(UINT command, std::optional<std::wstring>* tag) {
    if (command == ID_TRAY_LANGUAGE_AUTO) {
        *tag = std::nullopt;
        return true;
    }
    const std::vector<std::wstring>& known = KnownLanguageTags();
    if (command < ID_TRAY_LANGUAGE_FIRST || command > ID_TRAY_LANGUAGE_LAST) return false;
    const size_t index = command - ID_TRAY_LANGUAGE_FIRST;
    if (index >= known.size()) return false;
    *tag = known[index];
    return true;
}

}  // namespace kdx::win
