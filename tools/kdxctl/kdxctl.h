// kdxctl's frame: a table of verbs, each in its own file, registered at load.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kdx::ctl {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILURE_ = 1;  // unreadable file, bad number
constexpr int EXIT_USAGE = 2;     // unknown verb or bad arguments

struct Io {
    FILE* out;
    FILE* err;
};

using VerbFn = int (*)(const std::vector<std::string>& args, Io io);

struct Verb {
    const char* name;
    const char* usage;  // one or more lines, each "kdxctl ..."
    VerbFn run;
};

// A static VerbRegistrar in a verb's file adds it to the table.
struct VerbRegistrar {
    explicit VerbRegistrar(const Verb& verb);
};

int Run(int argc, char** argv, FILE* out, FILE* err);
int Run(const std::vector<std::string>& args, Io io);
// Prints the usage of every verb to err and returns EXIT_USAGE.
int Usage(Io io);

// Text helpers shared by the verbs.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// A decimal or 0x-prefixed number, all of the text; false when it is not one.
bool ParseNumber(const std::string& text, long long& value);

}  // namespace kdx::ctl
