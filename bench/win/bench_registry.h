/*
 * Collects benchmarks before main: a static Registrar in a bench file appends its name and
 * function to one shared list, which the runner then walks.
 */
#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

namespace kdx::bench {

struct Case {
    const char* name;
    void (*run)();
};

inline std::vector<Case>& Cases() {
    // Created on the first call, so a Registrar can append whatever order the files' statics are
    // initialized in.
    static std::vector<Case> cases;
    return cases;
}

struct Registrar {
    Registrar(const char* name, void (*run)()) { Cases().push_back({name, run}); }
};

// Runs body `iterations` times and prints the mean time per operation.
template <class F>
double TimePerOp(const char* label, int iterations, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) body();
    const std::chrono::duration<double, std::micro> total = std::chrono::steady_clock::now() - start;
    const double perOp = total.count() / iterations;
    std::printf("%-48s %12.2f us/op  (%d iterations)\n", label, perOp, iterations);
    std::fflush(stdout);
    return perOp;
}

}  // namespace kdx::bench
