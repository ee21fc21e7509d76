// Window shapes from mask images.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/skin/mask_runs.h"

namespace kdx::win {

// One region holding exactly the pixels of the runs, made in one call.
HRGN RegionFromRuns(const std::vector<MaskRun>& runs, int32_t width, int32_t height);

// The shape of a mask image (dark pixels are window, light ones holes) and
// its size; nullptr, with the sizes untouched, when the image is missing or
// cannot be decoded. The caller owns the region.
// A mask of a skin set drawn for another scale is resampled to num / den
// first.
HRGN BuildMaskRegionFromFile(const std::wstring& path, int* width, int* height, int32_t num = 1, int32_t den = 1);

}  // namespace kdx::win
