/*
 * Hands out images as memory DCs held in a map by path: the first Get fills the entry, from the
 * prefetch or by decoding, and later ones return it until Clear.
 */
#include "ui/win32/image_cache.h"

#include "ui/win32/image_decode.h"
#include "ui/win32/image_prefetch.h"

namespace kdx::win {

ImageCache::~ImageCache() { Clear(); }

void ImageCache::Clear() {
    for (auto& [path, entry] : m_entries) {
        // A bitmap still selected into a DC cannot be deleted, so the previous one goes back in
        // first.
        if (entry.image.dc != nullptr) {
            ::SelectObject(entry.image.dc, entry.previous);
            ::DeleteDC(entry.image.dc);
        }
        if (entry.bitmap != nullptr) ::DeleteObject(entry.bitmap);
    }
    m_entries.clear();
}

size_t ImageCache::PixelBytes() const {
    size_t bytes = 0;
    for (const auto& [path, entry] : m_entries) bytes += size_t(entry.image.width) * size_t(entry.image.height) * 4;
    return bytes;
}

const ImageCache::Image& ImageCache::Get(const std::wstring& path, int32_t num, int32_t den, int32_t shiftX) {
    auto found = m_entries.find(path);
    if (found != m_entries.end()) return found->second.image;
    // Entered before decoding, so a failure below leaves an empty entry that later calls find. The
    // key is the path alone: another scale needs Clear first.
    Entry& entry = m_entries[path];
    ++m_decodes;
    std::optional<DecodedBitmap> ahead;
    if (m_prefetch != nullptr) ahead = m_prefetch->TakeImage(path, num, den, shiftX);
    const DecodedBitmap decoded = ahead ? *ahead : DecodeImageScaled(path, num, den, shiftX);
    if (decoded.bitmap == nullptr) return entry.image;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        ::DeleteObject(decoded.bitmap);
        return entry.image;
    }
    entry.bitmap = decoded.bitmap;
    entry.previous = ::SelectObject(dc, decoded.bitmap);
    entry.image = Image{dc, decoded.width, decoded.height};
    return entry.image;
}

}  // namespace kdx::win
