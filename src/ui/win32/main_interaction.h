// Pointer input of the main window: hover, presses, releases, page changes
// and the advanced page's child controls.
#pragma once

#include <windows.h>

#include <memory>

namespace kdx {
struct Program;
}

namespace kdx::win {

class MainWindowServices;

class MainInteraction {
public:
    MainInteraction(Program& program, MainWindowServices& services);
    ~MainInteraction();
    MainInteraction(const MainInteraction&) = delete;
    MainInteraction& operator=(const MainInteraction&) = delete;

    void OnMouseMove(POINT point);
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    // WM_COMMAND from a child control of the advanced page.
    void OnControlCommand(UINT id, UINT notification);
    // Rebuilds the macro list (advanced page shown) from the table.
    void RefillMacroList();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kdx::win
