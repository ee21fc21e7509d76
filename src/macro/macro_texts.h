// Texts of the macro page that this program shows, in one place so that
// they can move to the language files with the others.
#pragma once

namespace kdx {

// A name typed into the name box with a control character in it (a line end
// or a tab pasted in).
inline const wchar_t* const TEXT_NAME_CONTROL_CHARACTER =
    L"A macro name cannot hold a line end, a tab or another control character. Type the name again without it.";

// The recording choice beside the delay choices.
inline const wchar_t* const TEXT_INCLUDE_INJECTED = L"Include keys sent by programs";

// The status line while recording, once Windows had removed the recorder's
// keyboard hook and it was put back.
inline const wchar_t* const TEXT_HOOK_PUT_BACK =
    L"Windows had stopped the recorder's keyboard hook; it is back and no key was lost";

// The hook could not be put back: the recording ended.
inline const wchar_t* const TEXT_RECORDING_STOPPED_NO_HOOK =
    L"Windows stopped the keyboard hook the recorder needs, and it could not be started again. The recording "
    L"has ended and the macro is as it was before it. Try recording again.";

}  // namespace kdx
