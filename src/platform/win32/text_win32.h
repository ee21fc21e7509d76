#pragma once

#include <string>

namespace kdx::win {

// Full path of the running executable.
std::wstring ModulePath();

}  // namespace kdx::win
