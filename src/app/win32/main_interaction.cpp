/*
 * Turns pointer messages into changes on the main window in two stages: a Decide function reads
 * the point and the program and returns Actions, then CarryOut applies them through the
 * MainWindowView that Impl implements. Impl answers some of those calls with plain window
 * messages, some with the advanced page's controls, and forwards the rest to MainWindowServices.
 * Actions decided elsewhere enter through Run and take the same route.
 */
#include "app/win32/main_interaction.h"

#include "app/carry_out.h"
#include "app/win32/main_window_services.h"
#include "base/win32/resource.h"
#include "base/program.h"
#include "ui/interaction.h"
#include "ui/macro_list.h"
#include "ui/win32/macro_page_controls.h"

namespace kdx::win {
namespace {

Point ToPoint(POINT p) { return {p.x, p.y}; }

}  // namespace

struct MainInteraction::Impl : MainWindowView {
    Impl(Program& p, MainWindowServices& s) : program(p), services(s) {}

    HWND Window() const { return services.Window(); }

    void RepaintWindow() override { ::InvalidateRect(Window(), nullptr, TRUE); }
    void RepaintRegion() override {
        // Without a region (an unreadable mask) the whole window is repainted.
        ::InvalidateRgn(Window(), services.RepaintRegion(), TRUE);
    }
    void PaintNow() override { ::UpdateWindow(Window()); }
    // Pressing on the caption makes Windows run its own move loop. Posting lets the current
    // handler return before that loop starts.
    void MoveWindow(Point press) override {
        ::PostMessageW(Window(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(press.x, press.y));
    }
    void Minimise(Point release) override {
        ::PostMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(release.x, release.y));
    }
    void HideToTray() override { services.HideToTray(); }
    void OpenFunctionMenu(int slot) override { services.OpenFunctionMenu(slot); }
    void DestroyFunctionMenu() override { services.DestroyFunctionMenu(); }
    void ToggleRecording() override { services.ToggleRecording(); }
    void StartPromptBlink() override { services.StartPromptBlink(); }
    void StartColorPreview() override { services.StartColorPreview(); }
    void CreateMacroControls() override { controls.Create(Window(), program.skin); }
    void DestroyMacroControls() override { controls.Destroy(); }
    MacroPageView& MacroPage() override { return controls; }

    void Run(const Actions& actions) { CarryOut(program, *this, actions); }

    // Both references are kept, not copied, so the program and the services must outlive this
    // object.
    Program& program;
    MainWindowServices& services;
    MacroPageControls controls;
};

MainInteraction::MainInteraction(Program& program, MainWindowServices& services)
    : m_impl(std::make_unique<Impl>(program, services)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
MainInteraction::~MainInteraction() = default;

void MainInteraction::OnMouseMove(POINT point) { m_impl->Run(DecideMove(m_impl->program, ToPoint(point))); }
void MainInteraction::OnLButtonDown(POINT point) { m_impl->Run(DecidePress(m_impl->program, ToPoint(point))); }
void MainInteraction::OnLButtonUp(POINT point) { m_impl->Run(DecideRelease(m_impl->program, ToPoint(point))); }

void MainInteraction::Run(const Actions& actions) { m_impl->Run(actions); }

void MainInteraction::OnControlCommand(UINT id, UINT notification) {
    // Other notifications of the list, and commands arriving once the controls are destroyed, are
    // ignored.
    if (id == IDC_MACRO_LIST && notification == LBN_SELCHANGE && m_impl->controls.Exist())
        SelectMacro(m_impl->program, m_impl->controls);
}

void MainInteraction::RefillMacroList() {
    // An import or a reset may ask while another page is shown: then there
    // is no list, and entering the page refills it anyway.
    if (m_impl->controls.Exist()) kdx::RefillMacroList(m_impl->program, m_impl->controls);
}

MacroPageControls& MainInteraction::Controls() { return m_impl->controls; }

}  // namespace kdx::win
