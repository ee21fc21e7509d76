// A small anti-aliased rasteriser for the skin pictures: shapes are signed
// distance functions (negative inside, in pixels), painted with coverage
// taken from the distance so that every edge is soft without supersampling.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace skingen {

struct Color {
    float r = 0, g = 0, b = 0;
};

Color Hex(uint32_t rgb);
Color Mix(Color a, Color b, float t);
Color Scale(Color c, float k);

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Shape {
    std::function<float(float, float)> sdf;
    Box bounds;  // every point with sdf <= 0 lies inside
};

struct Pt {
    float x = 0, y = 0;
};

Shape RoundRect(float x, float y, float w, float h, float radius);
Shape Circle(float cx, float cy, float r);
Shape Capsule(float x0, float y0, float x1, float y1, float halfWidth);
Shape Polygon(std::vector<Pt> points);
Shape Intersect(const Shape& a, const Shape& b);
Shape Subtract(const Shape& a, const Shape& b);
Shape Union(const Shape& a, const Shape& b);
Shape Grow(const Shape& s, float by);  // negative shrinks
// The band of the outline: |d| <= halfWidth.
Shape Outline(const Shape& s, float halfWidth);

using Paint = std::function<Color(float, float)>;
Paint Solid(Color c);
Paint VGradient(float y0, Color c0, float y1, Color c1);
Paint HGradient(float x0, Color c0, float x1, Color c1);
Paint Radial(float cx, float cy, float radius, Color inner, Color outer);

// Rounds a layout coordinate to the pixel edge it has at `scale`: both edges
// of every rectangle go through this, so rectangles that touch, or do not,
// at 100 % do the same at every scale.
int Snap(int v, float scale);

// A canvas of device pixels. Shapes, paints, clip boxes and distances are in
// layout units; `scale` device pixels make one unit, so a picture is drawn
// at its size rather than resized.
class Canvas {
public:
    Canvas(int width, int height, Color fill, float scale = 1.0f);
    int Width() const { return width_; }
    int Height() const { return height_; }
    float ScaleFactor() const { return scale_; }
    Color At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    void Set(int x, int y, Color c) { pixels_[size_t(y) * width_ + x] = c; }

    // Drawing stays inside the clip box (layout units, snapped) until reset.
    void Clip(int x, int y, int w, int h);
    void NoClip();

    void Fill(const Shape& s, const Paint& p, float opacity = 1.0f);
    // A soft light around the shape, added to what is there; falls off over `radius`.
    void Glow(const Shape& s, float radius, Color c, float strength);
    // Light inside the shape near its edge, added; falls off over `radius` inwards.
    void InnerGlow(const Shape& s, float radius, Color c, float strength);

    // Copy of a region (device pixels) as a new canvas of the same scale.
    Canvas Crop(int x, int y, int w, int h) const;
    // 8-bit RGB rows, top to bottom.
    std::vector<uint8_t> Rgb8() const;

private:
    template <typename F>
    void Visit(const Box& b, float margin, F&& f);

    int width_, height_;
    float scale_;
    std::vector<Color> pixels_;
    int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;
};

}  // namespace skingen
