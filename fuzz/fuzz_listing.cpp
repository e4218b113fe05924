// Fuzz target: the listing reader on arbitrary text, and both listings of module data made from the same bytes
// read back as that data. See CheckListingText and CheckListingRoundTrip.
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string broken = dotforge::testing::CheckListingText({data, size});
    if (broken.empty()) {
        broken = dotforge::testing::CheckListingRoundTrip({data, size});
    }
    if (!broken.empty()) {
        std::fprintf(stderr, "listing invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
