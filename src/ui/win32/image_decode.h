// Skin images decoded with GDI+ (the application has called GdiplusStartup).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/skin/mask_runs.h"
#include "ui/skin/resample.h"

namespace kdx::win {

// Starts GDI+ for its lifetime; for programs that do not start it otherwise
// (tests, the bench).
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};

// A decoded image as a GDI bitmap the caller owns (DeleteObject); nullptr
// when the file is missing or cannot be decoded.
struct DecodedBitmap {
    HBITMAP bitmap = nullptr;
    int32_t width = 0, height = 0;
};
DecodedBitmap DecodeImageToBitmap(const std::wstring& path);

// The image's pixels as blue, green, red, unused; false when the file is
// missing or cannot be decoded.
bool DecodeImagePixels(const std::wstring& path, PixelImage* image);
// A 32-bit top-down DIB holding the pixels; nullptr on failure.
HBITMAP BitmapFromPixels(const PixelImage& image);

// The image at num / den of its drawn size, resampled (shiftX as in
// ResampleImage); at 1 / 1 the same as DecodeImageToBitmap.
DecodedBitmap DecodeImageScaled(const std::wstring& path, int32_t num, int32_t den, int32_t shiftX = 0);

// The window pixels of a mask image as runs; false when the file is missing
// or cannot be decoded.
bool MaskRunsFromFile(const std::wstring& path, std::vector<MaskRun>* runs, int32_t* width, int32_t* height);
// The same for the mask resampled to num / den of its size.
bool MaskRunsFromFileScaled(const std::wstring& path, int32_t num, int32_t den, std::vector<MaskRun>* runs,
                            int32_t* width, int32_t* height);

}  // namespace kdx::win
