// Fuzz target: the BMP reader, the intake and the intake in colour on arbitrary bytes, from memory and through the
// file reader; then conversion by colour and the edits, with options that the input's last bytes choose.
#include "support/colour_invariants.h"
#include "support/invariants.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string broken = dotforge::testing::CheckIntake({data, size});
    if (broken.empty()) {
        broken = dotforge::testing::CheckByColour({data, size});
    }
    if (!broken.empty()) {
        std::fprintf(stderr, "intake invariant broken: %s\n", broken.c_str());
        __builtin_trap();
    }
    return 0;
}
