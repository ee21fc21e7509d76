// Placeholder until the interaction lands: dragging the window only.
#include "ui/win32/main_interaction.h"

#include "app/program.h"
#include "app/win32/main_window_services.h"

namespace kdx::win {

// Both are references, so the program and the services must outlive this object.
struct MainInteraction::Impl {
    Program& program;
    MainWindowServices& services;
};

MainInteraction::MainInteraction(Program& program, MainWindowServices& services) : m_impl(new Impl{program, services}) {}
// Defined here because the unique_ptr can delete Impl only where its type is complete.
MainInteraction::~MainInteraction() = default;

void MainInteraction::OnMouseMove(POINT) {}

// A press reported on the caption makes the system move the window; posting lets this handler
// return first.
void MainInteraction::OnLButtonDown(POINT point) {
    ::PostMessageW(m_impl->services.Window(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void MainInteraction::OnLButtonUp(POINT) {}
void MainInteraction::OnControlCommand(UINT, UINT) {}
void MainInteraction::RefillMacroList() {}

}  // namespace kdx::win
