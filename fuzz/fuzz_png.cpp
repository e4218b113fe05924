// Fuzz target: the PNG reader on arbitrary bytes behind the PNG signature. No crash, and an accepted picture of
// at most 320 x 200 whose indices and colours are those libpng's own reader gives for the file; a failure leaves
// the store as it was.
#include "core/io/byte_source.h"
#include "core/errors.h"
#include "core/read/intake.h"
#include "core/read/png.h"
#include "support/plain_png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using dotforge::testing::SameAsPlain;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The signature is given, so that every input reaches libpng.
    std::vector<std::uint8_t> file(dotforge::kPngSignature.begin(), dotforge::kPngSignature.end());
    file.insert(file.end(), data, data + size);
    static std::array<std::uint8_t, dotforge::kBufferSize> store;
    store.fill(0x42);
    dotforge::SpanSource source(file);
    try {
        const dotforge::LoadResult loaded = dotforge::LoadPicture(source, store);
        const dotforge::Picture& p = loaded.picture;
        if (loaded.Accepted() ? p.width > 320 || p.height > 200 || p.indices.size() != std::size_t(p.width) * p.height
                              : std::any_of(store.begin(), store.end(), [](std::uint8_t b) { return b != 0x42; })) {
            __builtin_trap();
        }
        if (loaded.Accepted() && !SameAsPlain(file, p)) {
            std::fprintf(stderr, "an accepted PNG differs from libpng's own decode\n");
            __builtin_trap();
        }
    } catch (const dotforge::Exception&) {
        if (std::any_of(store.begin(), store.end(), [](std::uint8_t b) { return b != 0x42; })) {
            __builtin_trap();
        }
    }
    return 0;
}
