/*
 * Builds shapes as distance functions with a bounding box and blends them into a buffer of float
 * colours. The shape builders capture their numbers by value, and the combinators wrap the
 * functions of their operands and derive a new box from theirs. Fill, Glow and InnerGlow pass that
 * box to Visit, which cuts it to the clip box and hands over pixel centres in layout units, so a
 * box that is too small cuts the drawing off. Colours may rise above 1 while drawing, because the
 * glows add light, and Rgb8 limits them at the end.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace skingen {

Color Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

// t is not limited here: values outside 0..1 extrapolate, so the gradients and Fill clamp their
// ramp first.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Box Expand(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

}  // namespace

Shape RoundRect(float x, float y, float w, float h, float radius) {
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2, hy = h / 2;
    // The radius is capped at half the shorter side; at the cap the short sides become half
    // circles.
    const float r = std::min(radius, std::min(hx, hy));
    return {[=](float px, float py) {
                // qx and qy are measured from the rectangle shrunk by r. Outside it the corner
                // distance counts, inside it the larger negative value. The centre of a 10 x 10
                // box with r = 2 gives q = -3 on both axes, so 0 - 3 - 2 = -5, the true distance
                // to the edge.
                const float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x, y, x + w, y + h}};
}

Shape Circle(float cx, float cy, float r) {
    return {[=](float px, float py) { return std::hypot(px - cx, py - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}};
}

Shape Capsule(float x0, float y0, float x1, float y1, float halfWidth) {
    // The lower limit on the squared length keeps a zero-length line from dividing by zero; it
    // then draws as a circle.
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    return {[=](float px, float py) {
                const float t = Clamp01(((px - x0) * dx + (py - y0) * dy) / len2);
                return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - halfWidth;
            },
            Expand({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}, halfWidth)};
}

// Needs at least one point, since the box starts from the first.
Shape Polygon(std::vector<Pt> points) {
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Pt& p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    // The points sit behind a shared pointer, so copies of the shape's function share one list.
    auto pts = std::make_shared<std::vector<Pt>>(std::move(points));
    return {[pts](float px, float py) {
                const std::vector<Pt>& v = *pts;
                float best = 1e30f;
                bool inside = false;
                // j starts at the last point, which makes the closing edge part of the loop.
                for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                    const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
                    const float wx = px - v[i].x, wy = py - v[i].y;
                    const float t = Clamp01((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-9f));
                    const float ddx = wx - ex * t, ddy = wy - ey * t;
                    best = std::min(best, ddx * ddx + ddy * ddy);
                    // Even-odd test: each edge crossed to the right of the point flips the state.
                    // Comparing both ends with the same > counts a shared vertex once and rules
                    // out ey = 0 before the division.
                    if ((v[i].y > py) != (v[j].y > py) && px < ex * (py - v[i].y) / ey + v[i].x) inside = !inside;
                }
                const float d = std::sqrt(best);
                return inside ? -d : d;
            },
            b};
}

Shape Intersect(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    // If the two boxes do not meet, the resulting box has its ends swapped.
    return {[fa, fb](float x, float y) { return std::max(fa(x, y), fb(x, y)); },
            {std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
             std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)}};
}

Shape Subtract(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    // Negating b turns it inside out. The result cannot reach beyond a, so the box of a still
    // holds.
    return {[fa, fb](float x, float y) { return std::max(fa(x, y), -fb(x, y)); }, a.bounds};
}

Shape Union(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    return {[fa, fb](float x, float y) { return std::min(fa(x, y), fb(x, y)); },
            {std::min(a.bounds.x0, b.bounds.x0), std::min(a.bounds.y0, b.bounds.y0),
             std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1)}};
}

Shape Grow(const Shape& s, float by) {
    auto f = s.sdf;
    // Shrinking keeps the old box, which is larger than needed but still encloses the shape.
    return {[f, by](float x, float y) { return f(x, y) - by; }, Expand(s.bounds, std::max(by, 0.0f))};
}

Shape Outline(const Shape& s, float halfWidth) {
    auto f = s.sdf;
    return {[f, halfWidth](float x, float y) { return std::fabs(f(x, y)) - halfWidth; }, Expand(s.bounds, halfWidth)};
}

Paint Solid(Color c) {
    return [c](float, float) { return c; };
}

Paint VGradient(float y0, Color c0, float y1, Color c1) {
    // y0 and y1 must differ, as their difference is the divisor; beyond either end the end colour
    // continues.
    return [=](float, float y) { return Mix(c0, c1, Clamp01((y - y0) / (y1 - y0))); };
}

Paint HGradient(float x0, Color c0, float x1, Color c1) {
    return [=](float x, float) { return Mix(c0, c1, Clamp01((x - x0) / (x1 - x0))); };
}

Paint Radial(float cx, float cy, float radius, Color inner, Color outer) {
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

int Snap(int v, float scale) { return int(std::lround(double(v) * double(scale))); }

Canvas::Canvas(int width, int height, Color fill, float scale)
    : width_(width), height_(height), scale_(scale), pixels_(size_t(width) * height, fill) {
    // The clip fields start as an empty box, so without this call nothing would be drawn.
    NoClip();
}

void Canvas::Clip(int x, int y, int w, int h) {
    // Limiting the box to the canvas is what lets the drawing methods index pixels_ without a
    // check of their own.
    cx0_ = std::max(Snap(x, scale_), 0);
    cy0_ = std::max(Snap(y, scale_), 0);
    cx1_ = std::min(Snap(x + w, scale_), width_);
    cy1_ = std::min(Snap(y + h, scale_), height_);
}

void Canvas::NoClip() {
    cx0_ = cy0_ = 0;
    cx1_ = width_;
    cy1_ = height_;
}

// Calls f for every device pixel near the box with the layout coordinates of
// the pixel's centre.
template <typename F>
void Canvas::Visit(const Box& b, float margin, F&& f) {
    const float k = scale_;
    // Rounded outwards, so that pixels the box only touches are visited too. The margin is in
    // layout units.
    const int x0 = std::max(cx0_, int(std::floor((b.x0 - margin) * k)));
    const int y0 = std::max(cy0_, int(std::floor((b.y0 - margin) * k)));
    const int x1 = std::min(cx1_, int(std::ceil((b.x1 + margin) * k)));
    const int y1 = std::min(cy1_, int(std::ceil((b.y1 + margin) * k)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) f(x, y, (x + 0.5f) / k, (y + 0.5f) / k);
}

void Canvas::Fill(const Shape& s, const Paint& p, float opacity) {
    // Coverage over one device pixel: the distance taken in device pixels.
    Visit(s.bounds, 1.0f, [&](int x, int y, float fx, float fy) {
        // Half a device pixel inside gives 1, on the edge 0.5, half a pixel outside 0. At scale 2
        // a distance of 0.25 units is already that half pixel.
        const float a = Clamp01(0.5f - s.sdf(fx, fy) * scale_) * opacity;
        if (a <= 0) return;
        Color& dst = pixels_[size_t(y) * width_ + x];
        dst = Mix(dst, p(fx, fy), a);
    });
}

void Canvas::Glow(const Shape& s, float radius, Color c, float strength) {
    Visit(s.bounds, radius + 1.0f, [&](int x, int y, float fx, float fy) {
        const float d = s.sdf(fx, fy);
        if (d >= radius) return;
        // Inside the shape the light has full strength, so a Fill meant to hide it must come
        // afterwards. Outside it falls with the square: radius 8 at distance 4 gives 0.25 of the
        // strength.
        const float t = d <= 0 ? 1.0f : 1.0f - d / radius;
        const float a = t * t * strength;
        Color& dst = pixels_[size_t(y) * width_ + x];
        dst = {dst.r + c.r * a, dst.g + c.g * a, dst.b + c.b * a};
    });
}

void Canvas::InnerGlow(const Shape& s, float radius, Color c, float strength) {
    Visit(s.bounds, 1.0f, [&](int x, int y, float fx, float fy) {
        const float d = s.sdf(fx, fy);
        if (d * scale_ > 0.5f || d < -radius) return;
        // 1 at the edge and 0 at depth radius, squared below; the coverage factor softens the
        // outer rim as Fill does.
        const float t = 1.0f + std::min(d, 0.0f) / radius;
        const float a = t * t * strength * Clamp01(0.5f - d * scale_);
        Color& dst = pixels_[size_t(y) * width_ + x];
        dst = {dst.r + c.r * a, dst.g + c.g * a, dst.b + c.b * a};
    });
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
    Canvas out(w, h, Color{}, scale_);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int sx = x + i, sy = y + j;
            // Parts of the region beyond the canvas stay black.
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) out.Set(i, j, At(sx, sy));
        }
    return out;
}

std::vector<uint8_t> Canvas::Rgb8() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 3);
    for (const Color& c : pixels_) {
        // Clamped before the conversion, since a glow can reach 1.2, and 306 would wrap to 50 in a
        // byte.
        out.push_back(uint8_t(std::lround(Clamp01(c.r) * 255.0f)));
        out.push_back(uint8_t(std::lround(Clamp01(c.g) * 255.0f)));
        out.push_back(uint8_t(std::lround(Clamp01(c.b) * 255.0f)));
    }
    return out;
}

}  // namespace skingen
