/*
 * Paints the pictures of a skin from a layout: pages in three looks, window masks, the slider
 * knob, menus, the warning window, installer pictures and an icon. The constructor tabulates the
 * window outlines and then draws the background the pages share, which reads the main outline.
 * PageImage copies that background, adds the page's decoration with Decor and draws its areas with
 * DrawArea. Later strokes cover or brighten earlier ones, so the order of the calls is part of the
 * picture. Canvas sizes are device pixels and are divided by the scale before they serve as
 * drawing coordinates.
 */
#include "skin_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace skingen {
namespace {

constexpr float PI = 3.14159265358979f;

Color White() { return {1, 1, 1}; }

// Everything on one side of a line, for cutting shapes: x < at (left) or x > at.
Shape HalfX(float at, bool left) {
    // The distance is negative on the side that is kept. The huge box stands for no limit:
    // Intersect then takes the box of the other shape. It is finite so that Visit can still turn
    // it into int pixels.
    return {[=](float x, float) { return left ? x - at : at - x; }, {-1e5f, -1e5f, 1e5f, 1e5f}};
}
Shape HalfY(float at, bool above) {
    return {[=](float, float y) { return above ? y - at : at - y; }, {-1e5f, -1e5f, 1e5f, 1e5f}};
}

// Two capsules share the tip, where their round ends form the joint. Pointing down it is 2 * size
// wide and size high, so 3.5 gives about 7 x 3.5 plus the stroke; otherwise it points right with
// the two measures swapped.
Shape Chevron(float cx, float cy, float size, bool down, float halfWidth) {
    if (down)
        return Union(Capsule(cx - size, cy - size / 2, cx, cy + size / 2, halfWidth),
                     Capsule(cx, cy + size / 2, cx + size, cy - size / 2, halfWidth));
    return Union(Capsule(cx - size / 2, cy - size, cx + size / 2, cy, halfWidth),
                 Capsule(cx + size / 2, cy, cx - size / 2, cy + size, halfWidth));
}

Shape Hexagon(float cx, float cy, float r) {
    std::vector<Pt> pts;
    for (int i = 0; i < 6; ++i) {
        // Starting at 30 degrees puts one corner at the top and one at the bottom, with upright
        // sides. With r = 9 the hexagon is 18 high and about 15.6 wide, the proportions on which
        // Honeycomb bases its grid.
        const float a = PI / 6 + i * PI / 3;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Polygon(pts);
}

// The window outline as a polygon: corners cut or rounded, notches bitten out.
std::vector<Pt> OutlinePoints(const WindowShape& w, float W, float H) {
    // The points run clockwise as seen on the screen, starting at the top left corner: top edge,
    // right, bottom, left. Each corner and notch must add its points in that direction, or the
    // outline would cross itself.
    std::vector<Pt> pts;
    auto corner = [&](const Corner& c, float px, float py, float dx0, float dy0, float dx1, float dy1) {
        // (px, py) is the corner; (dx0, dy0) points back along the incoming
        // edge, (dx1, dy1) along the outgoing one.
        if (c.size <= 0) {
            pts.push_back({px, py});
        } else if (c.cut) {
            // A cut corner is two points, each c.size away from the corner along one of its edges;
            // the polygon's own edge between them is the cut.
            pts.push_back({px + dx0 * c.size, py + dy0 * c.size});
            pts.push_back({px + dx1 * c.size, py + dy1 * c.size});
        } else {
            // The arc's centre lies c.size inwards along both edges. For the top left corner with
            // size 10 it is (10, 10), and the arc runs from (0, 10) to (10, 0).
            const float ccx = px + (dx0 + dx1) * c.size, ccy = py + (dy0 + dy1) * c.size;
            const float a0 = std::atan2(py + dy0 * c.size - ccy, px + dx0 * c.size - ccx);
            const float a1 = std::atan2(py + dy1 * c.size - ccy, px + dx1 * c.size - ccx);
            // The difference has to be brought into -PI..PI, or the arc would go the long way
            // round. In the top left corner a0 is PI and a1 is -PI / 2, so the span of -3 PI / 2
            // becomes PI / 2.
            float span = a1 - a0;
            while (span > PI) span -= 2 * PI;
            while (span < -PI) span += 2 * PI;
            // Eleven points make ten straight pieces, with both ends of the arc included.
            for (int i = 0; i <= 10; ++i) {
                const float a = a0 + span * i / 10;
                pts.push_back({ccx + c.size * std::cos(a), ccy + c.size * std::sin(a)});
            }
        }
    };
    // The corners are numbered in the same clockwise order: top left, top right, bottom right,
    // bottom left.
    corner(w.corners[0], 0, 0, 0, 1, 1, 0);
    for (const auto& n : w.notches)
        if (n.top) {
            // The sides of a notch slope at 45 degrees, as depth is used both across and down; a
            // notch therefore needs a width of at least twice its depth.
            pts.push_back({n.x0, 0});
            pts.push_back({n.x0 + n.depth, n.depth});
            pts.push_back({n.x1 - n.depth, n.depth});
            pts.push_back({n.x1, 0});
        }
    corner(w.corners[1], W, 0, -1, 0, 0, 1);
    corner(w.corners[2], W, H, 0, -1, -1, 0);
    // The bottom edge is walked from right to left, so the list is read backwards and each notch
    // starts at x1. This works if the notches are listed from left to right.
    for (auto it = w.notches.rbegin(); it != w.notches.rend(); ++it)
        if (!it->top) {
            pts.push_back({it->x1, H});
            pts.push_back({it->x1 - it->depth, H - it->depth});
            pts.push_back({it->x0 + it->depth, H - it->depth});
            pts.push_back({it->x0, H});
        }
    corner(w.corners[3], 0, H, 1, 0, 0, -1);
    return pts;
}

// A shape whose distance is looked up per pixel: the window outline is
// evaluated for every pixel of every page, so it is computed once.
// Tabulated per device pixel (width x height at `scale`).
Shape Tabulated(const Shape& s, int width, int height, float scale) {
    // The lookup is nearest pixel, so the result fits drawing at this same scale. The table is
    // shared by all copies of the shape, which makes handing the shape around cheap.
    auto table = std::make_shared<std::vector<float>>(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            (*table)[size_t(y) * width + x] = s.sdf((x + 0.5f) / scale, (y + 0.5f) / scale);
    return {[table, width, height, scale](float fx, float fy) {
                // A pixel's centre lands in the middle of its table cell, which leaves rounding
                // errors half a pixel of room: pixel 7 at scale 1.5 has its centre at 5.0, and 5.0
                // * 1.5 = 7.5 becomes 7 again. Points outside the window read the nearest border
                // cell.
                const int x = std::clamp(int(fx * scale), 0, width - 1), y = std::clamp(int(fy * scale), 0, height - 1);
                return (*table)[size_t(y) * width + x];
            },
            {0, 0, width / scale, height / scale}};
}

struct RectF {
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// The area's rectangle with its edges on the pixel edges of the scale.
RectF Of(const Area& a, float s) {
    // The width comes from the two snapped edges and not from a.w. With x = 10, w = 10 and scale
    // 1.25 the edges are 13 and 25, so the rectangle is 12 pixels wide, or 9.6 units starting at
    // 10.4.
    const int x0 = Snap(a.x, s), y0 = Snap(a.y, s), x1 = Snap(a.x + a.w, s), y1 = Snap(a.y + a.h, s);
    return {x0 / s, y0 / s, (x1 - x0) / s, (y1 - y0) / s};
}

// A canvas of the window's size at the scale, in device pixels.
Canvas WindowCanvas(const WindowShape& w, float s) { return Canvas(Snap(w.width, s), Snap(w.height, s), Color{}, s); }

}  // namespace

MenuPixels MenuPixelsAt(const MenuSpec& m, float scale) {
    MenuPixels p;
    p.width = Snap(m.width, scale);
    p.rowHeight = Snap(m.rowHeight, scale);
    // The row height is rounded first and then multiplied, so that all rows have the same number
    // of pixels. Four rows of 23 at scale 1.5 are 4 * 35 + 1 = 141 pixels, although 92 * 1.5 is
    // 138.
    p.height = m.rows * p.rowHeight + 1;
    return p;
}

// The layout must have a window called "main"; at() throws without it.
SkinPainter::SkinPainter(const Layout& layout, float scale)
    : l_(layout), s_(scale), chrome_(WindowCanvas(layout.windows.at("main"), scale)) {
    for (const auto& [name, w] : l_.windows) {
        const int W = Snap(w.width, s_), H = Snap(w.height, s_);
        // The outline is built for the rounded pixel size turned back into units, so that its far
        // edges fall on the last pixel edge. A width of 101 at scale 1.5 is 152 pixels, hence
        // 101.33 units.
        windowShapes_[name] = Tabulated(Polygon(OutlinePoints(w, W / s_, H / s_)), W, H, s_);
    }
    // Has to follow the loop: Chrome asks for the tabulated outline of "main" and would throw
    // before it exists.
    Chrome(chrome_);
}

Shape SkinPainter::WindowShapeOf(const std::string& window) const {
    auto it = windowShapes_.find(window);
    if (it == windowShapes_.end()) throw std::runtime_error("no window " + window);
    return it->second;
}

Color SkinPainter::LedColour(const Layout& layout, int level) {
    static const char* names[] = {"led_blue", "led_pink", "led_red", "led_purple"};
    // The two low bits select the name, so the index stays within the table for any level: 4 gives
    // the first colour again and -1 the last.
    return layout.C(names[level & 3]);
}

Canvas SkinPainter::Mask(const std::string& window) const {
    const Shape s = WindowShapeOf(window);
    Canvas c = WindowCanvas(l_.windows.at(window), s_);
    // A hard yes or no per pixel, with no soft edge: black where the pixel's centre is inside the
    // outline, white elsewhere, including a centre exactly on it.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (s.sdf((x + 0.5f) / s_, (y + 0.5f) / s_) < 0) c.Set(x, y, Color{});
            else c.Set(x, y, White());
    return c;
}

// Background, header, sidebar, footer and the window's edge: identical on
// every page so that the strip looks the same everywhere.
void SkinPainter::Chrome(Canvas& c) const {
    // These are the units the rounded canvas really covers, so the fills below reach its right and
    // bottom edges at any scale.
    const float W = c.Width() / s_, H = c.Height() / s_;
    c.Fill(RoundRect(0, 0, W, H, 0), VGradient(0, l_.C("bg_top"), H, l_.C("bg_bottom")));

    // Header band with a faint sheen and the neon base line under the logo.
    c.Fill(RoundRect(0, 0, W, 58, 0), VGradient(0, Hex(0x141821), 58, Hex(0x0c0f14)));
    c.Fill(RoundRect(0, 58, W, 1, 0), Solid(l_.C("panel_edge")));
    // Centred at 58.5, the middle of the one unit high line drawn just before, which it covers
    // from 18 to 132.
    c.Fill(Capsule(18, 58.5f, 132, 58.5f, 0.9f), Solid(l_.C("accent")));
    c.Glow(Capsule(18, 58.5f, 132, 58.5f, 0.5f), 7, l_.C("accent"), 0.35f);
    // Angled speed lines in the free part of the header.
    for (int i = 0; i < 5; ++i) {
        // Five parallel strokes, 9 units apart from x = 530 to 566, each leaning 12 units to the
        // right over a height of 26.
        const float x = 530 + i * 9.0f;
        c.Fill(Capsule(x, 46, x + 12, 20, 0.9f), Solid(Hex(0x1c222d)));
    }

    // Sidebar.
    c.Fill(RoundRect(0, 59, 142, H - 59, 0), HGradient(0, Hex(0x0f1218), 142, Hex(0x0b0d12)));
    c.Fill(RoundRect(142, 59, 1, H - 59, 0), Solid(l_.C("panel_edge")));

    // Footer band.
    c.Fill(RoundRect(143, 540, W - 143, H - 540, 0), VGradient(540, Hex(0x10131a), H, Hex(0x0a0c10)));
    c.Fill(RoundRect(143, 540, W - 143, 1, 0), Solid(l_.C("panel_edge")));

    // Faint honeycomb where the sidebar has nothing to show.
    for (const Pattern& p : l_.patterns)
        if (p.page == "all") Honeycomb(c, p, 1.0f);
    // Dividers meant for one page are left to Decor; anything drawn here ends up in the background
    // of each page.
    for (const Divider& d : l_.dividers)
        if (d.page == "all") c.Fill(RoundRect(float(d.x), float(d.y), float(d.w), 1, 0), Solid(l_.C("panel_edge")));

    // A logo size of zero or less leaves the logo out.
    if (l_.logoSize > 0) DrawLogo(c, float(l_.logoX), float(l_.logoY), float(l_.logoSize));

    // The window's edge: a thin neon line just inside the outline.
    const Shape win = WindowShapeOf("main");
    // The middle of the line is 1.6 units inside the outline and it reaches 0.7 to either side, so
    // it covers depths from 0.9 to 2.3 and keeps clear of the pixels that Mask marks as outside.
    // Drawn late, it lies over header, sidebar and footer.
    c.Fill(Outline(Grow(win, -1.6f), 0.7f), Solid(l_.C("accent_dim")));
    c.InnerGlow(Grow(win, -1.0f), 10, l_.C("accent"), 0.06f);
}

void SkinPainter::Honeycomb(Canvas& c, const Pattern& p, float opacity) const {
    // The clip box trims the cells that stick out of the area. The loops start one row and one
    // column early and run past the far edges, so that cut cells fill the borders.
    c.Clip(p.x, p.y, p.w, p.h);
    // dx is the width of a hexagon with its corner on top, r times the square root of 3 or about
    // 15.6; rows are 1.5 * r = 13.5 apart, as neighbouring rows interlock.
    const float r = 9, dx = r * 1.7320508f, dy = r * 1.5f;
    for (int row = -1; row * dy < p.h + r; ++row)
        for (int col = -1; col * dx < p.w + r; ++col) {
            // Odd rows are shifted by half a cell. Row -1 counts as odd as well, because -1 % 2 is
            // -1 and not zero.
            const float hx = p.x + col * dx + (row % 2 ? dx / 2 : 0), hy = p.y + row * dy;
            // Fade towards the right and the bottom, brightest in one corner.
            const float t = 1.0f - std::min(1.0f, std::hypot(hx - p.x, hy - p.y) / (p.w + p.h) * 1.4f);
            // The cells are drawn 1.5 units smaller than the grid, which leaves a gap between
            // neighbours. The opacity runs from 0.17 in the top left corner towards 0.05; in a
            // square area it gets close to that at the opposite corner.
            c.Fill(Outline(Hexagon(hx, hy, r - 1.5f), 0.5f), Solid(l_.C("accent")), (0.05f + 0.12f * t) * opacity);
        }
    // This lifts any clip box, also one the caller had set, so a caller that needs its own must
    // set it after this call.
    c.NoClip();
}

// The logo: a neon hexagon with a chevron, no lettering, and a product strip
// beside it; (x, y) is the emblem's top-left corner.
void SkinPainter::DrawLogo(Canvas& c, float x, float y, float s) const {
    // The emblem grows with s, but its stroke widths, its glows and the strip on the right have
    // fixed sizes. The whole logo is s + 56 units wide, up to the end of the longest bar.
    const float cx = x + s / 2, cy = y + s / 2;
    const Shape hex = Hexagon(cx, cy, s * 0.46f);
    c.Fill(hex, VGradient(cy - s / 2, Hex(0x18303a), cy + s / 2, Hex(0x0a1418)));
    // The glow also brightens the filling beneath the line; the sharp line is laid over it
    // afterwards.
    c.Glow(Outline(hex, 0.8f), 8, l_.C("accent"), 0.35f);
    c.Fill(Outline(hex, 1.1f), Solid(l_.C("accent")));
    const Shape chev = Union(Capsule(cx - s * 0.18f, cy - s * 0.16f, cx, cy + s * 0.1f, 2.2f),
                             Capsule(cx, cy + s * 0.1f, cx + s * 0.18f, cy - s * 0.16f, 2.2f));
    c.Glow(chev, 6, l_.C("accent"), 0.4f);
    c.Fill(chev, Solid(Mix(l_.C("accent"), White(), 0.5f)));
    c.Fill(Capsule(cx - s * 0.1f, cy + s * 0.24f, cx + s * 0.1f, cy + s * 0.24f, 1.1f), Solid(l_.C("accent_dim")));
    c.Fill(RoundRect(x + s + 10, cy - 6, 46, 3, 1.5f), Solid(l_.C("accent")));
    c.Glow(RoundRect(x + s + 10, cy - 6, 46, 3, 1.5f), 6, l_.C("accent"), 0.25f);
    c.Fill(RoundRect(x + s + 10, cy + 2, 30, 2, 1), Solid(Hex(0x2a3340)));
    c.Fill(RoundRect(x + s + 10, cy + 8, 38, 2, 1), Solid(Hex(0x1e252f)));
}

// cx is the middle of the mouse and top the y of its front end. Nearly all measures are multiplied
// by s; thin outlines and the callouts keep their width. lit turns the lights on, marks adds the
// accent outlines and the callouts.
void SkinPainter::DrawMouse(Canvas& c, float cx, float top, float s, Color led, bool lit, bool marks) const {
    // Top view: a superellipse, narrower at the front, 210 x 124 units.
    const float a = 62 * s, b = 105 * s, cy = top + b, n = 2.4f;
    std::vector<Pt> pts;
    for (int i = 0; i < 96; ++i) {
        const float t = 2 * PI * i / 96;
        const float ct = std::cos(t), st = std::sin(t);
        // The power is taken of the absolute value and the sign put back, because a negative base
        // with a fractional exponent gives no number. With n above 2 the curve is fuller than an
        // ellipse.
        const float ex = a * std::copysign(std::pow(std::fabs(ct), 2 / n), ct);
        const float ey = b * std::copysign(std::pow(std::fabs(st), 2 / n), st);
        // 0.84 at the front, where ey is -b, and 1 at the rear. Halfway along it is 0.92, so at
        // scale 1 the mouse is about 57 units wide to each side there.
        const float taper = 0.84f + 0.16f * (ey + b) / (2 * b);
        pts.push_back({cx + ex * taper, cy + ey});
    }
    const Shape body = Polygon(pts);
    const Color dark = Hex(0x07080b);

    // Comes before the body, whose opaque fill hides the light inside the outline, so that just
    // the halo around the mouse remains.
    if (lit) c.Glow(body, 26 * s, led, marks ? 0.10f : 0.32f);
    c.Fill(body, VGradient(top, Hex(0x232934), top + 2 * b, Hex(0x101318)));
    c.Fill(body, Radial(cx - 18 * s, top + 70 * s, 95 * s, Hex(0x343c4b), Hex(0x14171d)), 0.45f);

    // The two main buttons: the front of the shell above an arc, split in the middle.
    const Shape front = Intersect(Grow(body, -2.5f * s), Circle(cx, top + 108 * s - 260 * s, 260 * s));
    // Each half stops 1.5 units short of the middle, so a gap of 3 units separates the buttons.
    const Shape left = Intersect(front, HalfX(cx - 1.5f * s, true));
    const Shape right = Intersect(front, HalfX(cx + 1.5f * s, false));
    for (const Shape& shell : {left, right}) {
        c.Fill(shell, VGradient(top, Hex(0x2b3240), top + 110 * s, Hex(0x1a1e26)));
        c.Fill(Outline(shell, 0.6f), Solid(dark));
        if (marks) c.Fill(Outline(Grow(shell, -2.0f), 0.5f), Solid(l_.C("accent_dim")), 0.7f);
    }

    // Wheel in its well, with ribs; the rim carries the light.
    const Shape well = RoundRect(cx - 9 * s, top + 31 * s, 18 * s, 42 * s, 8 * s);
    c.Fill(well, Solid(dark));
    // The wheel is 3 units narrower than the well on each side and 4 shorter at each end, so the
    // dark well shows as a frame around it.
    const Shape wheel = RoundRect(cx - 6 * s, top + 35 * s, 12 * s, 34 * s, 5 * s);
    c.Fill(wheel, HGradient(cx - 6 * s, Hex(0x1b2029), cx + 6 * s, Hex(0x3a4352)));
    // The ribs are as long as the wheel is wide, and the intersection trims their round ends to
    // its outline.
    for (float y = top + 39 * s; y < top + 67 * s; y += 4 * s)
        c.Fill(Intersect(Capsule(cx - 6 * s, y, cx + 6 * s, y, 0.6f * s), wheel), Solid(Hex(0x141820)));
    if (lit) {
        c.Glow(Outline(well, 0.6f), 5 * s, led, 0.5f);
        c.Fill(Outline(well, 0.7f), Solid(led), 0.8f);
    }

    // Resolution button behind the wheel, the small top button, the side buttons.
    struct Part {
        int button;
        float w, h;
    };
    // Each entry is a button number with the width and height of its key. The position comes from
    // the layout's anchors, relative to cx and top, and marks the middle of the key; a button
    // without an anchor is skipped.
    const Part parts[] = {{6, 10, 17}, {7, 8, 22}, {4, 9, 26}, {5, 9, 26}, {8, 9, 28}};
    for (const Part& p : parts) {
        auto it = l_.mouse.anchors.find(p.button);
        if (it == l_.mouse.anchors.end()) continue;
        const float px = cx + it->second.x * s, py = top + it->second.y * s;
        const Shape key = RoundRect(px - p.w * s / 2, py - p.h * s / 2, p.w * s, p.h * s, 3.5f * s);
        c.Fill(key, VGradient(py - p.h * s / 2, Hex(0x3a4252), py + p.h * s / 2, Hex(0x222731)));
        c.Fill(Outline(key, 0.6f), Solid(dark));
        if (marks) c.Fill(Outline(Grow(key, 1.6f), 0.55f), Solid(l_.C("accent")), 0.6f);
    }

    c.Fill(Outline(body, 0.8f), Solid(Hex(0x3c4556)));
    // A highlight along the shell, kept to the part in front of top + 80 units.
    c.Fill(Intersect(Outline(Grow(body, -1.2f), 0.5f), HalfY(top + 80 * s, true)), Solid(Hex(0x4a5468)), 0.6f);

    // Palm emblem and the rear light strip.
    const Shape emblem = Hexagon(cx, top + 160 * s, 9 * s);
    // A band 2.6 units wide running 5 units inside the outline, of which the part behind 182 units
    // is kept. It follows the curve of the rear without needing points of its own.
    const Shape strip = Intersect(Outline(Grow(body, -5 * s), 1.3f * s), HalfY(top + 182 * s, false));
    if (lit) {
        c.Glow(emblem, 10 * s, led, 0.55f);
        c.Fill(emblem, Solid(Mix(led, White(), 0.35f)));
        c.Glow(strip, 8 * s, led, 0.6f);
        c.Fill(strip, Solid(Mix(led, White(), 0.25f)));
    } else {
        c.Fill(emblem, Solid(Hex(0x252b36)));
        c.Fill(strip, Solid(Hex(0x1e232c)));
    }

    // The callouts end at slots placed in window coordinates, so marks makes sense just where the
    // mouse is drawn at the layout's own position and scale, as Decor does for the main page.
    if (!marks) return;
    // Callouts: from every button to its function slot.
    const Color accent = l_.C("accent");
    for (const auto& [button, offset] : l_.mouse.anchors) {
        // The slot of a button is the area with index 16 + button, so button 6 belongs to area 22.
        // A button without such an area gets no callout.
        const Area* slot = l_.Find("main", 16 + button);
        if (!slot) continue;
        const float ax = cx + offset.x * s, ay = top + offset.y * s;
        // The side depends on the slot's left edge lying right or left of the mouse's middle; the
        // line then ends 3 units before the nearer edge of the slot.
        const bool toRight = slot->x > cx;
        const float tx = toRight ? slot->x - 3.0f : slot->x + slot->w + 3.0f;
        const float ty = slot->y + slot->h / 2.0f;
        // The line bends 20 units away from the slot: a slanted piece from the button to the bend,
        // then a level one. For a slot starting at x = 600 on the right the bend is at 580 and the
        // end at 597.
        const float ex = toRight ? slot->x - 20.0f : slot->x + slot->w + 20.0f;
        c.Fill(Capsule(ax, ay, ex, ty, 0.55f), Solid(accent), 0.55f);
        c.Fill(Capsule(ex, ty, tx, ty, 0.55f), Solid(accent), 0.55f);
        c.Fill(Circle(tx, ty, 1.8f), Solid(accent), 0.8f);
        // The marker on the button follows the lines, so that it covers the point where they
        // start.
        c.Glow(Circle(ax, ay, 2.5f), 6, accent, 0.45f);
        c.Fill(Circle(ax, ay, 3.0f), Solid(Mix(accent, White(), 0.4f)));
        c.Fill(Outline(Circle(ax, ay, 3.0f), 0.5f), Solid(dark), 0.6f);
    }
}

void SkinPainter::Decor(Canvas& c, Page page, Preview preview) const {
    // Must match the page names used in the layout's panels and dividers; any page other than Main
    // and Advanced is treated as "lighting".
    const char* pageName = page == Page::Main ? "main" : page == Page::Advanced ? "advanced" : "lighting";
    const Color accent = l_.C("accent");
    for (const Panel& p : l_.panels) {
        if (p.page != pageName) continue;
        // Moved inwards by half a unit, so that the outline of half width 0.5 drawn below covers
        // the panel's outermost unit and does not stick out.
        const Shape box = RoundRect(p.x + 0.5f, p.y + 0.5f, p.w - 1.0f, p.h - 1.0f, 9);
        c.Fill(box, VGradient(float(p.y), l_.C("panel"), float(p.y + p.h), Hex(0x0d1015)));
        if (p.band > 0) {
            // The band is the same rounded box cut off by the clip, so it keeps the panel's round
            // top corners and still ends in a straight line.
            c.Clip(p.x, p.y, p.w, p.band);
            c.Fill(box, VGradient(float(p.y), Hex(0x1a1f29), float(p.y + p.band), l_.C("panel_band")));
            c.NoClip();
            c.Fill(RoundRect(p.x + 1.0f, float(p.y + p.band), p.w - 2.0f, 1, 0), Solid(l_.C("panel_edge")));
        }
        // Follows the band, which would otherwise paint over the inner half of the edge.
        c.Fill(Outline(box, 0.5f), Solid(l_.C("panel_edge")));
        // Neon brackets on two corners.
        const float x0 = p.x + 5.0f, y0 = p.y + 5.0f, x1 = p.x + p.w - 5.0f, y1 = p.y + p.h - 5.0f;
        // Each bracket is two strokes that share a corner 5 units inside the panel, 16 long across
        // and 12 down or up.
        const Shape tl = Union(Capsule(x0, y0, x0 + 16, y0, 0.8f), Capsule(x0, y0, x0, y0 + 12, 0.8f));
        const Shape br = Union(Capsule(x1, y1, x1 - 16, y1, 0.8f), Capsule(x1, y1, x1, y1 - 12, 0.8f));
        for (const Shape& s : {tl, br}) {
            c.Glow(s, 5, accent, 0.3f);
            c.Fill(s, Solid(accent), 0.9f);
        }
    }
    for (const Divider& d : l_.dividers)
        if (d.page == pageName) c.Fill(RoundRect(float(d.x), float(d.y), float(d.w), 1, 0), Solid(l_.C("panel_edge")));

    if (page == Page::Main) {
        for (const Track& t : l_.tracks) {
            // The rail is centred on a stop that has the same y as the track; with several the
            // last one counts, which matters just for its height. Without a stop the middle is
            // taken to be 13 units below the track's y.
            const Area* stop = nullptr;
            for (const Area& a : l_.areas)
                if (a.style == "stop" && a.y == t.y) stop = &a;
            const float cy = stop ? stop->y + stop->h / 2.0f : t.y + 13.0f;
            // Begins 6 units after the track's start and ends at its right end, since the width is
            // shortened by the same 6.
            const Shape rail = RoundRect(float(t.x) + 6, cy - 2, float(t.w) - 6, 4, 2);
            c.Fill(rail, Solid(Hex(0x1a1f28)));
            c.Fill(Outline(rail, 0.5f), Solid(Hex(0x262c37)));
        }
        DrawMouse(c, l_.mouse.cx, l_.mouse.top, l_.mouse.scale, accent, true, true);
    }
    if (page == Page::Lighting) {
        for (const Swatch& s : l_.swatches) {
            // One unit smaller than the swatch on each side; the glow reaches beyond the swatch,
            // as no clip box is set here.
            const Shape dot = Circle(s.x + s.size / 2.0f, s.y + s.size / 2.0f, s.size / 2.0f - 1);
            c.Glow(dot, 6, l_.C(s.colour), 0.4f);
            c.Fill(dot, Solid(l_.C(s.colour)));
        }
        // The preview needs area 11 of the "color" table; a layout without it gets a page with no
        // stage.
        if (const Area* a = l_.Find("color", 11)) {
            const RectF r = Of(*a, s_);
            const Shape stage = RoundRect(r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1, 8);
            c.Fill(stage, Radial(r.cx(), r.cy() + 40, r.h * 0.7f, Hex(0x12161e), Hex(0x06070a)));
            // Floor grid lines for depth.
            c.Clip(a->x, a->y, a->w, a->h);
            for (int i = 1; i < 6; ++i) {
                // The distance from the bottom grows with the square of i: 11, 32, 67, 116 and 179
                // units, so the gaps widen upwards. On a low stage the clip box drops the upper
                // lines.
                const float y = r.y + r.h - i * i * 7.0f - 4;
                c.Fill(Capsule(r.x + 10, y, r.x + r.w - 10, y, 0.4f), Solid(Hex(0x1a2029)), 0.7f);
            }
            const Color led = LedColour(l_, preview.colour);
            // The mouse is 210 units long and gets 40 units of free height, and 170 units of width
            // are reserved for it; the tighter limit decides. A stage of 340 x 250 gives min(2, 1)
            // = 1, which leaves 20 units above and below.
            const float scale = std::min(r.w / 170.0f, (r.h - 40) / 210.0f);
            DrawMouse(c, r.cx(), r.y + (r.h - 210 * scale) / 2, scale, led, !preview.dark, false);
            c.NoClip();
            // Drawn without the clip box and after the mouse, so that no light lies over the edge.
            c.Fill(Outline(stage, 0.5f), Solid(l_.C("panel_edge")));
        }
    }
    if (page == Page::Advanced) {
        // Recessed wells under the edit boxes and lists.
        for (const Area& a : l_.areas) {
            if (a.style != "well") continue;
            // 3.5 units larger than the area on each side, so a rim remains visible around a
            // control that fills the area.
            const Shape well = RoundRect(a.x - 3.5f, a.y - 3.5f, a.w + 7.0f, a.h + 7.0f, 5);
            c.Fill(well, Solid(Hex(0x05070a)));
            c.Fill(Outline(well, 0.5f), Solid(l_.C("field_edge")));
            c.Fill(Capsule(a.x - 1.0f, a.y - 3.0f, a.x + a.w + 1.0f, a.y - 3.0f, 0.5f), Solid(accent), 0.25f);
        }
    }
}

void SkinPainter::DrawArea(Canvas& c, const Area& a, Look look) const {
    // An empty area is left out before its style is looked at, so even an unknown style raises no
    // error there.
    if (a.w <= 0 || a.h <= 0) return;
    // Keeps glows from spilling over the edge of the area: changing the look of one area leaves
    // its neighbours' pixels alone.
    c.Clip(a.x, a.y, a.w, a.h);
    const RectF r = Of(a, s_);
    const Color accent = l_.C("accent");
    // The half unit inset leaves room for the border, which would be cut in half by the clip box
    // if it ran along the edge itself.
    const Shape box = RoundRect(r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1, 6);

    // The common button face, in the look it is given and not necessarily the area's own: "danger"
    // asks for the normal face and adds to it.
    auto body = [&](Look lk, float radius) {
        const Shape s = RoundRect(r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1, radius);
        if (lk == Look::Normal) {
            c.Fill(s, VGradient(r.y, l_.C("btn_top"), r.y + r.h, l_.C("btn_bottom")));
            // The highlight starts and ends one radius from the sides, where the top edge is
            // straight.
            c.Fill(Capsule(r.x + radius, r.y + 1.5f, r.x + r.w - radius, r.y + 1.5f, 0.5f), Solid(White()), 0.06f);
            c.Fill(Outline(s, 0.5f), Solid(l_.C("btn_edge")));
        } else if (lk == Look::Over) {
            c.Fill(s, VGradient(r.y, l_.C("hover_top"), r.y + r.h, l_.C("hover_bottom")));
            c.InnerGlow(s, 7, accent, 0.22f);
            c.Fill(Capsule(r.x + radius, r.y + 1.5f, r.x + r.w - radius, r.y + 1.5f, 0.5f), Solid(White()), 0.12f);
            c.Fill(Outline(s, 0.6f), Solid(accent), 0.85f);
        } else {
            // Pressed: darker at the top, as if pushed in, and lit from inside.
            c.Fill(s, VGradient(r.y, l_.C("lit_bottom"), r.y + r.h, l_.C("lit_top")));
            c.InnerGlow(s, 9, accent, 0.35f);
            c.Fill(Capsule(r.x + radius, r.y + 1.8f, r.x + r.w - radius, r.y + 1.8f, 0.7f), Solid(Hex(0x000000)), 0.35f);
            c.Fill(Outline(s, 0.7f), Solid(accent));
        }
        return s;
    };
    // A light bar along the bottom edge: off, dim or lit.
    auto lightBar = [&](int level) {
        // Level 0 is a grey bar without light, 1 a dim one with a weak glow, 2 a bright one. The
        // bar stays 12 units from the sides and 4.5 above the bottom edge.
        const Shape bar = Capsule(r.x + 12, r.y + r.h - 4.5f, r.x + r.w - 12, r.y + r.h - 4.5f, 1.1f);
        if (level == 0) {
            c.Fill(bar, Solid(Hex(0x2a303b)));
        } else {
            c.Glow(bar, 5, accent, level == 2 ? 0.6f : 0.25f);
            c.Fill(bar, Solid(level == 2 ? Mix(accent, White(), 0.3f) : l_.C("accent_dim")));
        }
    };

    const std::string& st = a.style;
    if (st == "button" || st == "profile" || st == "segment" || st == "mode" || st == "record") {
        body(look, 6);
        if (st == "profile") {
            // A narrow upright light 8 units from the left, shortened by 9 units at the top and at
            // the bottom.
            const Shape led = RoundRect(r.x + 8, r.y + 9, 3, r.h - 18, 1.5f);
            if (look == Look::Down) {
                c.Glow(led, 6, accent, 0.6f);
                c.Fill(led, Solid(Mix(accent, White(), 0.3f)));
            } else {
                c.Fill(led, Solid(look == Look::Over ? l_.C("accent_dim") : Hex(0x2a303b)));
            }
        } else if (st == "segment") {
            lightBar(look == Look::Down ? 2 : look == Look::Over ? 1 : 0);
        } else if (st == "mode") {
            // Placed 20 units from the left whatever the width of the area. The ring is there in
            // each look; the filled dot inside it appears with Down.
            const Shape ring = Circle(r.x + 20, r.cy(), 7);
            c.Fill(ring, Solid(Hex(0x07090c)));
            c.Fill(Outline(ring, 0.7f), Solid(look == Look::Normal ? Hex(0x3a4352) : accent));
            if (look == Look::Down) {
                c.Glow(Circle(r.x + 20, r.cy(), 3.5f), 6, accent, 0.6f);
                c.Fill(Circle(r.x + 20, r.cy(), 3.5f), Solid(Mix(accent, White(), 0.3f)));
            }
        } else if (st == "record") {
            const Shape dot = Circle(r.x + 18, r.cy(), 5);
            const Color red = l_.C("record");
            if (look == Look::Down) {
                // Covers the pressed face that body has just painted: box has the same inset and
                // the same radius of 6, so the red version replaces it.
                c.Fill(box, VGradient(r.y, Hex(0x3a0a16), r.y + r.h, Hex(0x5a1226)));
                c.InnerGlow(box, 9, red, 0.4f);
                c.Fill(Outline(box, 0.7f), Solid(red));
                c.Glow(dot, 7, red, 0.7f);
                c.Fill(dot, Solid(Mix(red, White(), 0.3f)));
            } else {
                c.Fill(dot, Solid(look == Look::Over ? red : Hex(0x7a1c2a)));
            }
        }
    } else if (st == "primary") {
        const Shape s = box;
        if (look == Look::Normal) {
            // Even the normal look uses the lit colours, with lit_top at the top; the pressed face
            // in body uses the same pair upside down.
            c.Fill(s, VGradient(r.y, l_.C("lit_top"), r.y + r.h, l_.C("lit_bottom")));
            c.InnerGlow(s, 8, accent, 0.2f);
            c.Fill(Outline(s, 0.6f), Solid(accent), 0.9f);
        } else if (look == Look::Over) {
            c.Fill(s, VGradient(r.y, Hex(0x128093), r.y + r.h, Hex(0x0a5260)));
            c.InnerGlow(s, 10, accent, 0.45f);
            c.Fill(Outline(s, 0.8f), Solid(Mix(accent, White(), 0.4f)));
        } else {
            c.Fill(s, VGradient(r.y, Hex(0x062a32), r.y + r.h, Hex(0x0b4a56)));
            c.InnerGlow(s, 12, accent, 0.55f);
            c.Fill(Outline(s, 0.8f), Solid(accent));
        }
    } else if (st == "danger") {
        const Color red = l_.C("danger");
        if (look == Look::Normal) {
            // The plain button with a faint red line over its border. The other two looks paint a
            // red face of their own and skip body.
            body(Look::Normal, 6);
            c.Fill(Outline(box, 0.5f), Solid(red), 0.45f);
        } else if (look == Look::Over) {
            c.Fill(box, VGradient(r.y, Hex(0x3a2220), r.y + r.h, Hex(0x261614)));
            c.InnerGlow(box, 8, red, 0.25f);
            c.Fill(Outline(box, 0.6f), Solid(red));
        } else {
            c.Fill(box, VGradient(r.y, Hex(0x2a0e0a), r.y + r.h, Hex(0x4a1a12)));
            c.InnerGlow(box, 10, red, 0.4f);
            c.Fill(Outline(box, 0.7f), Solid(red));
        }
    } else if (st == "tab") {
        // The underline is twice as thick when the tab is down. A normal tab consists of this line
        // alone, so the page's background shows through.
        const Shape under = Capsule(r.x + 10, r.y + r.h - 2, r.x + r.w - 10, r.y + r.h - 2, look == Look::Down ? 1.4f : 0.7f);
        if (look == Look::Normal) {
            c.Fill(under, Solid(Hex(0x232935)));
        } else if (look == Look::Over) {
            c.Fill(box, VGradient(r.y, Hex(0x1a202a), r.y + r.h, Hex(0x202835)));
            c.Fill(under, Solid(l_.C("accent_dim")));
            c.Glow(under, 6, accent, 0.25f);
        } else {
            c.Fill(box, VGradient(r.y, Hex(0x0c1a20), r.y + r.h, Hex(0x0f3540)));
            c.Glow(under, 9, accent, 0.6f);
            c.Fill(under, Solid(Mix(accent, White(), 0.25f)));
        }
    } else if (st == "status") {
        // The look is ignored here, as it is for "display" and "chip": they give the same picture
        // on each page image.
        c.Fill(box, Solid(l_.C("field")));
        c.Fill(Outline(box, 0.5f), Solid(l_.C("field_edge")));
        c.Fill(Capsule(r.x + 7, r.y + 9, r.x + 7, r.y + r.h - 9, 1.0f), Solid(l_.C("amber")), 0.8f);
    } else if (st == "minimise" || st == "close") {
        const Color danger = l_.C("danger");
        // In the normal look nothing but the symbol is drawn. The close button differs from the
        // other by its red background and border.
        if (look == Look::Over)
            c.Fill(box, Solid(st == "close" ? Hex(0x4a1c1a) : l_.C("hover_top")));
        else if (look == Look::Down)
            c.Fill(box, Solid(st == "close" ? Hex(0x6a201c) : l_.C("lit_bottom")));
        if (look != Look::Normal) c.Fill(Outline(box, 0.5f), Solid(st == "close" ? danger : accent), 0.8f);
        const Color ink = look == Look::Normal ? Hex(0x8b95a8) : White();
        if (st == "minimise") {
            c.Fill(Capsule(r.cx() - 6, r.cy() + 4, r.cx() + 6, r.cy() + 4, 1.0f), Solid(ink));
        } else {
            c.Fill(Union(Capsule(r.cx() - 5, r.cy() - 5, r.cx() + 5, r.cy() + 5, 1.0f),
                         Capsule(r.cx() - 5, r.cy() + 5, r.cx() + 5, r.cy() - 5, 1.0f)),
                   Solid(ink));
        }
    } else if (st == "slot") {
        const Shape s = box;
        if (look == Look::Normal) {
            c.Fill(s, VGradient(r.y, Hex(0x161a22), r.y + r.h, Hex(0x101319)));
            c.Fill(Outline(s, 0.5f), Solid(l_.C("btn_edge")));
        } else if (look == Look::Over) {
            c.Fill(s, VGradient(r.y, l_.C("hover_top"), r.y + r.h, l_.C("hover_bottom")));
            c.InnerGlow(s, 7, accent, 0.2f);
            c.Fill(Outline(s, 0.6f), Solid(accent), 0.85f);
        } else {
            c.Fill(s, VGradient(r.y, l_.C("lit_bottom"), r.y + r.h, l_.C("lit_top")));
            c.InnerGlow(s, 9, accent, 0.35f);
            c.Fill(Outline(s, 0.7f), Solid(accent));
        }
        const Color ink = look == Look::Normal ? Hex(0x4a5466) : look == Look::Over ? accent : White();
        c.Fill(Chevron(r.x + r.w - 14, r.cy(), 3.5f, true, 0.9f), Solid(ink));
        c.Fill(RoundRect(r.x + r.w - 26, r.y + 6, 1, r.h - 12, 0), Solid(look == Look::Normal ? Hex(0x232935) : l_.C("accent_dim")));
    } else if (st == "lamp") {
        // The 2.5 units left free around the lamp take up most of its glow of radius 3. A 16 x 16
        // area gives a radius of 5.5.
        const Shape dot = Circle(r.cx(), r.cy(), std::min(r.w, r.h) / 2 - 2.5f);
        const Color amber = l_.C("amber");
        // Unlike the other styles, Over is the brightest look here and Down a half-lit one, so the
        // two must not be swapped to match them.
        if (look == Look::Normal) {
            c.Fill(dot, Solid(Hex(0x1c1a16)));
            c.Fill(Outline(dot, 0.5f), Solid(Hex(0x3a3222)));
        } else if (look == Look::Over) {
            c.Glow(dot, 3, amber, 0.8f);
            c.Fill(dot, Solid(Mix(amber, White(), 0.45f)));
        } else {
            c.Fill(dot, Solid(Hex(0x6a4410)));
            c.Fill(Outline(dot, 0.5f), Solid(amber), 0.7f);
        }
    } else if (st == "toggle") {
        // Half the height as radius turns the ends into half circles; body shortens its highlight
        // to match.
        body(look, r.h / 2);
        lightBar(look == Look::Down ? 2 : look == Look::Over ? 1 : 0);
    } else if (st == "radio") {
        // 3.5 units stay free around the ring for its stroke and its glow of radius 3, which the
        // clip box would otherwise cut.
        const Shape ring = Circle(r.cx(), r.cy(), std::min(r.w, r.h) / 2 - 3.5f);
        c.Fill(ring, Solid(l_.C("field")));
        if (look == Look::Normal) {
            c.Fill(Outline(ring, 0.75f), Solid(Hex(0x3a4352)));
        } else {
            c.Glow(Outline(ring, 0.5f), 3, accent, look == Look::Down ? 0.5f : 0.3f);
            c.Fill(Outline(ring, 0.75f), Solid(look == Look::Down ? accent : l_.C("accent_dim")));
        }
        if (look == Look::Down) c.Fill(Circle(r.cx(), r.cy(), 3.5f), Solid(Mix(accent, White(), 0.3f)));
    } else if (st == "dot") {
        // Other looks draw nothing, so the page underneath stays as it is.
        if (look == Look::Down) {
            c.Glow(Circle(r.cx(), r.cy(), 3.0f), 3, accent, 0.6f);
            c.Fill(Circle(r.cx(), r.cy(), 3.5f), Solid(Mix(accent, White(), 0.3f)));
        }
    } else if (st == "stop") {
        // An upright tick across the rail that Decor has drawn before; over and down add a round
        // halo around it.
        const Shape tick = Capsule(r.cx(), r.cy() - 5, r.cx(), r.cy() + 5, 1.0f);
        if (look == Look::Normal) {
            c.Fill(tick, Solid(Hex(0x343c4a)));
        } else {
            c.Glow(Circle(r.cx(), r.cy(), 5), 9, accent, look == Look::Down ? 0.35f : 0.18f);
            c.Fill(tick, Solid(look == Look::Down ? White() : accent));
        }
    } else if (st == "display") {
        c.Fill(box, Solid(Hex(0x05070a)));
        c.InnerGlow(box, 10, accent, 0.1f);
        c.Fill(Outline(box, 0.6f), Solid(l_.C("accent_dim")));
    } else if (st == "chip") {
        const Shape s = RoundRect(r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1, r.h / 2);
        c.Fill(s, Solid(l_.C("field")));
        c.Fill(Outline(s, 0.5f), Solid(l_.C("field_edge")));
    } else if (st == "wbutton") {
        const Color amber = l_.C("amber");
        // Over and Down share one picture.
        if (look == Look::Normal) {
            c.Fill(box, VGradient(r.y, l_.C("btn_top"), r.y + r.h, l_.C("btn_bottom")));
            c.Fill(Outline(box, 0.6f), Solid(amber), 0.55f);
        } else {
            c.Fill(box, VGradient(r.y, Hex(0x3a3222), r.y + r.h, Hex(0x2a2418)));
            c.InnerGlow(box, 8, amber, 0.3f);
            c.Fill(Outline(box, 0.7f), Solid(amber));
        }
    } else if (st == "heading" || st == "hint" || st == "caption" || st == "message" || st == "none" ||
               st == "preview" || st == "well") {
        // Text or a picture of the page; the area itself has no look.
    } else {
        // The clip box is lifted before the throw, so the caller's canvas is not left restricted.
        // Throwing makes a mistyped style in the layout stop the run instead of leaving a blank
        // area.
        c.NoClip();
        throw std::runtime_error("unknown style " + st + " of " + a.name);
    }
    c.NoClip();
}

Canvas SkinPainter::PageImage(Page page, Look look, Preview preview) const {
    // A copy, so the shared background stays clean for the next page.
    Canvas c = chrome_;
    // Has to come before the areas, since rails, panels and wells lie under the controls.
    Decor(c, page, preview);
    for (const Area& a : l_.areas) {
        // Areas of the main table up to index 16 appear on each page; those above it belong to the
        // main page alone. Area 22 is thus drawn for Page::Main and skipped for the other two.
        // Areas of the "warning" table match neither test.
        const bool strip = a.table == "main" && a.index <= 16;
        const bool own = (page == Page::Main && a.table == "main" && a.index > 16) ||
                         (page == Page::Lighting && a.table == "color") ||
                         (page == Page::Advanced && a.table == "advance");
        if (strip || own) DrawArea(c, a, look);
    }
    return c;
}

Canvas SkinPainter::SliderKnob() const {
    const Area* stop = nullptr;
    // Picks the leftmost stop and, among stops with the same x, the topmost.
    for (const Area& a : l_.areas)
        if (a.style == "stop" && (!stop || a.x < stop->x || (a.x == stop->x && a.y < stop->y))) stop = &a;
    if (!stop) throw std::runtime_error("no slider stops");
    // The rail under the knob's copy is the rail of the normal page, without its ticks.
    Canvas page = chrome_;
    // Decor draws the rail but no areas, and the ticks are areas, so the knob is painted on a bare
    // rail.
    Decor(page, Page::Main, {});
    // The program adds its 7 pixels at every scale: they are device pixels.
    const int x0 = Snap(stop->x, s_), y0 = Snap(stop->y, s_);
    const int w = Snap(stop->x + stop->w, s_) - x0, h = Snap(stop->y + stop->h, s_) - y0;
    Canvas k = page.Crop(x0 + 7, y0, w, h);
    // The middle of the stop as seen in the shifted copy, in units. A stop 40 pixels wide at scale
    // 1 has its middle at 20, which is 13 in the copy; at scale 2 it is (40 - 7) / 2 = 16.5.
    const float cx = (w / 2.0f - 7) / s_, cy = h / 2.0f / s_;
    const Color accent = l_.C("accent");
    const Shape knob = RoundRect(cx - 5, cy - 10, 10, 20, 4);
    // The copy has its own clip box covering all of it, so light that goes beyond the copy is cut
    // there.
    k.Glow(knob, 7, accent, 0.45f);
    k.Fill(knob, VGradient(cy - 10, Mix(accent, White(), 0.55f), cy + 10, Hex(0x0097b0)));
    k.Fill(Outline(knob, 0.5f), Solid(Hex(0x003a44)));
    k.Fill(Capsule(cx, cy - 5, cx, cy + 5, 0.8f), Solid(Hex(0x02424d)));
    return k;
}

Canvas SkinPainter::Menu(const MenuSpec& m, Look look) const {
    const MenuPixels px = MenuPixelsAt(m, s_);
    Canvas c(px.width, px.height, Color{}, s_);
    // Taken from the rounded pixel sizes, so that the rows drawn here start on the same pixels as
    // the rows MenuPixelsAt counts.
    const float W = px.width / s_, H = px.height / s_, rh = px.rowHeight / s_;
    const Color accent = l_.C("accent");
    c.Fill(RoundRect(0, 0, W, H, 0), VGradient(0, Hex(0x141820), H, Hex(0x0c0e13)));
    // Rows count from 1, as the numbers in groupRows do. Each row is painted in the same look, so
    // one picture holds that look for the whole menu.
    for (int row = 1; row <= m.rows; ++row) {
        const float y = (row - 1) * rh;
        if (row > 1) c.Fill(RoundRect(8, y, W - 16, 1, 0), Solid(Hex(0x1c212b)));
        // Leaves 2 units above and 1 below within the row, which keeps the separator at the top of
        // the row visible: with a row height of 25 the cell covers 2 to 24.
        const Shape cell = RoundRect(3, y + 2, W - 6, rh - 3, 4);
        if (look == Look::Over) {
            c.Fill(cell, HGradient(0, Hex(0x253040), W, Hex(0x1a212c)));
            c.InnerGlow(cell, 6, accent, 0.15f);
            const Shape bar = RoundRect(4, y + 5, 3, rh - 9, 1.5f);
            c.Glow(bar, 5, accent, 0.5f);
            c.Fill(bar, Solid(accent));
        } else if (look == Look::Down) {
            c.Fill(cell, VGradient(y, l_.C("lit_bottom"), y + rh, l_.C("lit_top")));
            c.InnerGlow(cell, 8, accent, 0.35f);
            c.Fill(Outline(cell, 0.6f), Solid(accent));
        }
        // Rows listed as groups get an arrow pointing right, in a colour that follows the look.
        if (std::find(m.groupRows.begin(), m.groupRows.end(), row) != m.groupRows.end()) {
            const Color ink = look == Look::Normal ? Hex(0x4a5466) : look == Look::Over ? accent : White();
            c.Fill(Chevron(W - 14, y + rh / 2, 3.5f, false, 0.9f), Solid(ink));
        }
    }
    const Shape frame = RoundRect(0.5f, 0.5f, W - 1, H - 1, 0);
    c.Fill(Outline(frame, 0.5f), Solid(l_.C("accent_dim")));
    c.Fill(RoundRect(0, 0, W, 2, 0), Solid(accent), 0.8f);
    return c;
}

Canvas SkinPainter::Warning(Look look) const {
    Canvas c = WindowCanvas(l_.windows.at("warning"), s_);
    const float W = c.Width() / s_, H = c.Height() / s_;
    const Color amber = l_.C("amber");
    c.Fill(RoundRect(0, 0, W, H, 0), VGradient(0, Hex(0x181b22), H, Hex(0x0b0d11)));
    const Shape win = WindowShapeOf("warning");
    // The window shape shrunk by 1 and cut off below y = 4 gives an amber strip that follows the
    // outline's corners and notches.
    c.Fill(Intersect(Grow(win, -1.0f), HalfY(4, true)), Solid(amber), 0.9f);
    c.Glow(RoundRect(20, 2, W - 40, 1, 0), 10, amber, 0.2f);
    c.Fill(Outline(Grow(win, -1.6f), 0.7f), Solid(Hex(0x6a4a14)));

    // Warning sign: a triangle with an exclamation mark made of two shapes.
    const float tx = 32, ty = 46;
    // 34 units wide and 29 high, with the tip above tx. The dark bar and dot below are placed
    // relative to the same point, so the sign moves as one.
    const Shape tri = Polygon({{tx, ty - 16}, {tx + 17, ty + 13}, {tx - 17, ty + 13}});
    c.Glow(tri, 8, amber, 0.25f);
    c.Fill(Grow(tri, -0.5f), Solid(amber));
    c.Fill(Capsule(tx, ty - 6, tx, ty + 3, 1.8f), Solid(Hex(0x1a1408)));
    c.Fill(Circle(tx, ty + 8, 1.9f), Solid(Hex(0x1a1408)));

    // The controls of the warning window go on top; areas of the other tables are passed over.
    for (const Area& a : l_.areas)
        if (a.table == "warning") DrawArea(c, a, look);
    return c;
}

Canvas SkinPainter::InstallerWizard() const {
    const float W = WIZARD_W, H = WIZARD_H;
    // The size comes from fixed constants and not from a window of the layout; the scale is
    // applied as for the windows.
    Canvas c(Snap(WIZARD_W, s_), Snap(WIZARD_H, s_), Color{}, s_);
    const Color accent = l_.C("accent");
    // The window's sidebar: its gradient, its honeycomb and its logo.
    c.Fill(RoundRect(0, 0, W, H, 0), VGradient(0, l_.C("bg_top"), H, l_.C("bg_bottom")));
    // At 0.6 the sidebar's colours are mixed over the window gradient, which still shows through.
    c.Fill(RoundRect(0, 0, W, H, 0), HGradient(0, Hex(0x0f1218), W, Hex(0x0b0d12)), 0.6f);
    // Honeycomb resets the clip box when it is done, so the stage's clip box below has to be set
    // after it.
    Honeycomb(c, Pattern{"", 0, 0, WIZARD_W, WIZARD_H}, 0.9f);
    DrawLogo(c, 16, 18, 44);
    c.Fill(Capsule(16, 76.5f, 116, 76.5f, 0.9f), Solid(accent));
    c.Glow(Capsule(16, 76.5f, 116, 76.5f, 0.5f), 7, accent, 0.35f);
    // The mouse as the lighting page shows it, lit in the accent colour, on a
    // stage with floor lines.
    const float stageTop = 104, stageH = 190;
    const Shape stage = RoundRect(10.5f, stageTop + 0.5f, W - 21, stageH - 1, 8);
    c.Fill(stage, Radial(W / 2, stageTop + stageH / 2 + 40, stageH * 0.7f, Hex(0x12161e), Hex(0x06070a)));
    c.Clip(10, int(stageTop), WIZARD_W - 20, int(stageH));
    for (int i = 1; i < 6; ++i) {
        // Same pattern as the floor of the lighting page with a smaller step: 10, 28, 58, 100 and
        // 154 units above the bottom of the stage.
        const float y = stageTop + stageH - i * i * 6.0f - 4;
        c.Fill(Capsule(20, y, W - 20, y, 0.4f), Solid(Hex(0x1a2029)), 0.7f);
    }
    const float scale = 0.72f;
    // At 0.72 the mouse is 151.2 units long, which leaves 19.4 units above and below it in the
    // stage of 190.
    DrawMouse(c, W / 2, stageTop + (stageH - 210 * scale) / 2, scale, accent, true, false);
    c.NoClip();
    // The stage's edge follows the mouse and its light, so it stays sharp.
    c.Fill(Outline(stage, 0.5f), Solid(l_.C("panel_edge")));
    // The edge towards the page's text, as the sidebar's edge in the window.
    c.Fill(RoundRect(W - 1, 0, 1, H, 0), Solid(l_.C("panel_edge")));
    return c;
}

Canvas SkinPainter::InstallerHeader() const {
    const float W = HEADER_W, H = HEADER_H;
    Canvas c(Snap(HEADER_W, s_), Snap(HEADER_H, s_), Color{}, s_);
    const Color accent = l_.C("accent");
    // The band's own colour, so that the picture has no edge in it.
    c.Fill(RoundRect(0, 0, W, H, 0), Solid(l_.C("bg_top")));
    // The window header's speed lines, then the logo.
    for (int i = 0; i < 3; ++i) {
        // Three strokes starting at 6, 15 and 24; the last one ends at 36, short of the logo at
        // 44.
        const float x = 6 + i * 9.0f;
        c.Fill(Capsule(x, 44, x + 12, 14, 0.9f), Solid(Hex(0x1c222d)));
    }
    DrawLogo(c, 44, 9, 36);
    // Lies below the emblem, which covers y from 9 to 45, and ends 8 units before the right edge.
    c.Fill(Capsule(44, 53.5f, W - 8, 53.5f, 0.9f), Solid(accent));
    c.Glow(Capsule(44, 53.5f, W - 8, 53.5f, 0.5f), 6, accent, 0.35f);
    return c;
}

std::vector<uint8_t> SkinPainter::IconRgba(int size) const {
    const float S = float(size);
    // An icon has a fixed number of pixels, so the canvas runs at scale 1 whatever the painter's
    // scale; all measures below are fractions of the size.
    Canvas c(size, size, Color{});
    const Shape tile = RoundRect(0, 0, S, S, S * 0.22f);
    const Color accent = l_.C("accent");
    c.Fill(tile, VGradient(0, Hex(0x1a202a), S, Hex(0x07090c)));
    // A mouse seen from above in neon lines.
    const float mw = S * 0.27f, mh = S * 0.38f, cx = S / 2, cy = S / 2 + S * 0.02f;
    const Shape mouse = RoundRect(cx - mw, cy - mh, 2 * mw, 2 * mh, mw * 0.95f);
    // The lower limit keeps the lines visible in small icons: 16 pixels would give 0.57 and get
    // 0.6, while 256 gives about 9.1.
    const float line = std::max(0.6f, S / 28);
    c.Glow(Outline(mouse, line), S / 8, accent, 0.35f);
    c.Fill(Outline(mouse, line), Solid(accent));
    // This line runs from the front down to the cross line, which divides the two buttons from the
    // rest of the mouse.
    c.Fill(Capsule(cx, cy - mh, cx, cy - mh * 0.2f, line * 0.8f), Solid(accent));
    c.Fill(Capsule(cx - mw, cy - mh * 0.2f, cx + mw, cy - mh * 0.2f, line * 0.6f), Solid(accent), 0.6f);
    // Below 32 pixels the dot is left out; at 32 its radius is about 1.5 pixels.
    if (size >= 32) c.Fill(Circle(cx, cy + mh * 0.45f, S / 22), Solid(Mix(accent, White(), 0.4f)));
    const std::vector<uint8_t> rgb = c.Rgb8();
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const size_t i = (size_t(y) * size + x) * 3;
            // The alpha is the tile's coverage, by the same ramp as in Fill: a pixel centre 0.25
            // outside the edge gives 0.25, stored as 64. Light that falls outside the rounded tile
            // becomes transparent this way.
            const float cover = std::clamp(0.5f - tile.sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], uint8_t(std::lround(cover * 255))});
        }
    return rgba;
}

}  // namespace skingen
