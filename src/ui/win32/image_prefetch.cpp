/*
 * Decodes a fixed list of images and masks on one background thread, in list order. Takers look up
 * their request in the slots and wait until it is done; a request not in the list gives nullopt at
 * once, and the caller decodes for itself. One mutex guards the slots' contents and the stop flag.
 */
#include "ui/win32/image_prefetch.h"

namespace kdx::win {

DecodedMask DecodeMask(const std::wstring& path, int32_t num, int32_t den) {
    DecodedMask mask;
    mask.decoded = MaskRunsFromFileScaled(path, num, den, &mask.runs, &mask.width, &mask.height);
    return mask;
}

ImagePrefetch::ImagePrefetch(std::vector<Request> requests) {
    for (Request& r : requests) m_slots.push_back(Slot{std::move(r)});
    // The slots are all there before the thread starts: it and the takers
    // only change their contents, under the lock.
    m_thread = std::thread([this] { Run(); });
}

ImagePrefetch::~ImagePrefetch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // The flag is read between slots, so this waits for a decode in progress. Afterwards no lock
    // is needed, and bitmaps nobody took are freed here.
    m_thread.join();
    for (Slot& slot : m_slots)
        if (!slot.taken && slot.image.bitmap != nullptr) ::DeleteObject(slot.image.bitmap);
}

void ImagePrefetch::Run() {
    for (Slot& slot : m_slots) {
        Request request;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop) break;
            request = slot.request;
        }
        // Decoding runs without the lock, so finished slots can be taken meanwhile.
        DecodedBitmap image;
        DecodedMask mask;
        if (request.mask)
            mask = DecodeMask(request.path, request.num, request.den);
        else
            image = DecodeImageScaled(request.path, request.num, request.den, request.shiftX);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            slot.image = image;
            slot.mask = std::move(mask);
            slot.done = true;
        }
        // Wakes all waiters, since each may be waiting for a different slot.
        m_done.notify_all();
    }
}

ImagePrefetch::Slot* ImagePrefetch::WaitFor(const Request& wanted, std::unique_lock<std::mutex>& lock) {
    for (Slot& slot : m_slots) {
        const Request& r = slot.request;
        // Every value must match, the scale included, and a slot is given out once: a second take
        // of the same request finds nothing unless it was listed twice.
        if (slot.taken || r.mask != wanted.mask || r.path != wanted.path || r.num != wanted.num ||
            r.den != wanted.den || r.shiftX != wanted.shiftX)
            continue;
        // The wait releases the lock, which the thread needs to store its result.
        m_done.wait(lock, [&slot] { return slot.done; });
        slot.taken = true;
        return &slot;
    }
    return nullptr;
}

std::optional<DecodedBitmap> ImagePrefetch::TakeImage(const std::wstring& path, int32_t num, int32_t den,
                                                      int32_t shiftX) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Slot* slot = WaitFor(Request{path, num, den, shiftX, false}, lock);
    if (slot == nullptr) return std::nullopt;
    // The bitmap is now the caller's to delete. A failed decode is also returned, with a null
    // bitmap, and so differs from nullopt.
    return slot->image;
}

std::optional<DecodedMask> ImagePrefetch::TakeMask(const std::wstring& path, int32_t num, int32_t den) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Slot* slot = WaitFor(Request{path, num, den, 0, true}, lock);
    if (slot == nullptr) return std::nullopt;
    return std::move(slot->mask);
}

}  // namespace kdx::win
