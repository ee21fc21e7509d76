// Placeholder until the skinned renderer lands: a plain dark window.
#include "ui/win32/main_renderer.h"

#include "app/program.h"

namespace kdx::win {

struct MainRenderer::Impl {
    Program& program;
    HRGN repaintRegion = nullptr;
};

MainRenderer::MainRenderer(Program& program) : m_impl(new Impl{program}) {}

MainRenderer::~MainRenderer() {
    if (m_impl->repaintRegion != nullptr) ::DeleteObject(m_impl->repaintRegion);
}

void MainRenderer::ShapeWindow(HWND hwnd) {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    m_impl->repaintRegion = ::CreateRectRgn(0, 0, rc.right, rc.bottom);
}

HRGN MainRenderer::RepaintRegion() const { return m_impl->repaintRegion; }

void MainRenderer::Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    HBRUSH brush = ::CreateSolidBrush(RGB(16, 18, 24));
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
    ::EndPaint(hwnd, &ps);
}

}  // namespace kdx::win
