// Paints the main window from the skin images.
#pragma once

#include <windows.h>

#include <memory>

namespace kdx {
struct Program;
}

namespace kdx::win {

class MainRenderer {
public:
    explicit MainRenderer(Program& program);
    ~MainRenderer();
    MainRenderer(const MainRenderer&) = delete;
    MainRenderer& operator=(const MainRenderer&) = delete;

    // Shapes the window from main_mask.jpg: maskWidth/maskHeight, the window
    // region (with redraw) and the repaint region. A missing or undecodable
    // mask leaves the window unshaped and the repaint region whole.
    void ShapeWindow(HWND hwnd);
    HRGN RepaintRegion() const;
    // WM_PAINT of the main window.
    void Paint(HWND hwnd);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kdx::win
