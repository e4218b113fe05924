// Fuzz target: every format's writer on data and options made from the input, against the references; and the
// input as a name for each format and as a header's attribute. See CheckFormats.
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = dotforge::testing::CheckFormats({data, size});
    if (!broken.empty()) {
        std::fprintf(stderr, "format invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
