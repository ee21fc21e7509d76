// Paints the main window from the skin images.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/language.h"

namespace kdx {
struct Program;
struct FramePlan;
}  // namespace kdx

namespace kdx::win {

class ImageCache;

class MainRenderer {
public:
    explicit MainRenderer(Program& program);
    ~MainRenderer();
    MainRenderer(const MainRenderer&) = delete;
    MainRenderer& operator=(const MainRenderer&) = delete;

    // Starts decoding, on a thread of its own, the mask of the skin set in
    // `setDir` at num / den and the pictures of the main page's first frame,
    // for ShapeWindow and the first paint to take. What they do not take
    // (the window came to use another set) is freed.
    void DecodeAhead(const std::wstring& setDir, int32_t num, int32_t den);
    // Shapes the window from main_mask.jpg: maskWidth/maskHeight, the window
    // region (with redraw) and the repaint region. A missing or undecodable
    // mask leaves the window unshaped, the size that of the client area and
    // the repaint region the whole client area less the child controls.
    void ShapeWindow(HWND hwnd);
    HRGN RepaintRegion() const;
    // WM_PAINT of the main window.
    void Paint(HWND hwnd);
    // After the skin tables were read again for another DPI: drops the
    // images and the font, shapes and sizes the window anew.
    void Reload(HWND hwnd);
    // Another language: its font, made at the next paint.
    void LanguageChanged();
    // While the window is out of sight: the decoded images, the back buffer
    // and the font go; the next paint makes them again.
    void ReleaseWhileHidden();
    // Bytes of decoded image pixels held (the benchmark reports them).
    size_t ImageBytes() const;
    // Whether a back buffer and a font are held (tests).
    bool HoldsCanvas() const;

    // Composes the current frame off-screen and copies it to `target` at (0, 0).
    void DrawFrame(HDC target, int width, int height);

private:
    void DropDecodedAhead();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Executes a frame plan on `canvas` (width x height): the page's normal image,
// then the area copies, then the texts in `font`. Images come from `images`,
// by name in `skinsDir`; a missing one leaves its layer empty (black canvas).
// Images of a set drawn for another scale are resampled by num / den.
void DrawFramePlan(HDC canvas, int width, int height, const FramePlan& plan, const std::wstring& skinsDir,
                   ImageCache& images, HFONT font, int32_t num = 1, int32_t den = 1);

// The folder the skin images come from: that of the set the tables were
// read from (the skins folder before they were read).
std::wstring SkinSetDir(const Program& program);

// The window's font: the language's face and size ("宋体" at 10 points in
// English) for the device of `dc`, or for `dpi` when it is given (a
// per-monitor window's DPI).
HFONT CreateFrameFont(HDC dc, int dpi = 0, const Language& language = BuiltInEnglish());

}  // namespace kdx::win
