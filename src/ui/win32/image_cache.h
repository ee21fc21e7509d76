// Decoded skin images kept for the life of the window: the skin files do not
// change while the program runs, so a frame costs copies, not decoding.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace kdx::win {

class ImagePrefetch;

class ImageCache {
public:
    struct Image {
        HDC dc = nullptr;  // memory DC with the bitmap selected; nullptr: missing or undecodable
        int32_t width = 0, height = 0;
    };

    ImageCache() = default;
    // Images decoded ahead are taken from `prefetch` (which outlives the
    // cache's use of it) before any file is decoded here.
    void DecodeAheadIn(ImagePrefetch* prefetch) { m_prefetch = prefetch; }
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The image at `path`, decoded on first use. A missing or undecodable
    // file is remembered as such (no retry per frame). Images of a skin set
    // drawn for another scale are resampled to num / den (shiftX as in
    // ResampleImage) once, when decoded.
    const Image& Get(const std::wstring& path, int32_t num = 1, int32_t den = 1, int32_t shiftX = 0);
    int DecodedCount() const { return m_decodes; }
    // Frees every image: after a change of scale, or to keep only what the
    // page shown needs.
    void Clear();
    // Bytes of the decoded pixels held.
    size_t PixelBytes() const;

private:
    struct Entry {
        Image image;
        HBITMAP bitmap = nullptr;
        HGDIOBJ previous = nullptr;
    };
    std::map<std::wstring, Entry> m_entries;
    ImagePrefetch* m_prefetch = nullptr;
    int m_decodes = 0;
};

}  // namespace kdx::win
