// kdxctl: scripting and checking the program's files from a command line.
#include <cstdio>

#include "kdxctl.h"

#ifdef _WIN32
// The arguments as UTF-16: the ANSI code page cannot carry every path.
int wmain(int argc, wchar_t** argv) { return kdx::ctl::RunWide(argc, argv, stdout, stderr); }
#else
int main(int argc, char** argv) { return kdx::ctl::Run(argc, argv, stdout, stderr); }
#endif
