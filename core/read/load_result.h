// What the indexed intake gives: a picture of palette indices, or why it was refused.
#pragma once

#include "core/outcome.h"
#include "core/picture.h"

#include <optional>

namespace dotforge {

struct LoadResult {
    // NotEightBit or TooLarge when the picture was refused; empty when it was accepted.
    std::optional<Outcome> refusal;
    // Accepted: the picture, its indices in the store. Refused as too large: only its width and height.
    Picture picture;

    bool Accepted() const { return !refusal; }
};

} // namespace dotforge
