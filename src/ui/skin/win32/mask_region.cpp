#include "ui/skin/win32/mask_region.h"

#include "ui/win32/image_decode.h"

namespace kdx::win {

HRGN RegionFromRuns(const std::vector<MaskRun>& runs, int32_t width, int32_t height) {
    // RGNDATA: the header followed by the rectangles, already in the
    // y-then-x banded order a region keeps them in. Merging identical rows
    // first matters: some implementations add the rectangles one by one.
    const std::vector<MaskRect> bands = MaskBandsOf(runs);
    std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + bands.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(bands.size());
    data->rdh.nRgnSize = static_cast<DWORD>(bands.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{0, 0, width, height};
    RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < bands.size(); ++i) rects[i] = RECT{bands[i].left, bands[i].top, bands[i].right, bands[i].bottom};
    return ::ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

HRGN BuildMaskRegionFromFile(const std::wstring& path, int* width, int* height, int32_t num, int32_t den) {
    std::vector<MaskRun> runs;
    int32_t w = 0, h = 0;
    if (!MaskRunsFromFileScaled(path, num, den, &runs, &w, &h)) return nullptr;
    HRGN region = RegionFromRuns(runs, w, h);
    if (region == nullptr) return nullptr;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return region;
}

}  // namespace kdx::win
