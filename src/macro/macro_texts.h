// Texts of the macro page that this program shows, in one place so that
// they can move to the language files with the others.
#pragma once

namespace kdx {

// A name typed into the name box with a control character in it (a line end
// or a tab pasted in).
inline const wchar_t* const TEXT_NAME_CONTROL_CHARACTER =
    L"A macro name cannot hold a line end, a tab or another control character. Type the name again without it.";

}  // namespace kdx
