// A library that no system has: the DPI tests put it where a search by bare
// name would find it (the program's folder) and check that the look-up of
// system libraries never loads it.
#include <windows.h>

extern "C" __declspec(dllexport) int KdxPlanted() { return 1; }
