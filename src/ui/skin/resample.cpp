/*
 * Scales a four-channel picture by num / den in two one-dimensional passes. ResampleImage first
 * has MakeTaps work out, once per axis, which source pixels an output pixel draws on and with what
 * weights. Rows are then filtered into a float buffer, and the columns of that buffer into the
 * output bytes. Rounding and clamping wait for the second pass, so the first loses no precision to
 * bytes.
 */
#include "ui/skin/resample.h"

#include <algorithm>
#include <cmath>

#include "ui/skin/skin_scale.h"

namespace kdx {

namespace {

float CatmullRom(float x) {
    x = std::fabs(x);
    if (x < 1) return 1.5f * x * x * x - 2.5f * x * x + 1;
    if (x < 2) return -0.5f * x * x * x + 2.5f * x * x - 4 * x + 2;
    return 0;
}

// For every destination index, the source indices and weights (normalised).
struct Taps {
    // An entry may lie below 0 or its taps may run past the last source pixel; both passes clamp
    // the index when they read.
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<float> weights;  // count[i] entries from offset[i]
    std::vector<size_t> offset;
};

Taps MakeTaps(int32_t sourceSize, int32_t destSize, double factor, double shift) {
    Taps t;
    // Shrinking widens the kernel by the factor: each output averages what it covers.
    const double support = factor < 1 ? 2.0 / factor : 2.0;
    const double stretch = factor < 1 ? factor : 1.0;
    for (int32_t u = 0; u < destSize; ++u) {
        // The halves map pixel centres rather than corners. At factor 0.5 and shift 0, u = 0 gives
        // centre 0.5 and support 4, so lo = -3 and hi = 4: eight taps, weighed at distances -1.75
        // to 1.75 after the stretch.
        const double centre = (u + 0.5 + shift) / factor - shift - 0.5;
        const int32_t lo = int32_t(std::floor(centre - support)) + 1;
        const int32_t hi = int32_t(std::floor(centre + support));
        t.first.push_back(lo);
        t.count.push_back(hi - lo + 1);
        t.offset.push_back(t.weights.size());
        float sum = 0;
        for (int32_t s = lo; s <= hi; ++s) {
            const float w = CatmullRom(float((s - centre) * stretch));
            t.weights.push_back(w);
            sum += w;
        }
        // The sampled weights need not add up to 1; dividing by their sum keeps an evenly coloured
        // area at its own value.
        if (sum != 0)
            for (size_t k = t.offset.back(); k < t.weights.size(); ++k) t.weights[k] /= sum;
    }
    (void)sourceSize;
    return t;
}

// The kernel is negative between 1 and 2, so sums near a sharp edge can fall below 0 or exceed
// 255; without the clamp they would wrap around.
uint8_t ToByte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

PixelImage ResampleImage(const PixelImage& source, int32_t num, int32_t den, int32_t shiftX) {
    PixelImage out;
    if (source.width <= 0 || source.height <= 0 || num <= 0 || den <= 0) return out;
    // A side that rounds to 0 still gets one pixel.
    out.width = std::max(ScaleCoordinate(source.width, num, den), 1);
    out.height = std::max(ScaleCoordinate(source.height, num, den), 1);
    const double factor = double(num) / den;
    const Taps across = MakeTaps(source.width, out.width, factor, shiftX);
    const Taps down = MakeTaps(source.height, out.height, factor, 0);

    // Horizontal pass into floats, then vertical; edges repeat the border pixel.
    const int32_t sw = source.width, sh = source.height, ow = out.width;
    std::vector<float> middle(size_t(ow) * sh * 4);
    for (int32_t y = 0; y < sh; ++y) {
        const uint8_t* row = &source.pixels[size_t(y) * sw * 4];
        for (int32_t u = 0; u < ow; ++u) {
            float acc[4] = {0, 0, 0, 0};
            const float* w = &across.weights[across.offset[u]];
            for (int32_t k = 0; k < across.count[u]; ++k) {
                const int32_t sx = std::clamp(across.first[u] + k, 0, sw - 1);
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * row[size_t(sx) * 4 + c];
            }
            float* m = &middle[(size_t(y) * ow + u) * 4];
            for (int c = 0; c < 4; ++c) m[c] = acc[c];
        }
    }
    out.pixels.resize(size_t(ow) * out.height * 4);
    for (int32_t v = 0; v < out.height; ++v) {
        const float* w = &down.weights[down.offset[v]];
        for (int32_t u = 0; u < ow; ++u) {
            float acc[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < down.count[v]; ++k) {
                const int32_t sy = std::clamp(down.first[v] + k, 0, sh - 1);
                const float* m = &middle[(size_t(sy) * ow + u) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * m[c];
            }
            uint8_t* o = &out.pixels[(size_t(v) * ow + u) * 4];
            for (int c = 0; c < 4; ++c) o[c] = ToByte(acc[c]);
        }
    }
    return out;
}

}  // namespace kdx
