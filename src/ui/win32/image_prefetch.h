// Skin images decoded ahead, on a thread of their own, while the window is
// being made and its tables read: decoding the mask and the first page's
// pictures is most of what stands between the start and the first frame,
// and needs nothing of the window. Whoever needs one of them takes it (and
// waits for it if it is not done yet); what was decoded for another set of
// skins than the one the window came to use is never taken, and freed.
// Nothing is kept beyond the run: the files are decoded afresh at every start.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/skin/mask_runs.h"
#include "ui/win32/image_decode.h"

namespace kdx::win {

// A mask's window pixels as runs, and its size; decoded false when the file
// is missing or cannot be decoded.
struct DecodedMask {
    bool decoded = false;
    std::vector<MaskRun> runs;
    int32_t width = 0, height = 0;
};
// The mask at `path` resampled to num / den of its size.
DecodedMask DecodeMask(const std::wstring& path, int32_t num, int32_t den);

class ImagePrefetch {
public:
    struct Request {
        std::wstring path;
        int32_t num = 1, den = 1;
        int32_t shiftX = 0;  // as in ResampleImage
        bool mask = false;   // the window pixels (DecodeMask) rather than a picture
    };

    // Starts decoding the requests, in their order.
    explicit ImagePrefetch(std::vector<Request> requests);
    // Stops after the decoding under way and frees what nobody took.
    ~ImagePrefetch();
    ImagePrefetch(const ImagePrefetch&) = delete;
    ImagePrefetch& operator=(const ImagePrefetch&) = delete;

    // The picture requested with this path and scale, once decoded (the
    // caller owns its bitmap; a null bitmap: missing or undecodable);
    // nothing when it was not requested or was taken already.
    std::optional<DecodedBitmap> TakeImage(const std::wstring& path, int32_t num, int32_t den, int32_t shiftX);
    // The same for a mask.
    std::optional<DecodedMask> TakeMask(const std::wstring& path, int32_t num, int32_t den);

private:
    struct Slot {
        Request request;
        bool done = false, taken = false;
        DecodedBitmap image;
        DecodedMask mask;
    };
    // The slot of an untaken request, once decoded; null when there is none.
    Slot* WaitFor(const Request& wanted, std::unique_lock<std::mutex>& lock);
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<Slot> m_slots;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace kdx::win
