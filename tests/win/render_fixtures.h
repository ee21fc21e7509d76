// Small skin images written as 24-bit BMP files (GDI+ reads them whatever
// their name says, so a BMP can stand for a JPEG skin image without
// compression noise), in a temporary folder removed afterwards.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kdx::test {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// Replaces an existing file of the same name. A short write counts as failure, just like a file
// that can't be opened.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

// The callback sees x from the left and y from the top. It runs once per pixel, row by row, before
// the function returns.
inline bool WriteBmp(const std::wstring& path, int32_t width, int32_t height, const std::function<Rgb(int, int)>& at) {
    // BMP rows are padded to a multiple of four bytes: a width of 50 gives 150 bytes of colour and
    // a stride of 152, while 40 gives 120 and needs no padding.
    const int32_t stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    // Filled with zeros because the loop below does not write the padding bytes.
    std::vector<char> pixels(info.biSizeImage, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Rgb c = at(x, y);
            // Rows are stored from the bottom up, so with a height of 30 the callback's y = 0
            // lands in stored row 29.
            char* p = &pixels[static_cast<size_t>((height - 1 - y) * stride + 3 * x)];
            // 24-bit BMP pixels are stored blue, green, red.
            p[0] = static_cast<char>(c.b);
            p[1] = static_cast<char>(c.g);
            p[2] = static_cast<char>(c.r);
        }
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    bytes.append(pixels.data(), pixels.size());
    return WriteBytes(path, bytes);
}

inline bool WriteSolid(const std::wstring& path, int32_t width, int32_t height, Rgb colour) {
    return WriteBmp(path, width, height, [&](int, int) { return colour; });
}

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        // Several folders can exist at once in one process, so the process id alone would not keep
        // their names apart.
        static int counter = 0;
        m_path = std::wstring(base) + L"kdx_render_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                 std::to_wstring(++counter);
        ::CreateDirectoryW(m_path.c_str(), nullptr);
    }
    // RemoveDirectoryW succeeds on an empty folder only, so the files go first. Subfolders are not
    // descended into; tests must put plain files here.
    ~TempFolder() {
        WIN32_FIND_DATAW found;
        HANDLE h = ::FindFirstFileW((m_path + L"\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                // The search also returns the "." and ".." entries, which this check skips.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    ::DeleteFileW((m_path + L"\\" + found.cFileName).c_str());
            } while (::FindNextFileW(h, &found));
            ::FindClose(h);
        }
        ::RemoveDirectoryW(m_path.c_str());
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& Path() const { return m_path; }
    // Builds the path without creating or checking the file.
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// The region of the one-pixel-at-a-time rule: the full rectangle with every
// light pixel taken out by exclusive-or.
inline HRGN PixelByPixelRegion(int32_t width, int32_t height, const std::function<Rgb(int, int)>& at) {
    // The caller owns the returned region and must delete it.
    HRGN region = ::CreateRectRgn(0, 0, width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const Rgb c = at(x, y);
            // All three channels must exceed 100: (101, 101, 101) is cut out, (100, 255, 255)
            // stays.
            if (c.r > 100 && c.g > 100 && c.b > 100) {
                // The right and bottom edges of a region rectangle are exclusive, so this covers
                // one pixel. Each pixel is visited once, which is why exclusive-or removes it and
                // can't put it back.
                HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
                ::CombineRgn(region, region, dot, RGN_XOR);
                ::DeleteObject(dot);
            }
        }
    return region;
}

}  // namespace kdx::test
