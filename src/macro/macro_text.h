// One macro as readable text, for keeping and sharing macros outside the
// program (kdxctl macro export / import). UTF-8, one item a line:
//
//     KDX_Lumo macro
//     name=Copy line
//     mode=times            once | times | until-stopped
//     count=3
//     variation=0           +- ms of random variation of each pause
//     HOME down 30          key, down or up, the pause after it in ms
//     HOME up 30
//
// A name that holds a control character or half of a surrogate pair (only
// files older than the rule that names hold none can have one) is written as
// name-escaped= instead, where \\ is a backslash and \uHHHH a UTF-16 unit:
// name-escaped=M\u000D. A control character written as it is, in either
// line, is refused.
//
// The key is its name as the event list shows it (blanks around it do not
// count: the apostrophe key is "'"), or 0xHH for a code without a name of
// its own. A mode or action the page cannot set is written as its number.
// Blank lines and lines starting with '#' are ignored; the header lines come
// before the events. Text written by FormatMacroText reads back as the same
// record: name, modes, counts, variation and events (slots past the events
// read as zero).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "macro/macro_model.h"

namespace kdx {

inline constexpr std::string_view MACRO_TEXT_FIRST_LINE = "KDX_Lumo macro";

std::string FormatMacroText(const MacroRecord& record);

struct MacroTextError {
    int line = 0;  // 1-based
    std::string message;
};

// The record the text describes, or the first error with its line.
struct MacroTextRead {
    std::optional<MacroRecord> record;
    MacroTextError error;
};
MacroTextRead ParseMacroText(std::string_view text);

// The key's word in the text, and the code of a word (nothing when unknown).
std::string KeyWordOf(uint8_t virtualKey);
std::optional<uint8_t> KeyOfWord(std::string_view word);

}  // namespace kdx
