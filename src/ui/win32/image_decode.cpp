#include "ui/win32/image_decode.h"

// The GDI+ headers use min and max unqualified.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <memory>

namespace kdx::win {

GdiplusSession::GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

GdiplusSession::~GdiplusSession() {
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

}  // namespace

DecodedBitmap DecodeImageToBitmap(const std::wstring& path) {
    DecodedBitmap out;
    std::unique_ptr<Gdiplus::Bitmap> image = Load(path);
    if (!image) return out;
    HBITMAP bitmap = nullptr;
    if (image->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &bitmap) != Gdiplus::Ok || bitmap == nullptr) return out;
    out.bitmap = bitmap;
    out.width = static_cast<int32_t>(image->GetWidth());
    out.height = static_cast<int32_t>(image->GetHeight());
    return out;
}

bool MaskRunsFromFile(const std::wstring& path, std::vector<MaskRun>* runs, int32_t* width, int32_t* height) {
    std::unique_ptr<Gdiplus::Bitmap> image = Load(path);
    if (!image) return false;
    const int32_t w = static_cast<int32_t>(image->GetWidth());
    const int32_t h = static_cast<int32_t>(image->GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (image->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return false;
    *runs = MaskRunsOfBgr(w, h, static_cast<const uint8_t*>(data.Scan0), data.Stride);
    image->UnlockBits(&data);
    *width = w;
    *height = h;
    return true;
}

}  // namespace kdx::win
