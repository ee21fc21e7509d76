// win_bench: timing figures of Win32 code under Wine. Each bench file adds
// its cases with a static BenchRegistrar; this runs them all and prints.
#include <cstdio>
#include <cstring>

#include "bench_registry.h"

namespace kdx {
int TrivialWindowMain();  // resident_bench.cpp: the other process of its comparison
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--trivial-window") == 0) return kdx::TrivialWindowMain();
    const char* filter = argc > 1 ? argv[1] : "";
    std::printf("win_bench: the %s build\n", sizeof(void*) == 8 ? "x86_64" : "i686");
    for (const kdx::bench::Case& c : kdx::bench::Cases()) {
        if (*filter && std::strstr(c.name, filter) == nullptr) continue;
        c.run();
    }
    return 0;
}
