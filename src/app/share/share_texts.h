// Every text of the share files, the backups and their questions, in one
// table (share_texts.cpp), so that they can move to the language files as a
// whole. %1..%9 stand for the arguments of Say.
#pragma once

#include <initializer_list>
#include <string>

namespace kdx {

enum class ShareText {
    // Menus and file dialogs.
    MenuBackUp,
    MenuRestore,
    ProfileFilter,        // Export and Import Profile: today's file and the share file
    BackupFilter,
    // Questions.
    AskImportShare,       // file, profile, added, reused
    AskImportPlain,       // file, profile
    AskRestore,           // file, date, version, current profile, macros, rules
    NewerNote,            // version, what was left out
    SkippedNote,          // what was left out
    RenamedNote,          // the names given to macros whose names were taken
    // Refusals.
    CannotImport,         // file, reason
    CannotRestore,        // file, reason
    CannotRead,           // file
    NotOurs,              // file
    TableFull,            // file, new macros, room, to delete
    StopRecording,
    // What is wrong with a file (kdxctl says these too).
    TooLarge,             // KB
    NotText,              // line
    NotALine,             // line
    KeyBeforeSection,     // line
    SectionTwice,         // line, section
    KeyTwice,             // line, key, section
    NoHeader,
    WrongKind,            // kind found, kind wanted
    NoVersion,
    BadVersion,           // line, value
    NoSection,            // section
    NoKey,                // section, key
    NotANumber,           // line, key, value, lowest, highest
    NotARecord,           // line, macro
    MissingMacro,         // line, key, value, macro
    NotARule,             // line, key
    Joined,               // a list item, the next: "a, b"
    SkippedSection,       // section
    SkippedKey,           // key, section
};

// The text with its arguments in place of %1..%9.
std::wstring Say(ShareText text, std::initializer_list<std::wstring> args = {});

}  // namespace kdx
