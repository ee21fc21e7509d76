// The language on the Windows side: the menus' and dialogs' texts, and the
// tray menu's Language submenu, which lists the installed languages by their
// own names and switches at once.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/language_choice.h"
#include "base/language.h"
#include "ui/controls/win32/kdx_menu.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

// The items of the program's menus in the language, and their look (face
// and character width). Items are known by the English text they were made
// with.
void TranslateMenu(CKdxMenu& menu, const Language& language);

// A dialog's title (when given) and controls' texts in the language.
void TranslateDialog(HWND dialog, const Language& language, std::initializer_list<std::pair<int, TextId>> controls,
                     const TextId* title = nullptr);

// The tray menu's "Language" submenu: "Same as Windows", then the installed
// languages; the choice in config.ini is ticked.
class LanguageMenu {
public:
    explicit LanguageMenu(Program& program) : m_program(program) {}
    // Before the tray menu is made owner-drawn: the submenu, empty, before
    // "Exit Driver".
    void Insert(HMENU trayPopup);
    // Before the tray menu shows: the languages are looked up the first
    // time (a start-up need not read every file), made owner-drawn by
    // `drawer`, and the choice ticked.
    void Prepare(CKdxMenu& drawer);
    // The language a command of the submenu chooses: nothing for Windows'
    // own; false when the command is none of the submenu's.
    static bool ChoiceOf(UINT command, std::optional<std::wstring>* tag);
    // The user chose this (the tick follows it).
    void Chosen(const std::optional<std::wstring>& tag) {
        m_chosen = tag;
        m_chosenKnown = true;
    }

private:
    Program& m_program;
    HMENU m_submenu = nullptr;
    bool m_filled = false;
    std::optional<std::wstring> m_chosen;
    bool m_chosenKnown = false;
};

}  // namespace kdx::win
