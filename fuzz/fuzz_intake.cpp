// Fuzz target: the BMP reader, the intake and the intake in colour on arbitrary bytes, from memory and through the
// file reader.
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = dotforge::testing::CheckIntake({data, size});
    if (!broken.empty()) {
        std::fprintf(stderr, "intake invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
