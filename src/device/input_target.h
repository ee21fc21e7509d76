// Telling the user when synthesised input cannot reach the window in front.
// Windows drops input that a program sends to a window of a process running
// with a higher integrity (an application run as administrator) without a
// word; the input is still sent, since the guess may be wrong, but the user
// is told once per such window why the keys do nothing there.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "base/language.h"

namespace kdx {

struct Program;

// The text of the on-screen display; `program` may be empty.
std::wstring InputRefusedText(const std::wstring& program, const Language& language = BuiltInEnglish());

// Whether to warn about `window`: it refuses input and has not been warned
// about. Remembers it (a bounded number of windows; the oldest go first when
// too many have been seen, so a long session cannot grow the set).
bool FirstRefusal(std::set<uint64_t>& warned, uint64_t window, bool refuses);

// Called before a shortcut or a macro event sends input (any thread): looks
// at the window in front when it changed since the last call and shows the
// display once per refusing window.
void NoteInputTarget(Program& program);

}  // namespace kdx
