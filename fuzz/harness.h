// What the harnesses share: a whole program on fakes (files in memory, the
// simulated mouse), and a check that ends the run as a crash so that
// libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fakes/text_profile_file.h"
#include "native/device_fixture.h"

namespace kdx::fuzz {

inline void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "harness check failed: %s\n", what);
    std::abort();
}

// The program as the Windows build wires it, with every port a fake.
struct World : testing::DeviceWorld {
    World() {
        program.ports.files = &text;
        program.paths = BuildPaths(L"C:\\KDX");
    }
    fakes::TextProfileFile text;
};

inline std::unique_ptr<World> MakeWorld() { return std::make_unique<World>(); }

inline std::string BytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace kdx::fuzz
