/*
 * Turns image files into GDI bitmaps, raw pixels or mask runs. Load opens the file for all of
 * them, and WithPixels lends the locked rows to a callback. At a scale of one the scaled functions
 * hand over to the plain ones; otherwise they decode to pixels, resample those and build the
 * bitmap or the runs from the result. GDI+ must be running before any file is read.
 */
#include "ui/win32/image_decode.h"

// The GDI+ headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>
#include <memory>

namespace kdx::win {

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
    // The token stays 0 when startup failed, and then there is nothing to shut down.
    if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

namespace {

std::unique_ptr<Gdiplus::Bitmap> Load(const std::wstring& path) {
    // GDI+ reports a missing file only through the status, after building an
    // object; checking first keeps the common case of an absent optional
    // image cheap.
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(path.c_str(), FALSE));
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0)
        return nullptr;
    return image;
}

// Decodes the image and hands its pixels, in `format`, to use(width, height,
// first row, stride); false when it cannot be read.
template <typename Use>
bool WithPixels(const std::wstring& path, Gdiplus::PixelFormat format, Use use) {
    std::unique_ptr<Gdiplus::Bitmap> image = Load(path);
    if (!image) return false;
    const int32_t w = static_cast<int32_t>(image->GetWidth());
    const int32_t h = static_cast<int32_t>(image->GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (image->LockBits(&all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok) return false;
    // The rows belong to GDI+ and are valid only until UnlockBits, so the callback must copy or
    // consume them before it returns.
    use(w, h, static_cast<const uint8_t*>(data.Scan0), data.Stride);
    image->UnlockBits(&data);
    return true;
}

}  // namespace

DecodedBitmap DecodeImageToBitmap(const std::wstring& path) {
    DecodedBitmap out;
    std::unique_ptr<Gdiplus::Bitmap> image = Load(path);
    if (!image) return out;
    HBITMAP bitmap = nullptr;
    // Opaque black is the background that transparent pixels are blended onto.
    if (image->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap) != Gdiplus::Ok || bitmap == nullptr) return out;
    out.bitmap = bitmap;
    out.width = static_cast<int32_t>(image->GetWidth());
    out.height = static_cast<int32_t>(image->GetHeight());
    return out;
}

bool DecodeImagePixels(const std::wstring& path, PixelImage* out) {
    return WithPixels(path, PixelFormat32bppRGB, [&](int32_t w, int32_t h, const uint8_t* rows, int32_t stride) {
        out->width = w;
        out->height = h;
        // Rows are packed without padding, whatever the stride of the source: at width 10 row 2
        // starts at byte 80. The copy goes row by row for that reason.
        out->pixels.resize(size_t(w) * h * 4);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&out->pixels[size_t(y) * w * 4], rows + int64_t(y) * stride, size_t(w) * 4);
    });
}

HBITMAP BitmapFromPixels(const PixelImage& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    // A negative height makes the DIB top-down, so its first row in memory is the top one, as in
    // PixelImage. With 32 bits per pixel the rows need no padding either, and one memcpy fills the
    // whole bitmap.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    std::memcpy(bits, image.pixels.data(), image.pixels.size());
    return bitmap;
}

DecodedBitmap DecodeImageScaled(const std::wstring& path, int32_t num, int32_t den, int32_t shiftX) {
    // Any equal pair counts as unscaled, 3 / 3 as well as 1 / 1; shiftX has no effect then.
    if (num == den) return DecodeImageToBitmap(path);
    DecodedBitmap out;
    PixelImage drawn;
    if (!DecodeImagePixels(path, &drawn)) return out;
    const PixelImage scaled = ResampleImage(drawn, num, den, shiftX);
    out.bitmap = BitmapFromPixels(scaled);
    if (out.bitmap == nullptr) return out;
    out.width = scaled.width;
    out.height = scaled.height;
    return out;
}

bool MaskRunsFromFileScaled(const std::wstring& path, int32_t num, int32_t den, std::vector<MaskRun>* runs,
                            int32_t* width, int32_t* height) {
    if (num == den) return MaskRunsFromFile(path, runs, width, height);
    PixelImage drawn;
    if (!DecodeImagePixels(path, &drawn)) return false;
    // The runs are cut from the resampled pixels, so they fit the size reported with them.
    const PixelImage mask = ResampleImage(drawn, num, den);
    *runs = MaskRunsOf(mask.width, mask.height, [&](int32_t x, int32_t y) {
        // Four bytes per pixel, row after row: in a mask 100 wide, x 3 of row 2 is at byte (200 +
        // 3) * 4 = 812. The bytes are stored blue first, hence the reversed order below.
        const uint8_t* p = &mask.pixels[(size_t(y) * mask.width + x) * 4];
        return MaskPixel{p[2], p[1], p[0]};
    });
    *width = mask.width;
    *height = mask.height;
    return true;
}

bool MaskRunsFromFile(const std::wstring& path, std::vector<MaskRun>* runs, int32_t* width, int32_t* height) {
    // Three bytes per pixel here; such rows are padded, so the stride goes along with them.
    return WithPixels(path, PixelFormat24bppRGB, [&](int32_t w, int32_t h, const uint8_t* rows, int32_t stride) {
        *runs = MaskRunsOfBgr(w, h, rows, stride);
        *width = w;
        *height = h;
    });
}

}  // namespace kdx::win
