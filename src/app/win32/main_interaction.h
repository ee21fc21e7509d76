// Pointer input of the main window: hover, presses, releases, page changes
// and the advanced page's child controls. The decisions are portable
// (ui/interaction.h); this carries them out on the window.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/interaction.h"

namespace kdx {
struct Program;
}

namespace kdx::win {

class MainWindowServices;
class MacroPageControls;

class MainInteraction {
public:
    MainInteraction(Program& program, MainWindowServices& services);
    ~MainInteraction();
    MainInteraction(const MainInteraction&) = delete;
    MainInteraction& operator=(const MainInteraction&) = delete;

    void OnMouseMove(POINT point);
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    // Carries out steps decided elsewhere (the keyboard, a screen reader).
    void Run(const Actions& actions);
    // WM_COMMAND from a child control of the advanced page.
    void OnControlCommand(UINT id, UINT notification);
    // Rebuilds the macro list (advanced page shown) from the table.
    void RefillMacroList();

    // The advanced page's controls (their windows exist while the page is shown).
    MacroPageControls& Controls();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kdx::win
