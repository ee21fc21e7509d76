// kdxctl's frame: a table of verbs, each in its own file, registered at load.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace kdx::ctl {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILURE_ = 1;  // unreadable file, bad number
constexpr int EXIT_USAGE = 2;     // unknown verb or bad arguments

struct Io {
    FILE* out;
    FILE* err;
    // The files every verb reads and writes; the system's (SystemFiles) when
    // null. Tests and the fuzzing harness pass files kept in memory.
    ProfileFilePort* files = nullptr;
    // Whole files (a macro's text); the real ones when null.
    FileStorePort* store = nullptr;
    // Where a person answers a question (stdin); none: nobody can, and only
    // --yes answers.
    FILE* in = nullptr;
};

using VerbFn = int (*)(const std::vector<std::string>& args, Io io);

struct Verb {
    const char* name;
    const char* usage;  // one or more lines, each "kdxctl ..."
    VerbFn run;
    // What the verb does, for `kdxctl help` and the manual page (help.h).
    const char* summary = nullptr;
};

// A static VerbRegistrar in a verb's file adds it to the table.
struct VerbRegistrar {
    explicit VerbRegistrar(const Verb& verb);
};

// From main: the arguments as the C library gives them (UTF-8 on Linux).
int Run(int argc, char** argv, FILE* out, FILE* err);
// From wmain: the arguments as UTF-16, whatever the ANSI code page (a
// --config under C:\Users\Jörg), turned into UTF-8.
int RunWide(int argc, wchar_t** argv, FILE* out, FILE* err);
int Run(const std::vector<std::string>& args, Io io);
// Prints the usage of every verb to err and returns EXIT_USAGE.
int Usage(Io io);
// Every registered verb, by name.
std::vector<Verb> SortedVerbs();

// Text helpers shared by the verbs. Run has checked that every argument is
// UTF-8 (kdx::ToUtf8 in base/utf8.h turns wide text back).
std::wstring WideArg(const std::string& arg);
// The profile-file layer on the system's own file store.
ProfileFilePort& SystemFiles();
// io.files or the system's files.
ProfileFilePort& FilesOf(Io io);
// io.store or the real files.
FileStorePort& StoreOf(Io io);
// A file the verbs read must be there and readable.
bool IsReadable(Io io, const std::wstring& file);
// A decimal or 0x-prefixed number, all of the text; false when it is not one.
bool ParseNumber(const std::string& text, long long& value);
// Splits "--config PATH" off the other arguments (config keeps its value when
// absent); false on another option or a missing path. A negative number is an
// argument, not an option.
bool SplitConfigOption(const std::vector<std::string>& args, std::string& config, std::vector<std::string>& rest);

}  // namespace kdx::ctl
