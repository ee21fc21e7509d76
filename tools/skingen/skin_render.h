// Pictures of the skin, drawn from the layout: three complete renderings of
// every page (normal, hover, pressed), the masks, the slider knob, the menus,
// the warning dialog and the program icon.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "layout.h"
#include "raster.h"

namespace skingen {

enum class Look { Normal, Over, Down };
enum class Page { Main, Advanced, Lighting };

// How the lighting page's preview area shows: a level colour 0..3 (blue,
// pink, red, purple) or dark.
struct Preview {
    int colour = 1;
    bool dark = false;
};

// The pixel sizes of a menu at a scale: rows of a whole number of pixels, so
// that the program's row height (mask height / rows) is exact.
struct MenuPixels {
    int width = 0, rowHeight = 0, height = 0;
};
MenuPixels MenuPixelsAt(const MenuSpec& menu, float scale);

class SkinPainter {
public:
    // Draws at `scale` device pixels per layout pixel; areas land on the
    // rectangles the scaled description files give them.
    SkinPainter(const Layout& layout, float scale = 1.0f);

    Canvas PageImage(Page page, Look look, Preview preview = {}) const;
    // Black window, white holes; no grey edge pixels, so that compression
    // noise can never move a pixel across the window/hole threshold.
    Canvas Mask(const std::string& window) const;
    // The knob, drawn so that the program's copy at (stop.x + 7, stop.y) puts
    // it on the stop's centre over an unchanged rail.
    Canvas SliderKnob() const;
    Canvas Menu(const MenuSpec& menu, Look look) const;
    Canvas Warning(Look look) const;
    // Premultiplied-free RGBA, size x size.
    std::vector<uint8_t> IconRgba(int size) const;
    // The installer's pictures, in the window's palette and shapes: the side
    // picture of its welcome and finish pages and the picture at the right
    // of its pages' header band, at the sizes NSIS gives them at 100 %.
    static constexpr int WIZARD_W = 164, WIZARD_H = 314, HEADER_W = 150, HEADER_H = 57;
    Canvas InstallerWizard() const;
    Canvas InstallerHeader() const;

    static Color LedColour(const Layout& layout, int level);

private:
    void Chrome(Canvas& c) const;
    void Decor(Canvas& c, Page page, Preview preview) const;
    void DrawArea(Canvas& c, const Area& a, Look look) const;
    void DrawMouse(Canvas& c, float cx, float top, float scale, Color led, bool lit, bool marks) const;
    void DrawLogo(Canvas& c, float x, float y, float size) const;
    void Honeycomb(Canvas& c, const Pattern& p, float opacity) const;
    Shape WindowShapeOf(const std::string& window) const;

    const Layout& l_;
    float s_;
    std::map<std::string, Shape> windowShapes_;
    Canvas chrome_;  // the same under every page
};

}  // namespace skingen
