// Fuzz target: SplitPath and the derived target name on arbitrary byte strings.
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = dotforge::testing::CheckSplitPath({reinterpret_cast<const char*>(data), size});
    if (!broken.empty()) {
        std::fprintf(stderr, "SplitPath invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
