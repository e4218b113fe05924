// Fuzz target: the whole convert path from arbitrary source bytes, for every module and format, and the panel
// modules' path by colour.
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string broken = dotforge::testing::CheckConversion({data, size});
    if (broken.empty()) {
        broken = dotforge::testing::CheckPanelConversion({data, size});
    }
    if (!broken.empty()) {
        std::fprintf(stderr, "conversion invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
