// kdxctl: scripting and checking the program's files from a command line.
#include <cstdio>
#include <cstring>

#include "kdxctl.h"

int main(int argc, char** argv) { return kdx::ctl::Run(argc, argv, stdout, stderr); }
