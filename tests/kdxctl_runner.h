// Runs kdxctl in-process for tests and captures what it prints.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kdxctl.h"

namespace kdx::testing_ctl {

// Hands the command two temporary files in place of the console, then returns what each received
// as a string beside the exit code.
struct CtlResult {
    int code;
    std::string out, err;
};

inline std::string ReadAndClose(FILE* file) {
    std::string text;
    // Writing left the position at the end, so without this the read would find nothing.
    std::rewind(file);
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}

inline CtlResult RunCtl(const std::vector<std::string>& args) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int code = ctl::Run(args, ctl::Io{out, err});
    return {code, ReadAndClose(out), ReadAndClose(err)};
}

}  // namespace kdx::testing_ctl
